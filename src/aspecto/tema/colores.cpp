#include "tema/colores.h"

#include "tema/tema.h"

namespace tavia {

QColor conOpacidad(const QColor &c, qreal opacidad) {
    QColor r = c;
    r.setAlpha(qRound(opacidad * 255.0));
    return r;
}

namespace {

QColor hex(QRgb rgb, qreal opacidad = 1.0) {
    return conOpacidad(QColor::fromRgb(rgb), opacidad);
}

Colores hacerClaro() {
    Colores c;
    c.fondo = hex(0xF5F4FB);
    c.barra = hex(0xFFFFFF);
    c.superficie = hex(0xFFFFFF);
    c.superficieAlta = hex(0xFFFFFF);
    c.hundido = hex(0xF3F1FA);
    c.tinta = hex(0x1A1630);
    c.tintaMedia = hex(0x3C3557);
    c.texto = hex(0x5B5478);
    c.apagado = hex(0x5F5880);
    c.tenue = hex(0x6F6890);
    c.borde = hex(0xE3DFF2);
    c.bordeSuave = hex(0xEEEBF8);
    c.acentoTenue = hex(0x7C5CDB, 0.10);
    c.acentoBorde = hex(0x7C5CDB, 0.14);
    c.sombra = Sombra{hex(0x503CA0, 0.14), QPointF(0, 18), 50, 0};
    c.velo = hex(0x1A1630, 0.42);
    c.heroInicio = hex(0xECE7FB);
    c.heroFin = hex(0xF5F4FB);
    c.oro = hex(0x7A5C0C);
    c.oroClaro = hex(0xF2D98A);
    c.verde = hex(0x186B47);
    c.rojo = hex(0xA8384F);
    c.violeta = hex(0x5B47A8);
    c.magenta = hex(0xB0357A);
    c.azul = hex(0x1F6D9E);
    c.tintaInversa = hex(0x16122E);
    c.naranja = hex(0xA14A0C);
    return c;
}

Colores hacerOscuro() {
    Colores c;
    c.fondo = hex(0x16122E);
    c.barra = hex(0x120F26);
    c.superficie = hex(0x1B1638);
    c.superficieAlta = hex(0x1F1942);
    c.hundido = hex(0x16122E);
    c.tinta = hex(0xEFE9F7);
    c.tintaMedia = hex(0xCDC2EC);
    c.texto = hex(0xB3A6DA);
    c.apagado = hex(0x9D8FD1);
    c.tenue = hex(0x8A7EB5);
    c.borde = hex(0x7C5CDB, 0.26);
    c.bordeSuave = hex(0x7C5CDB, 0.16);
    c.acentoTenue = hex(0x7C5CDB, 0.16);
    c.acentoBorde = hex(0x7C5CDB, 0.26);
    c.sombra = Sombra{hex(0x000000, 0.45), QPointF(0, 18), 50, 0};
    c.velo = hex(0x080612, 0.62);
    c.heroInicio = hex(0x2E2358);
    c.heroFin = hex(0x16122E);
    c.oro = hex(0xE0B65C);
    c.oroClaro = hex(0xE0B65C);
    c.verde = hex(0x5FD6A0);
    c.rojo = hex(0xE993A6);
    c.violeta = hex(0xB9A6EE);
    c.magenta = hex(0xEF72B5);
    c.azul = hex(0x5FB8E8);
    c.tintaInversa = hex(0xEFE9F7);
    c.naranja = hex(0xF29A5A);
    return c;
}

QColor mezclar(const QColor &a, const QColor &b, qreal t) {
    auto canal = [t](int x, int y) { return qBound(0, qRound(x + (y - x) * t), 255); };
    return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()),
                  canal(a.alpha(), b.alpha()));
}

} // namespace

const Colores &Colores::claro() {
    static const Colores c = hacerClaro();
    return c;
}

const Colores &Colores::oscuro() {
    static const Colores c = hacerOscuro();
    return c;
}

const Colores &Colores::de() {
    return Tema::instancia().colores();
}

Colores Colores::mezcla(const Colores &a, const Colores &b, qreal t) {
    Colores r;
    for (QColor Colores::*rol :
         {&Colores::fondo,        &Colores::barra,       &Colores::superficie, &Colores::superficieAlta,
          &Colores::hundido,      &Colores::tinta,       &Colores::tintaMedia, &Colores::texto,
          &Colores::apagado,      &Colores::tenue,       &Colores::borde,      &Colores::bordeSuave,
          &Colores::acentoTenue,  &Colores::acentoBorde, &Colores::velo,       &Colores::heroInicio,
          &Colores::heroFin,      &Colores::oro,         &Colores::oroClaro,   &Colores::verde,
          &Colores::rojo,         &Colores::violeta,     &Colores::magenta,    &Colores::azul,
          &Colores::tintaInversa, &Colores::naranja})
        r.*rol = mezclar(a.*rol, b.*rol, t);
    r.sombra.color = mezclar(a.sombra.color, b.sombra.color, t);
    r.sombra.desplazamiento =
        a.sombra.desplazamiento + (b.sombra.desplazamiento - a.sombra.desplazamiento) * t;
    r.sombra.desenfoque = a.sombra.desenfoque + (b.sombra.desenfoque - a.sombra.desenfoque) * t;
    r.sombra.extension = a.sombra.extension + (b.sombra.extension - a.sombra.extension) * t;
    return r;
}

} // namespace tavia
