#pragma once

#include "piezas/destinos.h"
#include "piezas/pulsable.h"

#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tavia {

class Sesion;
class Texto;

// The home screen: greeting, a box for a question to the assistant, and one card per area.
class InicioPage : public QWidget {
    Q_OBJECT
public:
    InicioPage(Sesion *sesion, std::function<void(Destino)> alIr, std::function<void(QString)> alPreguntar,
               QWidget *padre = nullptr);

    // The question's text field.
    class Entrada : public QTextEdit {
    public:
        explicit Entrada(std::function<void()> alEnviar, QWidget *padre = nullptr);
        // Height for one to four lines of text.
        void ajustarAlto();

    protected:
        void keyPressEvent(QKeyEvent *e) override;
        void paintEvent(QPaintEvent *e) override;
        void focusInEvent(QFocusEvent *e) override;
        void focusOutEvent(QFocusEvent *e) override;

    private:
        std::function<void()> _alEnviar;
        QTimer _parpadeo;
        bool _cursorVisible = true;
    };

    // One card: an icon tile, title and subtitle, and an arrow (or the external-link mark).
    class Modulo : public Pulsable {
    public:
        Modulo(QWidget *icono, const QString &titulo, const QString &bajada, bool fuera,
               std::function<void()> alPulsar);
        bool fuera() const { return _fuera; }

    protected:
        void paintEvent(QPaintEvent *) override;

    private:
        bool _fuera;
    };

    QScrollArea *vista() const { return _vista; }
    Entrada *entrada() const { return _entrada; }
    Pulsable *botonPreguntar() const { return _preguntar; }
    Pulsable *avatar() const { return _avatar; }
    Texto *saludo() const { return _saludo; }
    QString inicialMostrada() const;
    QList<Modulo *> modulos() const { return _modulos; }
    // Whether the cards are laid out as the tablet grid.
    bool enRejilla() const { return _enRejilla; }

private:
    void _preguntarAhora();
    void _leerSesion();
    void _disponer();

    QPointer<Sesion> _sesion;
    std::function<void(Destino)> _alIr;
    std::function<void(QString)> _alPreguntar;
    QScrollArea *_vista;
    Entrada *_entrada;
    Pulsable *_preguntar;
    Pulsable *_avatar;
    QWidget *_saludoCaja;
    Texto *_saludo;
    QList<Modulo *> _modulos;
    QWidget *_accesos;
    QVBoxLayout *_capaDeAccesos;
    QWidget *_rejilla = nullptr;
    bool _enRejilla = false;
    bool _dispuesto = false;
};

} // namespace tavia
