#pragma once

#include "piezas/destinos.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "proxy/clientes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QStackedWidget;

namespace tavia {

class Sesion;

// One entry of the bottom bar: the icon, the label under it, and the radar's dot.
class EntradaDeLaBarra : public Pulsable {
    Q_OBJECT
public:
    EntradaDeLaBarra(Destino destino, std::function<void()> alPulsar, QWidget *padre = nullptr);

    Destino destino() const { return _destino; }
    bool elegida() const { return _elegida; }
    void setElegida(bool elegida);
    bool conPunto() const { return _punto; }
    void setPunto(bool punto);

    // Where the icon and the dot are drawn, in the entry's coordinates.
    QRectF cajaDelIcono() const;
    QRectF cajaDelPunto() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Destino _destino{};
    bool _elegida = false;
    bool _punto = false;
};

// The bar under the main page: six destinations (the account has none) and the radar's dot.
class BarraInferior : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kAnchoMaximo = 600;

    BarraInferior(Destino puesto, std::function<void(Destino)> alElegir, bool punto,
                  QWidget *padre = nullptr);

    void setPuesto(Destino puesto);
    Destino puesto() const { return _puesto; }
    void setPunto(bool punto);
    bool punto() const { return _punto; }
    // The entry of a destination; none for the account.
    EntradaDeLaBarra *entrada(Destino d) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void _colocar();

    Destino _puesto{};
    bool _punto{};
    QList<EntradaDeLaBarra *> _entradas;
    QWidget *_fila = nullptr;
};

// What a signed-in user sees: seven destinations, each with its own stack of pages that stays
// alive while another is shown, and the bottom bar.
class PrincipalPage : public QWidget, public rutas::Principal {
    Q_OBJECT
public:
    // `alSalir` runs after the user has signed out.
    PrincipalPage(Sesion &sesion, Clientes clientes, Destino destinoInicial, std::function<void()> alSalir,
                  QWidget *padre = nullptr);
    ~PrincipalPage() override;

    Destino puesto() const { return _puesto; }
    bool abierto(Destino d) const { return _abiertos.contains(d); }
    bool radarSinRevisar() const { return _radarSinRevisar; }
    Contador &contadorDelChat() const override { return *_contadorDelChat; }
    Contador &contadorDelRadar() const override { return *_contadorDelRadar; }
    PreguntaDelInicio &pregunta() const override { return *_pregunta; }
    Sesion &sesion() const override { return _sesion; }
    void ir(Destino d) override { _ir(d); }
    void preguntarDesdeElInicio(const QString &texto) override { _preguntarDesdeElInicio(texto); }
    void alCambiarSinRevisar(bool hay) override { _alCambiarSinRevisar(hay); }
    void alSalir() override;

    // Asks the radar whether a followed case has unseen movements.
    QCoro::Task<> mirarElRadar();

protected:
    bool focusNextPrevChild(bool siguiente) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    // Shows a destination (the bar, the home page, the chat's way to the account, a radar link).
    void _ir(Destino d);
    // Hands a question typed on the home page to the chat.
    void _preguntarDesdeElInicio(const QString &texto);
    // What the radar board reports after each read of it.
    void _alCambiarSinRevisar(bool hay);
    // The stack of an opened destination; none before it is opened.
    Navegador *_pila(Destino d) const;
    void _preparar();
    void _alEnlace();
    void _alAvisoDelRadar();
    void _alEstadoDeLaAplicacion(Qt::ApplicationState estado);
    void _abrir(Destino d);
    void _redibujar();
    QWidget *_raiz(Destino d);

    Sesion &_sesion;
    const Clientes _clientes;
    const Destino _destinoInicial{};
    const std::function<void()> _alSalir;

    Destino _puesto{};
    QSet<Destino> _abiertos;
    bool _radarSinRevisar = false;
    bool _preparada = false;

    PreguntaDelInicio *_pregunta = nullptr;
    Contador *_contadorDelChat = nullptr;
    Contador *_contadorDelRadar = nullptr;

    QStackedWidget *_ranuras = nullptr;
    std::array<Navegador *, kDestinos.size()> _pilas{};
    BarraInferior *_barra = nullptr;
};

} // namespace tavia
