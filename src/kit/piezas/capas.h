#pragma once

#include <QVBoxLayout>

class QLayout;
class QWidget;

namespace tavia {

// A column on `w` with no margins and the given gap between its items.
QVBoxLayout *columnaEn(QWidget *w, int separacion = 0);

// A column that, laid out in less height than its items need at its width, keeps each at what it
// needs and lets the rest run past its bottom, unseen, instead of squeezing every item. When a
// control shows or grows in a scroll page, Qt lays out each layout around it from the inside out
// at the size it had, and the page grows only after that: a column of many rows would shrink and
// stretch back every one of them for a control added at its end.
class ColumnaQueNoAprieta : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect &r) override;
};

// A ColumnaQueNoAprieta on `w`, with no margins and the given gap between its items.
QVBoxLayout *columnaQueNoAprietaEn(QWidget *w, int separacion = 0);

// Takes every item out of `capa`. Its widgets are hidden at once and deleted afterwards, because
// the tap that asked for the new content may still be running in one of them.
void vaciarCapa(QLayout *capa);

} // namespace tavia
