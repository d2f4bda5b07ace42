#pragma once

#include <QPointer>
#include <QScrollArea>

class QPropertyAnimation;
class QVBoxLayout;

namespace tavia::chat {

// The conversation's scrolling list: the bubbles in a column of the chat's width, over an opaque
// body so that a growing answer scrolls by moving the pixels already painted. It follows its end
// while the user leaves it there: a change of its height brings it to the new end once what the
// change painted is on screen.
class ListaDelChat : public QScrollArea {
    Q_OBJECT
public:
    // The width of the column of bubbles, and of the composer under the list.
    static constexpr qreal kAnchoDeLaColumna = 720;

    explicit ListaDelChat(QWidget *padre = nullptr);

    // The bubbles' widget and its column.
    QWidget *contenido() const { return _contenido; }
    QVBoxLayout *burbujas() const { return _burbujas; }

    // Whether the list follows its end.
    bool pegado() const { return _pegado; }
    // Follows the end again and goes there once what changed is painted.
    void alFinal();
    // Goes to the new end, when the list follows it, once what changed is painted.
    void bajar();
    // Bubbles about to take the list's place, `alto` tall as far as is known at the column's full
    // width: the list takes its bar before they are laid out when they are sure to need it.
    void prever(int alto);
    // Follows the end again, gliding there.
    void deslizarAlFinal();
    // Stops following the end and glides to the top.
    void subir();

Q_SIGNALS:
    // The user moved the list with its bar, the wheel or the keys.
    void desplazadaPorElUsuario();

protected:
    bool event(QEvent *e) override;

private:
    // To the end now, when the list follows it; the bar then shows what it holds.
    void _irAlFinal();
    QPropertyAnimation *_animarA(int valor);
    // The bar taken ahead of the layout is again shown as the contents need it.
    void _soltarLaBarra();

    QWidget *_contenido = nullptr;
    QVBoxLayout *_burbujas = nullptr;
    bool _pegado = true;
    bool _bajadaPendiente = false;
    // The list moving itself: to its end, at once or gliding there.
    bool _bajando = false;
    bool _barraPrevista = false;
    QPointer<QPropertyAnimation> _deslizamiento;
};

} // namespace tavia::chat
