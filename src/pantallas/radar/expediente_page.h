#pragma once

// The case file of one followed case: its title and state, whether its daily e-mail is silenced,
// its ruling card in the Compendio when there is one, its full file and its rhythm. Opening it
// marks the case's news as seen.

#include "proxy/causa.h"
#include "proxy/radar.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace tavia {
class PantallaDeDetalle;
class Pulsable;
} // namespace tavia

namespace tavia::radar {

class CuerpoDelExpediente;
class TarjetaDelCompendio;

class ExpedientePage : public QWidget {
    Q_OBJECT
public:
    // The trial number goes to the service as the opener holds it.
    ExpedientePage(QString idJuicio, const Radar &radar,
                   std::shared_ptr<const compendio::CompendioCausa> compendio, QWidget *padre = nullptr);
    ~ExpedientePage() override;

    const std::optional<RadarFicha> &ficha() const { return _ficha; }
    bool cargando() const { return _cargando; }
    const std::optional<QString> &aviso() const { return _aviso; }
    std::optional<bool> enElCompendio() const { return _enElCompendio; }
    bool silenciando() const { return _silenciando; }
    PantallaDeDetalle *pantalla() const { return _pantalla; }
    CuerpoDelExpediente *cuerpo() const { return _cuerpo; }
    Pulsable *botonDeSeguimiento() const { return _boton; }

    // The menu's two steps; each gives back when its call has ended.
    QCoro::Task<> alternarSilencio();
    QCoro::Task<> dejar();
    // Opens the sheet with the two steps.
    void menu();

Q_SIGNALS:
    void cambio();

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _mirarElCompendio();
    void _redibujar();

    QString _idJuicio;
    const Radar &_radar;
    std::shared_ptr<const compendio::CompendioCausa> _compendio;
    std::optional<RadarFicha> _ficha;
    bool _cargando = true;
    std::optional<QString> _aviso;
    std::optional<bool> _enElCompendio;
    // A second tap while a silence change is on its way would roll back over the first.
    bool _silenciando = false;

    PantallaDeDetalle *_pantalla = nullptr;
    QVBoxLayout *_bloques = nullptr;
    CuerpoDelExpediente *_cuerpo = nullptr;
    TarjetaDelCompendio *_tarjetaDelCompendio = nullptr;
    Pulsable *_boton = nullptr;
};

} // namespace tavia::radar
