#pragma once

// The radar board's state and its calls to the service, without a window: the page draws it and
// tests drive it against the fake service.

#include "proxy/radar.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tavia::radar {

// The groups of the board; a case belongs to every group whose rule it meets.
enum class Filtro { todas, movieron, nuevas, quietas };

QString etiquetaDe(Filtro f);
bool esDelGrupo(const RadarCausa &c, Filtro f, QDate hoy);

class ControladorDelTablero : public QObject {
    Q_OBJECT
public:
    // How often a just-followed case is looked for while its first load is awaited, and for how long.
    static constexpr std::chrono::milliseconds kSondeo{10000};
    static constexpr std::chrono::milliseconds kTope{90000};

    explicit ControladorDelTablero(const Radar &radar, QObject *padre = nullptr);

    // Told after every board read that returned data whether any case has unseen movements.
    std::function<void(bool)> alCambiarSinRevisar;

    const std::optional<RadarTablero> &tablero() const { return _tablero; }
    bool cargando() const { return _cargando; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<QString> &aviso() const { return _aviso; }
    const std::optional<QString> &pendiente() const { return _pendiente; }
    bool ocupado() const { return _ocupado; }
    Filtro filtro() const { return _filtro; }
    const std::optional<RadarAvisos> &avisos() const { return _avisos; }
    const std::optional<QString> &esperado() const { return _esperado; }
    bool sondeando() const { return _sondeo.isActive(); }
    bool conTope() const { return _tope.isActive(); }
    // The cases of the chosen group, in the service's order.
    QList<RadarCausa> causasDelFiltro() const;

    void elegir(Filtro f);
    // A number typed in full waits for the user to confirm it; any edit drops it.
    void proponer(const QString &texto);
    void descartar();

    // Each gives back when its calls have ended; none of them raises.
    QCoro::Task<std::optional<RadarTablero>> consultar();
    QCoro::Task<> leerAvisos();
    QCoro::Task<> seguir(QString texto);
    QCoro::Task<> dejar(QString idJuicio);
    QCoro::Task<> alternarSilencio(RadarCausa causa);
    QCoro::Task<> cambiarAviso(std::optional<bool> correo, std::optional<bool> telefono);

    // For tests only: the waits actually used; zero gives back the real ones.
    static void fijarEsperas(std::chrono::milliseconds sondeo, std::chrono::milliseconds tope);

Q_SIGNALS:
    void cambio();
    // A follow was taken: the field empties.
    void seguida();

private:
    void _seguirEsperando();
    void _dejarDeEsperar();

    const Radar &_radar;
    std::optional<RadarTablero> _tablero;
    bool _cargando = true;
    std::optional<QString> _error;
    std::optional<QString> _aviso;
    std::optional<QString> _pendiente;
    bool _ocupado = false;
    Filtro _filtro = Filtro::todas;
    std::optional<RadarAvisos> _avisos;
    std::optional<QString> _esperado;
    QTimer _sondeo;
    QTimer _tope;
    // Reads overlap (poll, tick, pull, follow): an answer older than the newest one shown is dropped,
    // or a slow poll landing after an unfollow's read would bring the old board back.
    quint64 _lecturas = 0;
    quint64 _aplicada = 0;
    // The same for the alert settings, read again on every tick.
    quint64 _lecturasDeAvisos = 0;
};

} // namespace tavia::radar
