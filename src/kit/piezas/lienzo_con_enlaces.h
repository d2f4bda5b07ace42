#pragma once

#include "piezas/enlaces_al_puntero.h"
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace tavia {

class AnilloDeFoco;

// A widget that paints rich text documents of its own and lets their links be followed by mouse
// and by keyboard: Tab and Shift+Tab walk the links in reading order before leaving the widget,
// Enter or Space follows the one with the focus ring (a text link's ring, round its words), and
// the pointer turns into a hand over them. A link is a run whose format is an anchor; its href is the owner's
// own token, never an address.
class LienzoConEnlaces : public EnlacesAlPuntero {
    Q_OBJECT
public:
    explicit LienzoConEnlaces(QWidget *padre = nullptr);
    ~LienzoConEnlaces() override;

    // The links in reading order: their shown texts and their tokens.
    QStringList enlaces() const;
    QStringList anclas() const;
    // Follows link i as a tap would.
    void pulsarEnlace(int i) override;
    // The link with the keyboard focus, -1 when none.
    int enlaceConFoco() const { return _foco; }
    // Where link i is drawn: the box of its lines, in this widget's coordinates.
    QRectF cajaDelEnlace(int i) const;

Q_SIGNALS:
    void enlacePulsado(const QString &ancla);
    // The keyboard moved to a link drawn in `caja` (so that a scrolling parent can show it).
    void focoEnEnlace(const QRectF &caja);

protected:
    struct Puesto {
        const QTextDocument *doc = nullptr;
        QPointF origen;
    };
    // The documents painted now, in reading order, with their top-left corners as last laid out.
    virtual QList<Puesto> documentos() const = 0;
    // Lays the documents out at the current width when they are not; called before positions are
    // read (finding a link under the pointer or the box of the focused one).
    virtual void maquetar() const {}
    // To be called whenever the documents were rebuilt (their links may have changed).
    void enlacesCambiaron();

    int enlaceEn(const QPointF &p) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool siguiente) override;

private:
    struct Enlace {
        int doc = 0;
        int inicio = 0;
        int fin = 0;
        QString ancla;
        QString texto;
    };
    void _enfocar(int i);
    void _ponerElAnillo();

    QList<Enlace> _enlaces;
    int _foco = -1;
    QPointer<AnilloDeFoco> _anillo;
};

} // namespace tavia
