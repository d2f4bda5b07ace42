#pragma once

#include "piezas/pulsable.h"
#include "tema/colores.h"

#include <functional>
#include <optional>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

namespace tavia {

class Texto;

struct OpcionesDeCampo {
    QString pista;
    bool esClave = false;
    QStringList autorrelleno;                   // "email", "username", "password", …
    Qt::InputMethodHints teclado = Qt::ImhNone; // plain text when none
    Qt::EnterKeyType accion = Qt::EnterKeyDefault;
    std::function<void()> alEnviar;
    std::optional<int> largoMaximo;
    bool activo = true;
    bool conError = false;
};

// The hint as it fits in `ancho`: whole, or cut after its last word that fits and ended with "…";
// a first word too long on its own is cut where it must, still ending with "…".
QString pistaQueCabe(const QString &pista, const QFontMetrics &fm, int ancho);

// The entry of a Campo: Qt's own caret is hidden and a magenta one is drawn in its place, and a
// hint too long for the field is shortened by whole words (see pistaQueCabe). It keeps whatever is
// typed or pasted, however long, unless a length is set for it: Qt's own field cuts every text at
// 32,767 characters without a word.
class EntradaDeCampo : public QLineEdit {
    Q_OBJECT
public:
    explicit EntradaDeCampo(QWidget *padre = nullptr);

    // The fill of the box the field sits in, drawn by the field itself: a field that paints all it
    // covers repaints alone when its caret blinks, not the window under it. Without one it shows
    // what is under it.
    void setFondo(std::optional<Tinta> fondo);
    // Where the caret is drawn now, in the field's coordinates.
    QRect cajaDelCursor() const;
    // The blink's clock: each timeout shows or hides the caret.
    QTimer &parpadeo() { return _parpadeo; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void _despertar();
    void _ponerPaleta();
    void _pintarPista(QPainter &p);
    QRectF _cursor() const;
    QTimer _parpadeo;
    bool _cursorVisible = true;
    bool _componiendo = false; // an input method is composing: the hint is hidden, as Qt does
    std::optional<Tinta> _fondo;
};

// The eye of a password field: shows or hides the password.
class OjoDeClave : public Pulsable {
    Q_OBJECT
public:
    explicit OjoDeClave(std::function<void()> alPulsar, QWidget *padre = nullptr);
    void setTachado(bool tachado);
    bool tachado() const { return _tachado; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _tachado = false;
};

// A labelled text field of the forms: label, then a sunken box whose border turns violet with
// the focus and red with an error; a password field carries the eye.
class Campo : public QWidget {
    Q_OBJECT
public:
    Campo(const QString &titulo, const OpcionesDeCampo &opciones = {}, QWidget *padre = nullptr);

    QLineEdit *controlador() const { return _entrada; }
    QString texto() const { return _entrada->text(); }
    // Puts a value in the field with its start in view (Qt leaves the caret, and the view, at its end).
    void setTexto(const QString &t);

    void setConError(bool conError);
    bool conError() const { return _opciones.conError; }
    void setActivo(bool activo);
    bool activo() const { return _opciones.activo; }
    bool esClave() const { return _opciones.esClave; }
    QStringList autorrelleno() const { return _opciones.autorrelleno; }

    // Whether the password is shown (password fields only).
    bool claveVisible() const { return _visible; }
    OjoDeClave *ojo() const { return _ojo; }
    // The border colour now: red with an error, violet with the focus, the standard border else.
    QColor colorDelBorde() const;

private:
    void _ponerVisible(bool visible);

    OpcionesDeCampo _opciones;
    Texto *_titulo = nullptr;
    QWidget *_caja = nullptr;
    EntradaDeCampo *_entrada = nullptr;
    OjoDeClave *_ojo = nullptr;
    bool _visible = false;
};

} // namespace tavia
