#pragma once

#include <QColor>
#include <QPointF>
#include <variant>

namespace tavia {

// The three brand colours: the same in light and dark, kept outside the theme.
namespace marca {
inline QColor magenta() {
    return QColor(0xE8, 0x5A, 0xA6);
}
inline QColor tinta() {
    return QColor(0x16, 0x12, 0x2E);
} // text written on magenta or light gold
inline QColor violeta() {
    return QColor(0x7C, 0x5C, 0xDB);
}
} // namespace marca

struct Sombra {
    QColor color;
    QPointF desplazamiento;
    qreal desenfoque = 0; // blur radius, as the designers give it
    qreal extension = 0;

    bool operator==(const Sombra &) const = default;
};

// The colour roles of one theme. Every widget reads them through Colores::de at paint time, so
// a change of theme (and every step of its 200 ms blend) repaints with the new values.
struct Colores {
    QColor fondo;
    QColor barra;
    QColor superficie;
    QColor superficieAlta;
    QColor hundido;
    QColor tinta;
    QColor tintaMedia;
    QColor texto;
    QColor apagado;
    QColor tenue;
    QColor borde;
    QColor bordeSuave;
    QColor acentoTenue;
    QColor acentoBorde;
    Sombra sombra;
    QColor velo;
    QColor heroInicio;
    QColor heroFin;
    QColor oro;
    QColor oroClaro;
    QColor verde;
    QColor rojo;
    QColor violeta;
    QColor magenta;
    QColor azul;
    QColor tintaInversa;
    QColor naranja;

    bool operator==(const Colores &) const = default;

    static const Colores &claro();
    static const Colores &oscuro();
    // The colours in force now (mid-blend while the theme changes).
    static const Colores &de();
    // Each colour and the shadow moved linearly from a to b; t in [0, 1].
    static Colores mezcla(const Colores &a, const Colores &b, qreal t);
};

// A colour given either as a fixed value or as a role of the theme, resolved when painting.
class Tinta {
public:
    Tinta(const QColor &fijo) : _valor(fijo) {}
    Tinta(QColor Colores::*rol) : _valor(rol) {}
    Tinta(Qt::GlobalColor fijo) : _valor(QColor(fijo)) {}

    QColor en(const Colores &c) const {
        if (const auto *rol = std::get_if<QColor Colores::*>(&_valor))
            return c.**rol;
        return std::get<QColor>(_valor);
    }
    QColor ahora() const { return en(Colores::de()); }
    bool operator==(const Tinta &) const = default;

private:
    std::variant<QColor, QColor Colores::*> _valor;
};

// A colour with the opacity written as a fraction, rounded to the nearest alpha byte.
QColor conOpacidad(const QColor &c, qreal opacidad);

} // namespace tavia
