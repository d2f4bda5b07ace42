#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tavia {

namespace plataforma {
class SplashNativo;
}

// The first page: the brand picture, by brightness, centred on the page background.
class Arrancando : public QWidget {
    Q_OBJECT
public:
    explicit Arrancando(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

class TaviaApp;

// What the root needs from the rest of the program, so that it can be started with stand-ins.
struct DependenciasDeLaRaiz {
    // Starts the application session; true when signed in at the end.
    std::function<QCoro::Task<bool>()> arrancar;
    // Reads an address as a radar link and leaves it pending.
    std::function<void(const QUrl &)> atender;
    // Clears the service-layer session after a failed silent renewal.
    std::function<void()> limpiarSesion;
    std::function<QWidget *(TaviaApp &)> bienvenida;
    std::function<QWidget *(TaviaApp &, bool crear)> acceso;
    std::function<QWidget *(TaviaApp &)> principal;
    plataforma::SplashNativo *splash = nullptr;
};

// The application root: the one navigator of the application, from the splash to the main page or
// the welcome page, and the reaction to a failed silent renewal.
class TaviaApp : public QWidget {
    Q_OBJECT
public:
    explicit TaviaApp(DependenciasDeLaRaiz dependencias, QWidget *parent = nullptr);
    ~TaviaApp() override;

    // Reads the initial route, installs the renewal-failure action and starts the session.
    void iniciar(const QUrl &rutaInicial);
    // A route pushed by the platform while running: never becomes a page.
    bool atender(const QUrl &ruta);

    void empujar(QWidget *pagina);
    void volver();
    void reemplazarTodo(QWidget *pagina);
    QWidget *paginaActual() const;
    int profundidad() const;

    void mostrarBienvenida();
    void mostrarAcceso(bool crear);
    void mostrarPrincipal();

Q_SIGNALS:
    void paginaCambiada();

protected:
    // Esc, Alt+Left and the back key that nothing inside took close the page on top (the sign-in
    // page over the welcome page), as its own back link does.
    void keyPressEvent(QKeyEvent *e) override;
    // Tab goes round the page on top in reading order (see accesible::controlesEnOrden).
    bool focusNextPrevChild(bool siguiente) override;

private:
    DependenciasDeLaRaiz _d;
    QStackedWidget *_pila = nullptr;
};

} // namespace tavia
