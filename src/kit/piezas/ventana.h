#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QSettings;

namespace tavia {

// The window's constants.
namespace ventana {
inline constexpr int kAnchoMinimo = 390;
inline constexpr int kAltoMinimo = 600;
inline constexpr QSize kTamanoInicial{1280, 832};
inline constexpr int kAltoDeLaBarra = 32;
inline constexpr int kMsParaGuardar = 500;
inline const char *const kClave = "ventana.marco";
} // namespace ventana

// The saved frame "left,top,width,height" (any decimal form, blanks allowed); none when absent,
// malformed or smaller than the minimum size.
std::optional<QRect> marcoGuardado(const std::optional<QString> &texto);
// The frame as it is saved: each number in its shortest decimal form, whole ones with ".0".
QString textoDelMarco(const QRect &marco);

// Saves the window's normal frame 500 ms after the last move or resize; a maximised or minimised
// window writes nothing, so the last normal frame stays.
class Memoria : public QObject {
    Q_OBJECT
public:
    explicit Memoria(QWidget *ventana);
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void _guardar();
    bool pendiente() const { return _temporizador.isActive(); }

private:
    void _escribir();
    QPointer<QWidget> _ventana;
    QTimer _temporizador;
};

// The drawn title bar: 32 px across the top, transparent, with minimise, maximise/restore and
// close, dragging the window and double-click to maximise. A drag hands the move to the window
// manager only once the pointer has gone past the drag distance, so a double-click still arrives;
// without a window manager the bar moves the window itself.
class BarraDeTitulo : public QWidget {
    Q_OBJECT
public:
    explicit BarraDeTitulo(QWidget *parent);
    QSize sizeHint() const override;
    // Whether one of the three buttons is at this point of the bar.
    bool hayBotonEn(QPoint p) const { return _botonEn(p) != ninguno; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;
    bool event(QEvent *e) override;

private:
    enum Boton { ninguno = -1, minimizar = 0, maximizar = 1, cerrar = 2 };
    Boton _botonEn(QPoint p) const;
    QRect _rectDe(Boton b) const;
    Boton _sobre = ninguno;
    Boton _apretado = ninguno;
    // A press on the bar outside the buttons, until it turns into a move or ends.
    struct Arrastre {
        QPoint desde;       // the pointer, on the screen
        QPoint ventana;     // the window's position then
        bool aMano = false; // the system move was refused: the bar moves the window
    };
    std::optional<Arrastre> _arrastre;
};

// The frame of every page: the content below the title bar, and the bar drawn over the top.
// As the window's central widget it also resizes the frameless window from its edges: a press
// within 6 px of an edge that no child takes (a scroll bar, a button, a field keep theirs) starts
// the window manager's resize, or without one resizes the window itself.
class ConVentana : public QWidget {
    Q_OBJECT
public:
    explicit ConVentana(QWidget *contenido = nullptr, QWidget *parent = nullptr);
    void ponerContenido(QWidget *contenido);
    QWidget *contenido() const { return _contenido; }
    BarraDeTitulo *barra() const { return _barra; }

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void _ponerCursor(QPoint enVentana);
    void _redimensionar(QPoint puntero);
    QWidget *_contenido = nullptr;
    BarraDeTitulo *_barra = nullptr;
    // A resize done by hand, when the system's was refused.
    struct Redimension {
        Qt::Edges bordes;
        QPoint desde; // the pointer, on the screen
        QRect marco;  // the window's frame then
    };
    std::optional<Redimension> _redimension;
};

// Prepares and shows the window: the saved frame when it is valid and meets a screen, else
// 1280 × 832 centred; minimum 390 × 600; title "TavIA"; no system title bar. Raises when the
// settings store cannot be read.
void prepararLaVentana(QWidget &ventana, QSettings &ajustes);

} // namespace tavia
