/*
 * Answers a Qt layout's size questions from the part's own hint functions and policy, then turns
 * the cell the layout grants into the rectangle kept in `_caja`. Nothing is cached here: each
 * query calls the functions in `_medidas` again, so both size hints must be set. Qt's layouts do
 * cache the answers, so a changed hint or maximum needs invalidarDisposicion before the next
 * layout pass.
 */
#include "piezas/pieza_dispuesta.h"

#include <QLayout>

#include <algorithm>

namespace tavia {

namespace {

// What a layout may make of a widget at least and at most, from its hints, policy and alignment:
// the rules Qt's layouts apply to every widget they hold.
QSize menorPosible(QSize sugerido, QSize menorSugerido, QSize maximo, const QSizePolicy &politica) {
    QSize s(0, 0);
    const auto lado = [](QSizePolicy::Policy p, int hint, int menor) {
        // Tested first because Ignored also carries ShrinkFlag. With hint 80 and least hint 50,
        // Preferred gives 50, Fixed 80 and Ignored 0.
        if (p == QSizePolicy::Ignored)
            return 0;
        return (p & QSizePolicy::ShrinkFlag) ? menor : std::max(hint, menor);
    };
    s.setWidth(lado(politica.horizontalPolicy(), sugerido.width(), menorSugerido.width()));
    s.setHeight(lado(politica.verticalPolicy(), sugerido.height(), menorSugerido.height()));
    return s.boundedTo(maximo).expandedTo(QSize(0, 0));
}

QSize mayorPosible(QSize sugerido, QSize maximo, const QSizePolicy &politica, Qt::Alignment a) {
    constexpr int kSinLimite = QLAYOUTSIZE_MAX;
    const bool horizontal = a & Qt::AlignHorizontal_Mask;
    const bool vertical = a & Qt::AlignVertical_Mask;
    if (horizontal && vertical)
        return QSize(kSinLimite, kSinLimite);
    QSize s = maximo;
    // Only an axis whose maximum was never set is held to the hint; an explicit maximum stands
    // even when the policy cannot grow.
    if (s.width() == QWIDGETSIZE_MAX && !horizontal && !(politica.horizontalPolicy() & QSizePolicy::GrowFlag))
        s.setWidth(sugerido.width());
    if (s.height() == QWIDGETSIZE_MAX && !vertical && !(politica.verticalPolicy() & QSizePolicy::GrowFlag))
        s.setHeight(sugerido.height());
    // An aligned axis accepts a cell of any size, since setGeometry shrinks the part inside it.
    if (horizontal)
        s.setWidth(kSinLimite);
    if (vertical)
        s.setHeight(kSinLimite);
    return s;
}

} // namespace

PiezaDispuesta::PiezaDispuesta(Medidas medidas, Qt::Alignment alineacion)
    : QLayoutItem(alineacion), _medidas(std::move(medidas)) {}

QSize PiezaDispuesta::_sugerido() const {
    // The maximum is applied last, so it wins over the least hint: hint 80, least 100 and maximum
    // 90 give 90.
    return _medidas.sizeHint().expandedTo(_medidas.minimumSizeHint()).boundedTo(_maximo);
}

QSize PiezaDispuesta::sizeHint() const {
    QSize s = _sugerido();
    if (_medidas.politica.horizontalPolicy() == QSizePolicy::Ignored)
        s.setWidth(0);
    if (_medidas.politica.verticalPolicy() == QSizePolicy::Ignored)
        s.setHeight(0);
    return s;
}

QSize PiezaDispuesta::minimumSize() const {
    return menorPosible(_medidas.sizeHint(), _medidas.minimumSizeHint(), _maximo, _medidas.politica);
}

QSize PiezaDispuesta::maximumSize() const {
    return mayorPosible(_medidas.sizeHint().expandedTo(_medidas.minimumSizeHint()), _maximo,
                        _medidas.politica, alignment());
}

Qt::Orientations PiezaDispuesta::expandingDirections() const {
    Qt::Orientations e = _medidas.politica.expandingDirections();
    if (alignment() & Qt::AlignHorizontal_Mask)
        e &= ~Qt::Horizontal;
    if (alignment() & Qt::AlignVertical_Mask)
        e &= ~Qt::Vertical;
    return e;
}

bool PiezaDispuesta::hasHeightForWidth() const {
    return bool(_medidas.heightForWidth);
}

int PiezaDispuesta::heightForWidth(int w) const {
    if (!hasHeightForWidth())
        return -1;
    return std::clamp(_medidas.heightForWidth(w), 0, _maximo.height());
}

void PiezaDispuesta::setGeometry(const QRect &r) {
    QSize s = r.size().boundedTo(maximumSize());
    const Qt::Alignment a = alignment();
    if (a & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) {
        const QSize sugerido = sizeHint();
        if (a & Qt::AlignHorizontal_Mask)
            s.setWidth(std::min(s.width(), sugerido.width()));
        // Needs the width settled just above, as the height may depend on it.
        if (a & Qt::AlignVertical_Mask)
            s.setHeight(
                std::min(s.height(), hasHeightForWidth() ? heightForWidth(s.width()) : sugerido.height()));
    }
    // With no left or right flag the part is centred. In a cell at x 10, 300 wide, a part 80 wide
    // goes to 230 when right-aligned, to 120 when centred.
    int x = r.x();
    int y = r.y();
    if (a & Qt::AlignRight)
        x += r.width() - s.width();
    else if (!(a & Qt::AlignLeft))
        x += (r.width() - s.width()) / 2;
    if (a & Qt::AlignBottom)
        y += r.height() - s.height();
    else if (!(a & Qt::AlignTop))
        y += (r.height() - s.height()) / 2;
    _caja = QRect(x, y, s.width(), s.height());
}

// Recurses through nested layouts; itemAt returning null past the last item ends the loop.
void invalidarDisposicion(QLayoutItem *item) {
    item->invalidate();
    if (QLayout *capa = item->layout())
        for (int i = 0; QLayoutItem *hijo = capa->itemAt(i); ++i)
            invalidarDisposicion(hijo);
}

} // namespace tavia
