#pragma once

#include <memory>
#include <optional>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

template <typename T> class QPromise;

namespace tavia {

// The box a pushed page lives in, painted with the page background. It carries the back label
// the page was opened with (none when it was pushed without one); a page reads the nearest label
// above it with DeDonde::de.
class DeDonde : public QWidget {
    Q_OBJECT
public:
    DeDonde(QWidget *pagina, std::optional<QString> desde, QWidget *padre = nullptr);
    ~DeDonde() override;

    // The label of the nearest DeDonde above `contexto` that has one.
    static std::optional<QString> de(const QWidget *contexto);
    // The nearest DeDonde above `contexto` that has a label (to follow its changes).
    static DeDonde *marcadorDe(const QWidget *contexto);

    std::optional<QString> desde() const { return _desde; }
    void setDesde(std::optional<QString> desde);
    QWidget *pagina() const { return _pagina; }
    QFuture<void> alCerrarse() const;

Q_SIGNALS:
    void cambio();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    friend class Navegador;
    void _ponerPagina(QWidget *pagina);

    QPointer<QWidget> _pagina;
    // Where the focus was when a page was pushed over this one: it goes back there.
    QPointer<QWidget> _foco;
    std::optional<QString> _desde;
    std::shared_ptr<QPromise<void>> _cerrada;
};

// One destination's stack of pages. The pages under the top one stay alive (hidden) and keep
// their state; sheets sit over the page they were opened on. Alt+Left, Esc and the mouse's back
// button close the top of the stack that is on screen. The keyboard follows: a page pushed onto
// the stack on screen takes it (accesible::recibirElTeclado: its first field within its first
// screen, or else its first control), and a page closed gives it back to the control that had it
// on the page under it.
class Navegador : public QWidget {
    Q_OBJECT
public:
    explicit Navegador(QWidget *raiz, QWidget *padre = nullptr);

    // The navigator nearest above `contexto` (itself included when it is one).
    static Navegador *de(const QWidget *contexto);

    // Pushes `pagina`; the future completes when it has been closed.
    QFuture<void> abrir(QWidget *pagina, std::optional<QString> desde = std::nullopt);
    // Puts `pagina` in place of the top page. Without a label of its own it keeps the one the
    // replaced page was opened with.
    QFuture<void> reemplazar(QWidget *pagina, std::optional<QString> desde = std::nullopt);
    // The page on top takes the keyboard, as a page pushed does (a destination reached from
    // another's page).
    void tomarElTeclado();
    // Closes the top sheet or page; false on the root page with no sheet open.
    bool cerrar();
    bool puedeCerrar() const { return _pila.size() > 1; }
    // Closes every page and sheet above the root.
    void alRaiz();

    int paginas() const;
    QWidget *raiz() const;
    // The page on top (the one under any open sheets).
    QWidget *actual() const;
    DeDonde *rutaActual() const;

    // Sheets are placed over the stack by the sheet code; they leave it with quitar.
    void ponerEncima(QWidget *capa);
    void quitar(QWidget *entrada);

Q_SIGNALS:
    void cambio();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void _mostrar();

    QList<QPointer<QWidget>> _pila; // the root route, then routes and sheets in the order opened
};

// Pushes `pagina` onto the navigator nearest to `contexto`, with `desde` as its back label;
// completes when the page is closed.
QFuture<void> abrir(QWidget *contexto, QWidget *pagina, std::optional<QString> desde = std::nullopt);

} // namespace tavia
