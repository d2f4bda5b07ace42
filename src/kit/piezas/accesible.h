#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tavia::accesible {

// Tells assistive technology what our painted pieces are: tap targets are buttons that can be
// pressed, skeletons are not there at all. Installed once, on first use.
void instalar();

// The controls under `zona` that Tab stops at (shown, enabled, taking focus by Tab), in reading
// order: the order of the widget tree, child by child, which is also the order a screen reader
// walks. A screen that shows its pieces in another order than it made them puts them in order
// (QWidget::raise) rather than leaving Tab and the reader to disagree with the screen. A strip
// laid over a scrolling page (leerAntesDe) is the one exception: it must be painted over the page
// and so come after it in the tree, and Tab reads it where it stands.
QList<QWidget *> controlesEnOrden(QWidget *zona);

// `pieza`, laid over the page that holds `siguiente` (a pinned search strip over the results), is
// read by Tab just before `siguiente`, where it stands on the screen, and not after the page.
void leerAntesDe(QWidget *pieza, QWidget *siguiente);

// `franja`, a child of a scroll area's view laid over the top of what scrolls (a pinned search
// strip), hides what passes under it: aLaVista keeps what it brings into view clear of it.
void esFranjaFija(QWidget *franja);

// `boton` floats over the page under it (the round button that brings a page back to its top):
// Tab reaches it where it stands in the tree, but the keyboard is never handed to it in place of a
// control that went.
void flotaSobreLaPagina(QWidget *boton);

// Moves the focus to the next (or previous) control under `zona` in reading order, going round at
// the ends; from outside `zona`'s controls it goes to the first (or last). False when there is none.
bool tabular(QWidget *zona, bool siguiente);

// Hands the keyboard to what `zona` offers first: its first field, or else its first control in
// reading order (a choice), brought into view. A control just made in a shown zone counts. False
// when `zona` offers neither.
bool darElTeclado(QWidget *zona);

// Where the keyboard goes as a form drawn from its state is drawn anew: to its first field or
// choice (darElTeclado) when it shows another step than the one the keyboard was last handed in,
// or when a send of the form has ended with the keyboard nowhere (a form may drop it to send).
// While the form sends, and on other redraws, it stays where the user put it.
class TecladoDeLosPasos {
public:
    // After a redraw of `zona`, which now shows `paso`; `enviando` while one of its sends runs.
    void trasDibujar(QWidget *zona, int paso, bool enviando);

private:
    int _paso = -1;
    bool _enviando = false;
};

// Scrolls `caja` (in `w`'s coordinates) into view in every scroll area over `w`, the innermost
// first, as Qt's own Tab does for the control it reaches, and clear of any pinned strip over the
// area (esFranjaFija). Areas shorter than `caja` are left as they are: a control taller than its
// area shows its own focused part.
void aLaVista(QWidget *w, const QRect &caja);

// Keeps the keyboard where the user is while the controls of `zona` are made anew (a row redrawn
// for new data). Made before the old controls go, it notes the control that had the focus, and
// holds the focus on `zona` meanwhile, so that hiding the old control sends it nowhere and scrolls
// nothing. When it ends, the focus goes to the same control made anew (the one of `zona` that
// says the same, the n-th of those when several do), or else to the control that now stands at
// its place in the page's reading order: with fewer controls in the row, the one after it, and
// when none follows on the page, the page's last. A button floating over the page never takes
// it. It does nothing when the focus was not in `zona`.
class FocoEnSuSitio {
public:
    explicit FocoEnSuSitio(QWidget *zona);
    ~FocoEnSuSitio();
    FocoEnSuSitio(const FocoEnSuSitio &) = delete;
    FocoEnSuSitio &operator=(const FocoEnSuSitio &) = delete;

private:
    QPointer<QWidget> _zona;
    QPointer<QWidget> _pagina; // the page that holds it, or its window
    qsizetype _lugar = -1;     // in the page's reading order
    QString _nombre;
    qsizetype _vez = 0; // how many controls of `zona` before it say the same
};

} // namespace tavia::accesible
