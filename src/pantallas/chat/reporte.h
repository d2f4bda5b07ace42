#pragma once

#include "proxy/chat.h"

#include <optional>
#include <QFuture>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tavia {
class Campo;
class Pulsable;
class Redondita;
class Texto;
} // namespace tavia

namespace tavia::chat {

// The form of the report sheet of one answer: a reason (required), an optional note, and the send
// button. A refused report keeps the form, its reason and note, with the error; a report sent, or
// one the service already had, leaves only the thanks.
class FormularioDeReporte : public QWidget {
    Q_OBJECT
public:
    // The reasons as (value, label), in the order shown.
    static const QList<std::pair<QString, QString>> &motivos();

    // `chat` outlives the form.
    FormularioDeReporte(const Chat &chat, qint64 conversacion, qint64 turno, QWidget *padre = nullptr);

    std::optional<QString> motivo() const { return _motivo; }
    bool enviando() const { return _enviando; }
    bool hecho() const { return _hecho; }
    QString gracias() const { return _gracias; }
    std::optional<QString> error() const { return _error; }

    // The reason rows in order, the note and the send button, as the user reaches them.
    QList<Pulsable *> filasDeMotivo() const { return _filas; }
    Campo *nota() const { return _nota; }
    Pulsable *enviar() const;

private:
    void _elegir(const QString &motivo);
    QCoro::Task<> _enviar();
    void _mostrar();

    const Chat &_chat;
    qint64 _conversacion{};
    qint64 _turno{};
    std::optional<QString> _motivo;
    bool _enviando = false;
    bool _hecho = false;
    QString _gracias;
    std::optional<QString> _error;

    QWidget *_formulario = nullptr;
    QWidget *_conFormulario = nullptr; // the form as it scrolls
    QWidget *_conGracias = nullptr;
    QList<Pulsable *> _filas;
    QList<Redondita *> _redonditas;
    Campo *_nota = nullptr;
    Texto *_textoDeError = nullptr;
    class BotonDeReporte *_boton = nullptr;
    Texto *_textoDeGracias = nullptr;
};

// Opens the sheet "Reportar esta respuesta" over the screen of `contexto` for the answer's turn;
// completes when the sheet closes. A report in flight when it closes still reaches the service, and
// its answer is dropped.
QFuture<void> reportarRespuesta(QWidget *contexto, const Chat &chat, qint64 conversacion, qint64 turno);

} // namespace tavia::chat
