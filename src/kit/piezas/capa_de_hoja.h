#pragma once

#include <functional>
#include <optional>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace tavia {

// What the program's bottom sheets stand on: a veil over their host (a navigator or a window),
// the panel at the bottom with its grip, and the ways out. A tap on the veil, Esc, the back action
// (once `atenderVolver` has been called) or, where allowed, a downward drag close it without a
// value; its host going away takes it along. Whatever the way, it reports exactly once.
class CapaDeHoja : public QWidget {
    Q_OBJECT
public:
    using AlTerminar = std::function<void(std::optional<QVariant>)>;

    ~CapaDeHoja() override;

    bool cerrada() const { return _terminada; }
    QWidget *panel() const { return _panel; }
    // The highest the panel may be.
    int altoMaximo() const;

protected:
    struct Forma {
        qreal tope = 1;               // share of the height the panel may take…
        bool topeDeLaVentana = false; // …of the window's height, else of the host's
        int anchoMaximo = 0;          // 0: the host's whole width
        bool sombra = false;          // the panel casts its shadow on the veil
        bool arrastrable = false;     // a downward drag of the panel closes it
    };

    CapaDeHoja(QWidget *anfitrion, const Forma &forma, AlTerminar alTerminar);

    // Reports `valor` (none: dismissed), leaves the host's stack and goes. Only the first call counts.
    // The keyboard goes back first to the control that had it when the sheet took it.
    void terminar(std::optional<QVariant> valor);
    // Takes the keyboard as the sheet appears, for its first field or choice (those of `contenido`
    // before the rest, a close button in its title row).
    void tomarElTeclado(QWidget *contenido = nullptr);
    // Back presses anywhere in the window close the sheet rather than what lies under it.
    void atenderVolver();
    // The grip that tops the panel; `radio` rounds its ends.
    static QWidget *nuevaAsa(qreal radio);
    // The height the panel wants at a width: by default what its layout asks for.
    virtual int altoDeseado(int ancho) const;
    void colocar();

    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Tab and Shift+Tab go round the sheet's own controls and never reach the page under it.
    bool focusNextPrevChild(bool siguiente) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void _informar(std::optional<QVariant> valor);
    void _devolverElTeclado();
    bool _arrastrar(QEvent *e);
    bool _esVolver(QObject *o, QEvent *e) const;

    Forma _forma;
    AlTerminar _alTerminar;
    QPointer<QWidget> _antes; // where the keyboard was when the sheet took it
    bool _terminada = false;
    QWidget *_panel = nullptr;
    bool _apretadoFuera = false;
    bool _arrastrando = false;
    qreal _inicioY = 0;
    qreal _bajada = 0;
    qint64 _msInicio = 0;
};

} // namespace tavia
