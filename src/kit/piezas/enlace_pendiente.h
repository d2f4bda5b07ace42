#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavia {

// A radar link that the platform handed to the program.
struct EnlaceDelRadar {
    bool refrescar = false;          // re-read the board; no link read from a route sets it
    std::optional<QString> idJuicio; // open this case file
    bool avisos = false;             // open the alert settings

    // "radar", "radar/avisos" and "radar/causa/<trial number>", as the path or with "radar" as the
    // host ("tavia://radar/avisos"); any other path under "radar" is a link to the board; anything
    // else is none.
    static std::optional<EnlaceDelRadar> de(const QUrl &uri);

    bool operator==(const EnlaceDelRadar &) const = default;
};

// The link waiting for the main page and the radar board; none when no link waits.
class EnlacePendiente : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<EnlaceDelRadar> &valor() const { return _valor; }
    // Every link set is announced (a newer one replaces one nobody took); listeners run
    // synchronously in the order they connected.
    void poner(std::optional<EnlaceDelRadar> enlace);

Q_SIGNALS:
    void cambio();

private:
    std::optional<EnlaceDelRadar> _valor;
};

EnlacePendiente &enlacePendiente();

} // namespace tavia
