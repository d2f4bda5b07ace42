#pragma once

// Where the keyboard's focus lands, and where its ring stands against what a control paints.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QTest>
#include <QWidget>

namespace pruebas {

// The box of the pixels `w` paints, itself and through its children, in its coordinates: what a
// person sees of it, not the room its layout gives it. Taken while it shows no ring.
inline QRect loPintado(QWidget *w) {
    QImage imagen(w->size(), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    w->render(&imagen, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect caja;
    for (int y = 0; y < imagen.height(); ++y) {
        const auto *fila = reinterpret_cast<const QRgb *>(imagen.constScanLine(y));
        for (int x = 0; x < imagen.width(); ++x)
            if (qAlpha(fila[x]) > 0)
                caja |= QRect(x, y, 1, 1);
    }
    return caja;
}

// The focus ring showing now among the widgets of `raiz`; none when no ring shows.
inline QWidget *anilloALaVista(const QWidget *raiz) {
    for (QWidget *w : raiz->findChildren<QWidget *>())
        if (w->inherits("tavia::AnilloDeFoco") && w->isVisible())
            return w;
    return nullptr;
}

// What is wrong with the ring `control` shows now, whose box is `anillo`, round `pintado`, what the
// control painted without it (both in its coordinates); empty when nothing is. The ring's 2-pixel
// stroke lies inside its box: it must leave every painted pixel clear and stand no further than
// `holgura` from them on any side, and be shown whole.
inline QString malAnillo(QWidget *control, const QRectF &anillo, const QRect &pintado, int holgura = 8) {
    const auto texto = [](const QRectF &r) {
        return QStringLiteral("(%1, %2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (pintado.isEmpty())
        return QStringLiteral("nothing is painted");
    if (!anillo.adjusted(2, 2, -2, -2).contains(QRectF(pintado)))
        return QStringLiteral("the ring %1 crosses what is painted %2").arg(texto(anillo), texto(pintado));
    if (!QRectF(pintado.adjusted(-holgura, -holgura, holgura, holgura)).contains(anillo))
        return QStringLiteral("the ring %1 stands away from what is painted %2")
            .arg(texto(anillo), texto(pintado));
    const QWidget *w = anilloALaVista(control->window());
    if (!w)
        return QStringLiteral("no ring shows");
    const QRectF donde(control->mapFromGlobal(w->mapToGlobal(QPoint())), QSizeF(w->size()));
    if (!donde.contains(anillo) || !w->parentWidget()->rect().contains(w->geometry()))
        return QStringLiteral("the ring %1 is cut to %2").arg(texto(anillo), texto(donde));
    return {};
}

// Gives `control` (a tap target) the focus as Tab does and says what is wrong with the ring it then
// shows round what it painted before; empty when nothing is.
template <typename Control> QString anilloAlTabular(Control *control, int holgura = 8) {
    const QRect pintado = loPintado(control);
    // A focus its window gave it as it came up shows no ring: from the keyboard it comes anew.
    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    return malAnillo(control, control->cajaDelFoco(), pintado, holgura);
}

// Scrolls the detail page `pantalla` to its end and returns the round button that then floats over
// it, once it shows; none when it does not.
template <typename Pantalla> QWidget *alFinal(Pantalla *pantalla) {
    QScrollBar *barra = pantalla->cuerpo()->vista()->verticalScrollBar();
    barra->setValue(barra->maximum());
    QWidget *flotante = pantalla->cuerpo()->irArriba()->boton();
    return QTest::qWaitFor([flotante] { return flotante->isVisible(); }) ? flotante : nullptr;
}

} // namespace pruebas
