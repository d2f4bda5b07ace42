#pragma once

class QLayout;
class QVBoxLayout;
class QWidget;

namespace tavia {

// A column on `w` with no margins and the given gap between its items.
QVBoxLayout *columnaEn(QWidget *w, int separacion = 0);

// Takes every item out of `capa`. Its widgets are hidden at once and deleted afterwards, because
// the tap that asked for the new content may still be running in one of them.
void vaciarCapa(QLayout *capa);

} // namespace tavia
