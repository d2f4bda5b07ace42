#pragma once

#include "piezas/destinos.h"
#include "piezas/pulsable.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tavia {

class Sesion;
class Texto;

// The home screen: greeting, a box for a question to the assistant, and one card per area. Its
// pieces are found by name: the question "consulta", its button "preguntar", the "avatar", the
// "saludo" and the cards "modulo", each with its final mark "flecha".
class InicioPage : public QWidget {
    Q_OBJECT
public:
    InicioPage(Sesion *sesion, std::function<void(Destino)> alIr, std::function<void(QString)> alPreguntar,
               QWidget *padre = nullptr);

    class Avatar;

private:
    class Entrada;
    class Modulo;

    void _preguntarAhora();
    void _leerSesion();
    void _disponer();

    QPointer<Sesion> _sesion;
    std::function<void(Destino)> _alIr;
    std::function<void(QString)> _alPreguntar;
    Entrada *_entrada = nullptr;
    Avatar *_avatar = nullptr;
    QWidget *_saludoCaja = nullptr;
    Texto *_saludo = nullptr;
    QList<Modulo *> _modulos;
    QWidget *_accesos = nullptr;
    QVBoxLayout *_capaDeAccesos = nullptr;
    QWidget *_rejilla = nullptr;
    bool _enRejilla = false;
    bool _dispuesto = false;
};

// The circle with the user's initial; a tap opens the account page.
class InicioPage::Avatar : public Pulsable {
    Q_OBJECT
public:
    explicit Avatar(std::function<void()> alPulsar, QWidget *padre = nullptr);
    void setInicial(const QString &inicial);
    // The initial it shows.
    QString inicial() const { return _inicial; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _inicial;
};

} // namespace tavia
