#pragma once

// The alert settings: how the radar alerts arrive (phone, daily e-mail), about what, at which hour,
// which cases are left out of the e-mail, and a preview of the day's e-mail.

#include "proxy/radar.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace tavia {
class Esqueleto;
class PantallaDeDetalle;
class Texto;
class TextoDeFallo;
} // namespace tavia

namespace tavia::radar {

class Interruptor;

// One option: title, explanation and its switch.
class Opcion : public QWidget {
    Q_OBJECT
public:
    Opcion(const QString &titulo, const QString &explicacion, QWidget *padre = nullptr);
    void poner(bool valor, std::function<void(bool)> alCambiar);
    Interruptor *interruptor() const { return _interruptor; }

private:
    Texto *_titulo = nullptr;
    Interruptor *_interruptor = nullptr;
};

class AvisosPage : public QWidget {
    Q_OBJECT
public:
    explicit AvisosPage(const Radar &radar, QWidget *padre = nullptr);
    ~AvisosPage() override;

    const std::optional<RadarAvisos> &avisos() const { return _avisos; }
    const std::optional<RadarNovedades> &correo() const { return _correo; }
    const std::optional<QString> &error() const { return _error; }
    bool cargando() const { return _cargando; }
    PantallaDeDetalle *pantalla() const { return _pantalla; }
    Opcion *opcion(int i) const { return _opciones.value(i); }
    // The hour segments, in the service's order.
    QList<QWidget *> horas() const;
    QWidget *silenciadas() const { return _silenciadas; }
    QWidget *vistaPrevia() const { return _vistaPrevia; }
    QWidget *comoTeAvisamos() const { return _comoTeAvisamos; }

    // Each gives back when its call has ended; none of them raises.
    QCoro::Task<> cambiar(RadarAvisos nuevos, bool cambiaLaHora = false);
    QCoro::Task<> reactivar(QString idJuicio);
    QCoro::Task<> traerCorreo();
    // "Cambiar qué me avisan": brings the card of the channels into view.
    void irALosCanales();

Q_SIGNALS:
    void cambio();

private:
    QCoro::Task<> _cargar();
    void _redibujar();
    void _redibujarHoras();
    void _redibujarSilenciadas();
    void _redibujarCorreo();

    const Radar &_radar;
    std::optional<RadarAvisos> _avisos;
    std::optional<RadarNovedades> _correo;
    std::optional<QString> _error;
    bool _cargando = true;
    quint64 _cambios = 0;

    PantallaDeDetalle *_pantalla = nullptr;
    TextoDeFallo *_textoDeError = nullptr;
    QWidget *_vistaPrevia = nullptr;
    QVBoxLayout *_capaDelCorreo = nullptr;
    std::optional<std::optional<RadarNovedades>> _correoMostrado;
    std::optional<QString> _horaMostrada;
    QWidget *_comoTeAvisamos = nullptr;
    QList<Opcion *> _opciones;
    QList<Esqueleto *> _esqueletos;
    QWidget *_barraDeHoras = nullptr;
    QHBoxLayout *_capaDeHoras = nullptr;
    Esqueleto *_esqueletoDeHoras = nullptr;
    QStringList _horasMostradas;
    QWidget *_silenciadas = nullptr;
    QVBoxLayout *_capaDeSilenciadas = nullptr;
    std::optional<QList<RadarSilenciada>> _silenciadasMostradas;
};

} // namespace tavia::radar
