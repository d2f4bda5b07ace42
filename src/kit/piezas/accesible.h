#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QAbstractItemView;

namespace tavia::accesible {

// Tells assistive technology what our painted pieces are: tap targets are buttons that can be
// pressed, skeletons are not there at all; and brings a control into view as the keyboard is put
// on it, however it was put there (a control made anew for a row, a link that replaced another).
// Installed once, on first use.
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
// reading order (a choice), brought into view. A control just made in a shown zone counts: it takes
// the keyboard as it shows. False when `zona` offers neither.
bool darElTeclado(QWidget *zona);

// Where the keyboard goes as a page or a sheet appears: to its first field that shows within the
// part of `zona` on screen (a page is never scrolled away from its top to reach a field further
// down), or else to its first control in reading order; the controls of `primero`, a part of
// `zona`, come before the rest (a sheet's content before its close button). While `zona` fills in
// (a page that loads its record), and until the user presses a key or the pointer or the focus
// goes elsewhere, a field that comes to show there takes the keyboard from the control first given
// it, and a zone that offered nothing yet gives it to its first control as one shows.
void recibirElTeclado(QWidget *zona, QWidget *primero = nullptr);

// Gives the keyboard back to `control` as what it opened (a page, a sheet) goes, brought into view:
// with its ring when `conAnillo` (the keyboard was at work in what went), else showing as it did.
void devolverElTeclado(QWidget *control, bool conAnillo);

// Whether the keyboard is at work where the focus is: no tap target there lost its ring to a press
// of the pointer.
bool tecladoEnUso();

// The control that opens what appears now (a page, a sheet) and gets the keyboard back as it goes:
// the tap target the pointer has just pressed, while no key and no other press came after it, or
// else the control with the focus. A press leaves the focus where it was, so the focus alone would
// send the keyboard back to a control the user did not use to get there.
QWidget *quienAbre();
// What a tap target tells as the pointer presses it (see quienAbre).
void tocadoPorElPuntero(QWidget *control);

// Where the keyboard goes from `control` when its own action moves it on (a new conversation hands
// it to the question field) or takes the control away with what it changed (a card that goes with
// the silence it lifts): to the control of the same page whose object name is `objeto`, for one
// the redraw makes anew, or to `destino` itself, for one that stays. Set on a zone, it holds for
// every control in it that names none (a form's buttons and fields, which go with the form, hand
// it to the control that opened it).
void pasaA(QWidget *control, const QString &objeto);
void pasaA(QWidget *control, QWidget *destino);

// The control pasaA named: by its object name, or itself.
struct Relevo {
    QString objeto;
    QPointer<QWidget> control;

    bool vacio() const { return objeto.isEmpty() && !control; }
    bool es(const QWidget *w) const {
        return w && ((control && w == control) || (!objeto.isEmpty() && w->objectName() == objeto));
    }
};
// What pasaA named for `control` or the nearest zone above it; empty when none did.
Relevo aDondePasa(const QWidget *control);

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

// Brings `control` into view once the layouts waiting to run have run, if it still has the
// keyboard then: a control that keeps it while what was added above it pushes it down.
void aLaVistaLuego(QWidget *control);

// Hands the keyboard to row `fila` of `lista` (the first of the rows a page just brought), brought
// into view once the list has taken its new height in the page.
void darLaFila(QAbstractItemView *lista, int fila);

// Scrolls `caja` (in `w`'s coordinates) into view in every scroll area over `w`, the innermost
// first, as Qt's own Tab does for the control it reaches, clear of any pinned strip over the top of
// the area (esFranjaFija) and of any button floating over its bottom (flotaSobreLaPagina). Areas shorter than
// `caja` are left as they are: a control taller than its area shows its own focused part.
void aLaVista(QWidget *w, const QRect &caja);

// Keeps the keyboard where the user is while the controls of `zona` are made anew (a row redrawn
// for new data). Made before the old controls go, it notes the control that had the focus, and
// holds the focus on `zona` meanwhile, so that hiding the old control sends it nowhere and scrolls
// nothing. When it ends, the focus goes to the first control of the part given by irAlPrimeroDe,
// or else to the control given by irA, or else to the same control made anew: the one of `zona`
// with the same object name, or, for a control without one, that says the same (the n-th of those
// when several do), so a control whose label changes with its state keeps it by its object name;
// or else to the control the old one named with pasaA; or else, for a control that named nothing,
// to the control that now stands at its place: with `enLaZona`, its place among the controls of
// `zona` (the last of them when fewer are left); otherwise its place in the page's reading order
// (with fewer controls in the row, the one after it, and when none follows on the page, the page's
// last). A button floating over the page never takes it. A control made just now takes it as it
// shows, brought into view once laid out; a redraw of `zona` before then aims at the same control
// made anew again. Wherever it goes, it shows its ring and is brought into view. It does nothing
// when the focus was not in `zona`.
class FocoEnSuSitio {
public:
    explicit FocoEnSuSitio(QWidget *zona, bool enLaZona = false);
    ~FocoEnSuSitio();
    FocoEnSuSitio(const FocoEnSuSitio &) = delete;
    FocoEnSuSitio &operator=(const FocoEnSuSitio &) = delete;

    // Where the focus goes when this ends, if it was in `zona`: `control`, one of `zona` made anew
    // (the chip of the filter just chosen).
    void irA(QWidget *control) { _irA = control; }
    // Where the focus goes when this ends, if it was in `zona` and `parte` (rows just added) has a
    // control once laid out: the first of them.
    void irAlPrimeroDe(QWidget *parte) { _primeroDe = parte; }

private:
    QPointer<QWidget> _zona;
    QPointer<QWidget> _pagina; // the page that holds it, or its window
    QPointer<QWidget> _irA;
    QPointer<QWidget> _primeroDe;
    Relevo _pasaA;
    qsizetype _lugar = -1;         // in the page's reading order
    qsizetype _lugarEnLaZona = -1; // among the controls of `zona`
    bool _enLaZona = false;
    QString _nombre;
    qsizetype _vez = 0; // how many controls of `zona` before it say the same
};

} // namespace tavia::accesible
