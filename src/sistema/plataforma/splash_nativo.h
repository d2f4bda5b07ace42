#pragma once

#include <memory>
#include <QPixmap>

class QObject;
class QSplashScreen;

namespace tavia::plataforma {

// The picture shown from the process's start until the first page is painted.
class SplashNativo {
public:
    virtual ~SplashNativo() = default;
    virtual void mostrar() = 0;
    virtual void quitar() = 0;
    virtual bool visible() const = 0;
};

// A frameless splash window with the brand picture on the theme's page background. A window is
// painted only once the event loop runs, so the window is made at the loop's first turn: a start that
// removes the splash before then makes none. It counts as visible from `mostrar` until `quitar`, or
// until a click on the window hides it.
class SplashDeQt : public SplashNativo {
public:
    SplashDeQt();
    ~SplashDeQt() override;
    void mostrar() override;
    void quitar() override;
    bool visible() const override;

private:
    void _hacerLaVentana();

    // Receives the queued making of the window; going, it takes that call with it.
    std::unique_ptr<QObject> _mostrada;
    std::unique_ptr<QSplashScreen> _pantalla;
};

// Remembers calls, for tests.
class SplashDePrueba : public SplashNativo {
public:
    void mostrar() override { _visible = true; }
    void quitar() override {
        _visible = false;
        ++quitado;
    }
    bool visible() const override { return _visible; }
    int quitado = 0;

private:
    bool _visible = false;
};

// The brand picture of the splash, light or dark.
QPixmap marcaDeArranque(bool oscuro);

} // namespace tavia::plataforma
