#pragma once

// The pieces of the radar board: figures, the follow confirmation, the empty board, the group
// chips, the side cards and the board's own buttons and links (the cards of the followed cases are a
// list of their own, tarjetas_del_radar.h). Each draws what it is given and reports taps to the
// board; none calls the service.

#include "controlador_del_tablero.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/pulsable.h"
#include "proxy/radar.h"
#include "tema/letra.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tavia {
class Esqueleto;
class Rejilla;
class Texto;
class TextoLargo;
} // namespace tavia

namespace tavia::radar {

// Paints the dashed outline of a box: 3 on, 3 off, 1 wide, inside `caja` by half a pixel.
void pintarDiscontinuo(QPainter &p, const QRectF &caja, const QColor &tono, qreal radio);

// A box with a fill and a dashed outline over it.
class CajaDiscontinua : public Caja {
    Q_OBJECT
public:
    CajaDiscontinua(QWidget *hijo, Tinta tono, qreal radio, const QMarginsF &relleno,
                    QWidget *padre = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    Tinta _tono;
};

// The switch: a round track 40 × 24 with an 18 knob. It shows the value it is given; a tap asks
// for the other one. Without an action it is disabled.
class Interruptor : public Pulsable {
    Q_OBJECT
public:
    static constexpr int kMs = 150;

    Interruptor(bool valor, const QString &etiqueta, std::function<void(bool)> alCambiar = {},
                QWidget *padre = nullptr);
    void poner(bool valor, std::function<void(bool)> alCambiar);
    bool valor() const { return _valor; }
    bool activo() const { return bool(_alCambiar); }
    QSize sizeHint() const override { return {40, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRectF cajaDelFoco() const override { return QRectF(rect()); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _accesible();

    bool _valor{};
    std::function<void(bool)> _alCambiar;
    QVariantAnimation _paso;
    qreal _posicion{}; // 0 off, 1 on
};

struct OpcionesDeBoton {
    bool compacto = false;
    bool conMas = false;
    bool ajustado = false;
};

// The board's magenta button; without an action it is drawn at half opacity and does nothing.
class BotonDelRadar : public Pulsable {
    Q_OBJECT
public:
    BotonDelRadar(const QString &texto, std::function<void()> alPulsar, OpcionesDeBoton opciones = {},
                  QWidget *padre = nullptr);
    void poner(const QString &texto, std::function<void()> alPulsar);
    QString texto() const { return _texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    OpcionesDeBoton _opciones;
};

// A text link; without an action it is drawn at half opacity and does nothing.
class EnlaceDeTexto : public Pulsable {
    Q_OBJECT
public:
    EnlaceDeTexto(const QString &texto, const Estilo &estilo, std::function<void()> alPulsar,
                  qreal altoMinimo = 44, QWidget *padre = nullptr);
    void poner(std::function<void()> alPulsar);
    QString texto() const { return _texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    Estilo _estilo;
};

// The three headline figures, from the service's counters.
class Indicadores : public QWidget {
    Q_OBJECT
public:
    explicit Indicadores(QWidget *padre = nullptr);
    void poner(const std::optional<RadarTablero> &tablero, bool cargando);
    QStringList valores() const;

private:
    void _disponer();
    QList<Texto *> _valores;
    QList<QWidget *> _cifras;
    Rejilla *_rejilla = nullptr;
    int _columnas = 0;
};

// The confirmation of a number typed in full.
class Confirmar : public Caja {
    Q_OBJECT
public:
    Confirmar(const QString &numero, const std::optional<QString> &altaEs, bool ocupado,
              std::function<void()> alSeguir, std::function<void()> alDescartar, QWidget *padre = nullptr);
    BotonDelRadar *seguir() const { return _seguir; }
    BotonPlano *descartar() const { return _descartar; }

private:
    BotonDelRadar *_seguir = nullptr;
    BotonPlano *_descartar = nullptr;
};

// The card of a board without cases.
class Vacia : public CajaDiscontinua {
    Q_OBJECT
public:
    explicit Vacia(std::function<void()> alSeguir, QWidget *padre = nullptr);
};

// One chip of a group.
class ChipDeGrupo : public Pulsable {
    Q_OBJECT
public:
    ChipDeGrupo(const QString &texto, bool elegido, std::function<void()> alPulsar, QWidget *padre = nullptr);
    void setElegido(bool elegido);
    bool elegido() const { return _elegido; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    bool _elegido{};
};

// The group chips, in one row that scrolls sideways when it does not fit.
class Filtros : public QWidget {
    Q_OBJECT
public:
    Filtros(std::function<void(Filtro)> alElegir, QWidget *padre = nullptr);
    void poner(Filtro elegido);
    ChipDeGrupo *chip(Filtro f) const { return _chips.value(int(f)); }

private:
    QList<ChipDeGrupo *> _chips;
};

// The side card of the two alert channels.
class ComoTeAvisamos : public Tarjeta {
    Q_OBJECT
public:
    ComoTeAvisamos(std::function<void(bool)> alCambiarCorreo, std::function<void(bool)> alCambiarTelefono,
                   QWidget *padre = nullptr);
    void poner(const std::optional<RadarAvisos> &avisos);
    Interruptor *telefono() const { return _telefono; }
    Interruptor *correo() const { return _correo; }

private:
    Interruptor *_telefono = nullptr;
    Interruptor *_correo = nullptr;
    std::function<void(bool)> _alCorreo;
    std::function<void(bool)> _alTelefono;
};

// The side card of the latest alerts: the four cases with the newest movements.
class UltimosAvisos : public Tarjeta {
    Q_OBJECT
public:
    explicit UltimosAvisos(QWidget *padre = nullptr);
    void poner(const QList<RadarCausa> &causas, QDate hoy);
    // The cases shown, newest first.
    static QList<RadarCausa> losUltimos(const QList<RadarCausa> &causas);

private:
    QVBoxLayout *_filas = nullptr;
    QStringList _mostrado;
};

} // namespace tavia::radar
