#include "piezas/lienzo_con_enlaces.h"

#include "piezas/accesible.h"
#include "piezas/pulsable.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace tavia {

LienzoConEnlaces::LienzoConEnlaces(QWidget *padre) : EnlacesAlPuntero(padre) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

LienzoConEnlaces::~LienzoConEnlaces() {
    // A ring drawn over a parent is not this widget's to delete with it.
    if (_anillo && _anillo->parent() != this)
        delete _anillo;
}

void LienzoConEnlaces::enlacesCambiaron() {
    const QString antes = _foco >= 0 && _foco < _enlaces.size() ? _enlaces[_foco].ancla : QString();
    _enlaces.clear();
    const QList<Puesto> docs = documentos();
    for (int d = 0; d < docs.size(); ++d) {
        const QTextDocument *doc = docs[d].doc;
        if (!doc)
            continue;
        bool abierto = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat formato = f.charFormat();
                if (!formato.isAnchor() || formato.anchorHref().isEmpty()) {
                    abierto = false;
                    continue;
                }
                const QString ancla = formato.anchorHref();
                // A run cut by a line break inside one link stays one link.
                if (abierto && _enlaces.last().ancla == ancla && f.position() <= _enlaces.last().fin + 1) {
                    Enlace &e = _enlaces.last();
                    e.texto += (f.position() > e.fin ? u" "_s : QString()) + f.text();
                    e.fin = f.position() + f.length();
                } else {
                    _enlaces.append({d, f.position(), f.position() + f.length(), ancla, f.text()});
                }
                abierto = true;
            }
        }
    }
    _foco = -1;
    if (!antes.isEmpty())
        for (int i = 0; i < _enlaces.size(); ++i)
            if (_enlaces[i].ancla == antes)
                _foco = i;
    setFocusPolicy(_enlaces.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (_enlaces.isEmpty() && hasFocus())
        focusNextPrevChild(true);
    if (_foco < 0 && hasFocus() && !_enlaces.isEmpty())
        _foco = 0;
    // The focus ring may have moved.
    _ponerElAnillo();
}

QStringList LienzoConEnlaces::enlaces() const {
    QStringList r;
    for (const Enlace &e : _enlaces)
        r.append(e.texto);
    return r;
}

QStringList LienzoConEnlaces::anclas() const {
    QStringList r;
    for (const Enlace &e : _enlaces)
        r.append(e.ancla);
    return r;
}

void LienzoConEnlaces::pulsarEnlace(int i) {
    if (i < 0 || i >= _enlaces.size())
        return;
    const QString ancla = _enlaces[i].ancla; // the handler may rebuild or delete this widget
    Q_EMIT enlacePulsado(ancla);
}

QRectF LienzoConEnlaces::cajaDelEnlace(int i) const {
    if (i < 0 || i >= _enlaces.size())
        return {};
    maquetar();
    const QList<Puesto> docs = documentos();
    const Enlace &e = _enlaces[i];
    if (e.doc >= docs.size() || !docs[e.doc].doc)
        return {};
    const QTextDocument *doc = docs[e.doc].doc;
    QRectF caja;
    for (QTextBlock b = doc->findBlock(e.inicio); b.isValid() && b.position() < e.fin; b = b.next()) {
        const QTextLayout *capa = b.layout();
        if (!capa)
            continue;
        const QPointF arriba = doc->documentLayout()->blockBoundingRect(b).topLeft() + docs[e.doc].origen;
        for (int l = 0; l < capa->lineCount(); ++l) {
            const QTextLine linea = capa->lineAt(l);
            const int desde = qMax(e.inicio - b.position(), linea.textStart());
            const int hasta = qMin(e.fin - b.position(), linea.textStart() + linea.textLength());
            if (desde >= hasta)
                continue;
            const qreal x0 = linea.cursorToX(desde);
            const qreal x1 = linea.cursorToX(hasta);
            caja |= QRectF(arriba.x() + qMin(x0, x1), arriba.y() + linea.y(), qAbs(x1 - x0), linea.height());
        }
    }
    return caja;
}

int LienzoConEnlaces::enlaceEn(const QPointF &p) const {
    maquetar();
    const QList<Puesto> docs = documentos();
    for (int d = 0; d < docs.size(); ++d) {
        const QTextDocument *doc = docs[d].doc;
        if (!doc)
            continue;
        const QPointF dentro = p - docs[d].origen;
        if (!QRectF(QPointF(0, 0), doc->size()).contains(dentro))
            continue;
        const QString ancla = doc->documentLayout()->anchorAt(dentro);
        if (ancla.isEmpty())
            return -1;
        for (int i = 0; i < _enlaces.size(); ++i)
            if (_enlaces[i].doc == d && _enlaces[i].ancla == ancla)
                return i;
        return -1;
    }
    return -1;
}

void LienzoConEnlaces::keyPressEvent(QKeyEvent *e) {
    const bool seguir = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (seguir && _foco >= 0 && e->modifiers() == Qt::NoModifier) {
        pulsarEnlace(_foco);
        return;
    }
    QWidget::keyPressEvent(e);
}

void LienzoConEnlaces::_enfocar(int i) {
    _foco = i;
    if (i >= 0 && i < _enlaces.size()) {
        setAccessibleName(_enlaces[i].texto);
        Q_EMIT focoEnEnlace(cajaDelEnlace(i));
        // The link the keyboard is on comes into view, not only the text that holds it.
        accesible::aLaVista(this, cajaDelEnlace(i).toAlignedRect());
    }
    _ponerElAnillo();
}

void LienzoConEnlaces::_ponerElAnillo() {
    const bool ver = hasFocus() && _foco >= 0 && _foco < _enlaces.size();
    if (!ver) {
        if (_anillo)
            _anillo->hide();
        return;
    }
    if (!_anillo)
        _anillo = new AnilloDeFoco(this, [this] {
            return AnilloDeFoco::Forma{anilloDeTexto(cajaDelEnlace(_foco)), kRadioDelAnilloDeTexto,
                                       std::nullopt};
        });
    else
        _anillo->colocar();
    _anillo->show();
}

void LienzoConEnlaces::focusInEvent(QFocusEvent *e) {
    if (!_enlaces.isEmpty()) {
        if (e->reason() == Qt::BacktabFocusReason)
            _enfocar(int(_enlaces.size()) - 1);
        else if (e->reason() == Qt::TabFocusReason || _foco < 0)
            _enfocar(0);
        else
            _enfocar(_foco);
    }
    QWidget::focusInEvent(e);
}

void LienzoConEnlaces::focusOutEvent(QFocusEvent *e) {
    _ponerElAnillo();
    QWidget::focusOutEvent(e);
}

bool LienzoConEnlaces::focusNextPrevChild(bool siguiente) {
    if (hasFocus() && _foco >= 0) {
        const int otro = _foco + (siguiente ? 1 : -1);
        if (otro >= 0 && otro < _enlaces.size()) {
            _enfocar(otro);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(siguiente);
}

} // namespace tavia
