#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace tavia::accesible {

// Tells assistive technology what our painted pieces are: tap targets are buttons that can be
// pressed, skeletons are not there at all. Installed once, on first use.
void instalar();

// The controls under `zona` that Tab stops at (shown, enabled, taking focus by Tab), in reading
// order: the order of the widget tree, child by child, which is also the order a screen reader
// walks. A screen that shows its pieces in another order than it made them puts them in order
// (QWidget::raise) rather than leaving Tab and the reader to disagree with the screen.
QList<QWidget *> controlesEnOrden(QWidget *zona);

// Moves the focus to the next (or previous) control under `zona` in reading order, going round at
// the ends; from outside `zona`'s controls it goes to the first (or last). False when there is none.
bool tabular(QWidget *zona, bool siguiente);

// Scrolls `caja` (in `w`'s coordinates) into view in every scroll area over `w`, the innermost
// first, as Qt's own Tab does for the control it reaches. Areas shorter than `caja` are left as
// they are: a control taller than its area shows its own focused part.
void aLaVista(QWidget *w, const QRect &caja);

} // namespace tavia::accesible
