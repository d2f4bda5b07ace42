#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace tavia {

class BotonMagenta;
class Pulsable;

// The first page of a user who is not signed in: what the service is, and the way in.
class BienvenidaPage : public QWidget {
    Q_OBJECT
public:
    BienvenidaPage(bool conAlta, std::function<void()> alEntrar, std::function<void()> alCrear,
                   QWidget *padre = nullptr);

    BotonMagenta *botonCrear() const { return _crear; }
    Pulsable *entrar() const { return _entrar; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _disponer();

    BotonMagenta *_crear = nullptr;
    Pulsable *_entrar = nullptr;
    QWidget *_arriba = nullptr;
    QWidget *_contenidoArriba = nullptr;
    QWidget *_abajo = nullptr;
    QBoxLayout *_capa = nullptr;
};

} // namespace tavia
