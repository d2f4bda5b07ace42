#pragma once

#include "plataforma/motor_de_dictado.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tavia::chat {

// What sending a question needs of dictation: to cancel it at once, keeping the words it wrote.
class DictadoCortable {
public:
    virtual ~DictadoCortable() = default;
    virtual QCoro::Task<> cortar() = 0;
};

// Dictation into one text field: prepares the platform's recognition once, picks the language
// (Ecuadorian Spanish, else any Spanish, else the first offered), and writes what is recognised
// after the text that was in the field when listening started. Each result replaces the previous
// one after that text. A failed preparation is final: dictation is not offered again for the life
// of this object. Every change that a control shows is announced by `cambio`.
class Dictado : public QObject, public DictadoCortable {
    Q_OBJECT
public:
    // `poner` writes the field's whole text, `leer` reads it. `motor` outlives this object.
    Dictado(std::function<void(const QString &)> poner, std::function<QString()> leer,
            plataforma::MotorDeDictado &motor = plataforma::MotorDeDictado::delSistema(),
            QObject *padre = nullptr);
    // Cancels a dictation in progress.
    ~Dictado() override;

    bool escuchando() const { return _escuchando; }
    // False once preparing or starting has failed; true before the first attempt.
    bool puedeDictar() const { return _iniciado != false; }

    QCoro::Task<> empezar();
    // Stops listening; the words recognised stay in the field.
    QCoro::Task<> detener();
    // Cancels listening at once; the words written so far stay in the field, and whatever the
    // platform still sends for this listening is dropped.
    QCoro::Task<> cortar() override;

    // The language for a list of locale identifiers in the platform's order; "" when there is none.
    static QString elegirIdioma(const QList<plataforma::IdiomaDeDictado> &idiomas);
    // The field's text for `prefijo` (already trimmed at its end) and the words recognised.
    static QString conPalabras(const QString &prefijo, const QString &palabras);

Q_SIGNALS:
    void cambio();

private:
    QCoro::Task<> _empezar();
    void _parado();
    void _alOir(quint64 escucha, const QString &palabras);

    std::function<void(const QString &)> _poner;
    std::function<QString()> _leer;
    plataforma::MotorDeDictado &_servicio;
    plataforma::MotorDeDictado *_motor = nullptr; // taken at the first start
    std::optional<bool> _iniciado;
    std::optional<QString> _idioma;
    QString _prefijo;
    bool _escuchando = false;
    // Numbers each listening; results that carry an older number (a cut listening) are dropped.
    quint64 _escucha = 0;
};

} // namespace tavia::chat
