#pragma once

#include "tema/colores.h"

#include <QObject>
#include <QVariantAnimation>

#include <functional>

class QApplication;
class QWidget;

namespace tavia {

// The application theme: which Colores are in force, following the brightness it is told. A
// change of brightness blends every colour over 200 ms (at once when the platform asks for less
// motion); each step puts a palette built from the colours on the application, so Qt's own
// widgets follow as well, and emits cambio() for what paints by itself (see seguirAlTema).
class Tema : public QObject {
    Q_OBJECT
public:
    static constexpr int kMsDelCambio = 200;

    static Tema &instancia();

    const Colores &colores() const { return _actuales; }
    bool oscuro() const { return _oscuro; }
    bool menosMovimiento() const { return _menosMovimiento; }

    // What the desktop asks for; the platform layer calls it at start and on every change.
    void seguir(bool oscuro, bool menosMovimiento);

    // Puts the theme on the application: the style, the palette and the following of the
    // platform. Called once at start, after the QApplication exists.
    void instalar();

    // The palette of Qt's own widgets for a set of colours.
    static QPalette paleta(const Colores &c, bool oscuro);

Q_SIGNALS:
    void cambio();

private:
    Tema();
    void _poner(const Colores &c);

    Colores _actuales;
    Colores _desde;
    bool _oscuro = false;
    bool _menosMovimiento = false;
    bool _instalado = false;
    QVariantAnimation _transicion;
};

// How a widget that paints from the theme follows it: on every change, each step of a blend
// included, `rehacer` rebuilds what the widget keeps made from the colours (a palette, a document,
// an SVG), then the widget repaints. It reaches the widget shown or hidden, whatever its palette:
// the application's palette change passes over a widget whose own palette sets every role. The
// following ends with the widget.
void seguirAlTema(QWidget *w, std::function<void()> rehacer = {});

// Everything the look of the program needs before the first window: the embedded fonts, the
// Spanish locale and Qt's own texts in Spanish, and the theme.
void instalarAspecto(QApplication &app);

} // namespace tavia
