#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <QWidget>

namespace capturas {

// One picture to take: a widget built fresh for each theme and size.
struct Muestra {
    QString nombre;
    std::function<QWidget *()> crear;
    // true: the picture grows to the content's full height (sheets of pieces); false: exactly the
    // window's size (screens).
    bool completa = true;
};

// Each group of samples adds itself here from its own file.
QList<Muestra> &registro();

struct Registrar {
    Registrar(QList<Muestra> muestras) { registro().append(muestras); }
};

// A scrolling page of titled sections in the content column, on the page background.
QWidget *pagina(const QList<std::pair<QString, QWidget *>> &secciones,
                std::optional<qreal> tope = std::nullopt);

} // namespace capturas
