#pragma once

#include "tema/colores.h"

#include <optional>
#include <QFont>

namespace tavia {

// One text style: the font plus what QFont does not carry (line height and colour).
struct Estilo {
    QFont fuente;
    qreal tamano = 14;          // font size in logical pixels
    std::optional<qreal> alto;  // line height as a multiple of the size; absent: the font's own
    std::optional<Tinta> color; // absent: the surrounding text colour
    qreal em = 0;               // letter spacing as a fraction of the size
    int peso = 400;

    // Letter spacing in logical pixels.
    qreal espaciado() const { return em * tamano; }
    // The colour to paint with; `heredado` stands for the surrounding text colour.
    QColor colorEn(const Colores &c, const QColor &heredado) const { return color ? color->en(c) : heredado; }
    // The height of one line in logical pixels, the font's own when no `alto` was given.
    qreal altoDeLinea() const;
    // Distance from the top of a line box to its baseline: a taller line shares the extra space
    // above and below in proportion to the font's ascent and descent.
    qreal lineaBase() const;

    Estilo conColor(Tinta t) const {
        Estilo e = *this;
        e.color = t;
        return e;
    }
};

// The named parameters of Letra: Letra::manrope(13.5, {.alto = 1.35, .color = &Colores::tinta, .peso = 700}).
struct OpcionesDeLetra {
    std::optional<qreal> alto;
    std::optional<Tinta> color;
    qreal em = 0;
    int peso = 400;
};

class Letra {
public:
    using Opciones = OpcionesDeLetra;

    static inline const QString kManrope = QStringLiteral("Manrope");
    static inline const QString kMono = QStringLiteral("Space Mono");

    // Interface text. Ligatures are off: the font would otherwise join letters such as "fi".
    static Estilo manrope(qreal tamano, const Opciones &o = {});
    // Labels, codes and figures.
    static Estilo mono(qreal tamano, const Opciones &o = {});

    // Registers the embedded font files with the application; safe to call again.
    static void cargarFuentes();
};

} // namespace tavia
