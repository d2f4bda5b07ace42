#pragma once

#include <optional>
#include <QDBusVariant>
#include <QObject>

namespace tavia::plataforma {

// What the desktop says about how the program should look: dark or light, and whether it asks
// for less motion. Reads the desktop portal over D-Bus when there is one; without it the
// brightness comes from the lightness of the palette the platform gave at start. Tests and the
// screenshot tool force either value.
class Apariencia : public QObject {
    Q_OBJECT
public:
    static Apariencia &instancia();

    bool oscuro() const;
    bool menosMovimiento() const;

    // std::nullopt gives the value back to the platform.
    void forzarOscuro(std::optional<bool> valor);
    void forzarMenosMovimiento(std::optional<bool> valor);

Q_SIGNALS:
    void cambio();

private:
    Apariencia();
    void _preguntarAlPortal();
    void _ponerDelSistema(std::optional<bool> oscuro, std::optional<bool> menosMovimiento);

private Q_SLOTS:
    void _ajusteCambiado(const QString &espacio, const QString &clave, const QDBusVariant &valor);

private:
    bool _oscuroDeLaPaleta = false;
    std::optional<bool> _oscuroDelPortal;
    bool _menosMovimientoDelSistema = false;
    std::optional<bool> _oscuroForzado;
    std::optional<bool> _menosMovimientoForzado;
};

// Makes the theme follow the desktop from now on. Call it before the theme is installed, so that
// the platform's own palette is read before the theme replaces it.
void seguirAlEscritorio();

} // namespace tavia::plataforma
