/*
 * Turns a flat list of categories into a searchable two-level tree and offers it in a sheet that
 * resolves to the chosen value. The free functions hold the rules for naming, filtering and
 * folding; the widget keeps the filter text and the folds set by hand. A change to either goes
 * through _construir, which works out the branches again and replaces the rows, so no row is
 * updated in place. A press on a label hands its value to the callback, which closes the sheet,
 * while a press on the leading column folds or unfolds the branch.
 */
#include "piezas/arbol_de_categorias.h"

#include "piezas/chips.h"
#include "piezas/formato.h"
#include "piezas/hoja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/colores.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

using compendio::Categoria;

QString nombreDeCategoria(const QList<Categoria> &categorias, const QString &valor) {
    const auto it = std::find_if(categorias.cbegin(), categorias.cend(),
                                 [&valor](const Categoria &c) { return c.valor == valor; });
    if (it == categorias.cend())
        return valor;
    // With a root "Laboral" and its child "Despido", the child's value gives "Laboral — Despido";
    // if the mother is not in the list, the result is just "Despido".
    if (it->madre) {
        const auto madre = std::find_if(categorias.cbegin(), categorias.cend(),
                                        [&it](const Categoria &c) { return c.valor == *it->madre; });
        if (madre != categorias.cend())
            return madre->etiqueta + u" — "_s + it->etiqueta;
    }
    return it->etiqueta;
}

// Walks the list once for the roots and once more per root for its children, so a category whose
// mother is not a listed root appears nowhere.
QList<Rama> ramasDeCategorias(const QList<Categoria> &categorias, const QString &filtro) {
    const QString buscado = formato::sinTildes(filtro.trimmed());
    const auto plano = [](const Categoria &c) { return formato::sinTildes(c.etiqueta); };
    const auto porEtiqueta = [&plano](const Categoria &a, const Categoria &b) { return plano(a) < plano(b); };
    QList<Rama> ramas;
    for (const Categoria &raiz : categorias) {
        if (raiz.madre)
            continue;
        QList<Categoria> hijas;
        // A root's empty madre never equals a value, so roots cannot slip in as children.
        for (const Categoria &c : categorias)
            if (c.madre == raiz.valor && c.cuantas > 0)
                hijas.append(c);
        // A root with 0 cases stays if a child has some, since it is the way to reach that child.
        if (raiz.cuantas <= 0 && hijas.isEmpty())
            continue;
        std::stable_sort(hijas.begin(), hijas.end(), porEtiqueta);
        // A root whose own label matches keeps its whole set of children. Otherwise it stays for
        // the children that match: with "desp", a root "Laboral" holding "Despido" and "Salarios"
        // is listed with "Despido" alone.
        if (!buscado.isEmpty() && !plano(raiz).contains(buscado)) {
            hijas.removeIf([&](const Categoria &c) { return !plano(c).contains(buscado); });
            if (hijas.isEmpty())
                continue;
        }
        ramas.append({raiz, hijas});
    }
    std::stable_sort(ramas.begin(), ramas.end(),
                     [&porEtiqueta](const Rama &a, const Rama &b) { return porEtiqueta(a.madre, b.madre); });
    return ramas;
}

bool ramaAbierta(const Rama &rama, const QString &filtro, const QString &elegida,
                 const QHash<QString, bool> &puestas) {
    // A fold set by hand wins over the filter and the chosen value, so a branch opened by a filter
    // can still be folded.
    if (const auto it = puestas.constFind(rama.madre.valor); it != puestas.cend())
        return *it;
    return !filtro.trimmed().isEmpty() || rama.madre.valor == elegida;
}

namespace {

// The chevron of a root: right when folded, down when open.
class Flecha : public QWidget {
public:
    Flecha(bool abierta, QWidget *padre) : QWidget(padre), _abierta(abierta) {
        setFixedSize(10, 10);
        // Lets the press through to the folding target that holds the chevron.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the origin at the centre of the 10 by 10 box, the quarter turn moves the tip from
        // (2, 0) to (0, 2), from right to down, without shifting the drawing.
        p.translate(5, 5);
        if (_abierta)
            p.rotate(90);
        QPainterPath camino;
        camino.moveTo(-1.5, -3.5);
        camino.lineTo(2, 0);
        camino.lineTo(-1.5, 3.5);
        p.setPen(QPen(Colores::de().apagado, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(camino);
    }

private:
    bool _abierta{};
};

// A column with the standard border down its left side: the children of an open root.
class ColumnaDeHijas : public QWidget {
public:
    explicit ColumnaDeHijas(QWidget *padre = nullptr) : QWidget(padre) { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, 1, height()), Colores::de().borde);
    }
};

// A scroll area as tall as its content, within the sheet's limit.
class ListaDesplazable : public QScrollArea {
public:
    explicit ListaDesplazable(QWidget *hijo) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeps Tab from stopping on the scroll area itself, between the filter and the rows.
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        setWidget(hijo);
        // Must come after setWidget, which turns the background fill of its widget on.
        hijo->setAutoFillBackground(false);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        QWidget *h = widget();
        if (!h)
            return 0;
        return h->hasHeightForWidth() ? h->heightForWidth(w) : h->sizeHint().height();
    }
    // Replaces QScrollArea's own hint, which is capped by the font size and would keep a long list
    // short.
    QSize sizeHint() const override {
        QWidget *h = widget();
        return h ? h->sizeHint() : QSize();
    }
};

} // namespace

ArbolDeCategorias::ArbolDeCategorias(QList<Categoria> categorias, QString elegida,
                                     std::function<void(const QString &)> alElegir, QWidget *padre)
    : QWidget(padre), _categorias(std::move(categorias)), _elegida(std::move(elegida)),
      _alElegir(std::move(alElegir)) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _filtro = new CajaDeFiltrar(u"Filtrar categoría…"_s, [this](const QString &t) { filtrar(t); });
    columna->addWidget(_filtro);
    columna->addSpacing(8);
    _lista = new QWidget;
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    _desplazable = new ListaDesplazable(_lista);
    columna->addWidget(_desplazable, 1);
    // Runs last, since it needs the row layout, the list and the scroll area to exist.
    _construir();
}

// Folds set by hand are forgotten with each new text, so that a branch folded earlier does not
// hide what the new filter finds.
void ArbolDeCategorias::filtrar(const QString &texto) {
    _texto = texto;
    _puestas.clear();
    _construir();
}

// Answers for the branches now listed; a root left out by the filter counts as folded.
bool ArbolDeCategorias::abierta(const QString &valorDeLaMadre) const {
    for (const Rama &r : _ramas)
        if (r.madre.valor == valorDeLaMadre)
            return ramaAbierta(r, _texto, _elegida, _puestas);
    return false;
}

void ArbolDeCategorias::alternar(const QString &valorDeLaMadre) {
    // Flips the state as shown, not the stored one: a root opened by the filter has no entry yet,
    // shows as open, and so gets false and folds at the first press.
    _puestas[valorDeLaMadre] = !abierta(valorDeLaMadre);
    _construir();
    // The keyboard stays on the target it used.
    for (auto *p : _lista->findChildren<Pulsable *>())
        if (p->isVisibleTo(_lista) && p->property("madre").toString() == valorDeLaMadre) {
            // The replaced targets are still children of the list until their deferred deletion
            // and carry the same property. Their rows are hidden, so the visibility test passes
            // over them and the focus lands on the new one.
            p->setFocus(Qt::TabFocusReason);
            break;
        }
}

void ArbolDeCategorias::_construir() {
    // takeAt gives up the item but not its widget, so each is disposed of separately. The closing
    // stretch has no widget and just loses its item.
    while (QLayoutItem *item = _filas->takeAt(0)) {
        // Hidden at once (a target may be the one running this), deleted afterwards.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _ramas = ramasDeCategorias(_categorias, _texto);
    // Builds the pressable label of a root or a child, with its round mark filled in from
    // _elegida, which stays as the constructor received it.
    const auto eleccion = [this](const Categoria &c, bool raiz) {
        auto *caja = new QWidget;
        auto *fila = new QHBoxLayout(caja);
        fila->setContentsMargins(0, 11, 0, 11);
        fila->setSpacing(12);
        fila->addWidget(new Redondita(c.valor == _elegida), 0, Qt::AlignTop);
        const Estilo estilo = raiz ? Letra::manrope(14, {.color = &Colores::tinta, .peso = 600})
                                   : Letra::manrope(13.5, {.alto = 1.35, .color = &Colores::tintaMedia});
        fila->addWidget(new Texto(c.etiqueta, estilo), 1);
        // Copied because `c` points into _ramas, which the next rebuild replaces while the old
        // target may still be alive.
        const QString valor = c.valor;
        auto *p = new Pulsable(
            caja,
            [this, valor] {
                if (_alElegir)
                    _alElegir(valor);
            },
            c.etiqueta, 44);
        return p;
    };
    for (const Rama &r : _ramas) {
        const bool abiertaAhora = ramaAbierta(r, _texto, _elegida, _puestas);
        auto *fila = new QWidget;
        auto *capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        // Made for childless roots too: the empty 26 px column keeps their labels in line with the
        // others.
        auto *flecha = new QWidget;
        flecha->setFixedWidth(26);
        if (!r.hijas.isEmpty()) {
            auto *dentro = new QHBoxLayout(flecha);
            dentro->setContentsMargins(0, 0, 0, 0);
            dentro->addWidget(new Flecha(abiertaAhora, flecha), 0, Qt::AlignCenter);
        }
        const QString madre = r.madre.valor;
        auto *plegar = new Pulsable(
            flecha, r.hijas.isEmpty() ? std::function<void()>() : [this, madre] { alternar(madre); },
            (abiertaAhora ? u"Plegar "_s : u"Desplegar "_s) + r.madre.etiqueta, 44);
        // Lets alternar find this target again after the rebuild, when the pressed one has been
        // replaced.
        plegar->setProperty("madre", madre);
        plegar->setFixedWidth(26);
        // Without children there is nothing to fold, so Tab goes straight to the label.
        if (r.hijas.isEmpty())
            plegar->setFocusPolicy(Qt::NoFocus);
        capa->addWidget(plegar);
        capa->addWidget(eleccion(r.madre, true), 1);
        _filas->addWidget(fila);
        // Shown now, so that the height reported below already counts it.
        fila->show();
        if (abiertaAhora && !r.hijas.isEmpty()) {
            auto *envoltura = new QWidget;
            auto *sangria = new QHBoxLayout(envoltura);
            // Half of the 26 px folding column, so the border line runs down from the middle of
            // the chevron.
            sangria->setContentsMargins(13, 0, 0, 0);
            auto *hijas = new ColumnaDeHijas;
            auto *columna = new QVBoxLayout(hijas);
            columna->setContentsMargins(9, 0, 0, 0); // 1 px of border, then 8
            columna->setSpacing(0);
            for (const Categoria &h : r.hijas)
                columna->addWidget(eleccion(h, false));
            sangria->addWidget(hijas);
            _filas->addWidget(envoltura);
            envoltura->show();
        }
    }
    // Takes the spare height, so that a short list stays at the top instead of spreading out. It
    // is added anew because the clearing loop removes it.
    _filas->addStretch(1);
    // The sheet grows with an unfolded branch, up to its limit.
    _lista->updateGeometry();
    // Goes from the inside out, list, scroll area, then tree, because the new height of the
    // content has to reach the layouts around each of them.
    _desplazable->updateGeometry();
    updateGeometry();
}

QFuture<std::optional<QString>> elegirCategoria(QWidget *contexto, const QList<Categoria> &categorias) {
    return mostrarHoja<QString>(
        contexto,
        [categorias](Hoja &hoja) -> QWidget * {
            // The choice runs later, from a press, so the sheet is held by a guarded pointer and a
            // press after it has gone does nothing.
            QPointer<Hoja> h(&hoja);
            return new ArbolDeCategorias(categorias, QString(), [h](const QString &valor) {
                if (h)
                    h->cerrar(QVariant(valor));
            });
        },
        u"Categoría"_s);
}

} // namespace tavia
