#pragma once

#include <functional>
#include <optional>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

namespace prueba {
class ServicioDePrueba;
}

namespace capturas {

// One picture to take: a widget built fresh for each theme and size.
struct Muestra {
    QString nombre;
    std::function<QWidget *()> crear;
    // true: the picture grows to the content's full height (sheets of pieces); false: exactly the
    // window's size (screens).
    bool completa = true;
    // When given, the window is first shown and settled at this size and then brought to the
    // picture's size in steps, as a person dragging its edge would: what the screen keeps from the
    // sizes on the way shows.
    std::optional<QSize> desde = std::nullopt;
};

// Each group of samples adds itself here from its own file.
QList<Muestra> &registro();

struct Registrar {
    Registrar(QList<Muestra> muestras) { registro().append(muestras); }
};

// A scrolling page of titled sections in the content column, on the page background.
QWidget *pagina(const QList<std::pair<QString, QWidget *>> &secciones,
                std::optional<qreal> tope = std::nullopt);

// The local fake service, for a sample whose screen gets into its state by what a user does and
// what the service answers. It lives as long as `dueno` (the sample's widget) and the HTTP layer
// points at it meanwhile; what the service layer keeps for the process is reset when it starts and
// when it goes.
prueba::ServicioDePrueba &servicioDeMuestra(QWidget *dueno);

// Runs the event loop (where the fake answers too) until `listo` holds.
void esperarA(const std::function<bool()> &listo);

// Gives `objetivo()` the focus as Tab would, once the sample `w` is on screen (after what opens
// first); returns `w`.
QWidget *conFoco(QWidget *w, std::function<QWidget *()> objetivo);

} // namespace capturas
