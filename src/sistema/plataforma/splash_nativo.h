#pragma once

#include <memory>
#include <QPixmap>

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

// A frameless splash window with the brand picture on the theme's page background.
class SplashDeQt : public SplashNativo {
public:
    SplashDeQt();
    ~SplashDeQt() override;
    void mostrar() override;
    void quitar() override;
    bool visible() const override;

private:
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
