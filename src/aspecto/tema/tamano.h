#pragma once

#include <QSizeF>
#include <QString>

class QWidget;

namespace tavia {

// The screen class, read from the size of the window a widget sits in.
struct Tamano {
    enum Clase { telefono, ipadVertical, ipadHorizontal };

    static Clase de(QSizeF ventana);
    static Clase de(const QWidget *w);
    static QString texto(Clase c); // "Tamano.telefono", …

    static QSizeF ventanaDe(const QWidget *w);
};

bool esTableta(qreal anchoDeVentana);
bool esTableta(const QWidget *w);
bool esAncha(qreal anchoDeVentana);
bool esAncha(const QWidget *w);
qreal margenLateral(Tamano::Clase c);
qreal margenLateral(const QWidget *w);

} // namespace tavia

#include <functional>
#include <QObject>
#include <QPointer>

namespace tavia {

// Calls back whenever the window a widget sits in changes size (or the widget moves to another
// window), for pieces whose layout depends on the screen class rather than on their own size.
class VigiaDeVentana : public QObject {
public:
    VigiaDeVentana(QWidget *w, std::function<void()> alCambiar);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool _seguir(); // whether the window changed
    QWidget *_w = nullptr;
    QPointer<QWidget> _ventana;
    std::function<void()> _alCambiar;
};

} // namespace tavia
