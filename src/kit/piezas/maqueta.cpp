#include "piezas/maqueta.h"

#include "marca/iconos.h"
#include "marca/marca.h"
#include "piezas/busqueda.h"
#include "piezas/sin_corte.h"
#include "piezas/trazos.h"
#include "tema/franjas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia {

qreal fluir(const QList<Elemento> &elementos, QPointF origen, qreal ancho, qreal hueco, qreal entreRenglones,
            QList<Pieza> &piezas) {
    qreal y = origen.y();
    int i = 0;
    while (i < elementos.size()) {
        int fin = i;
        qreal usado = 0, alto = 0;
        while (fin < elementos.size()) {
            const qreal w = elementos[fin].tamano.width();
            if (fin > i && usado + hueco + w > ancho)
                break;
            usado += (fin > i ? hueco : 0) + w;
            alto = std::max(alto, elementos[fin].tamano.height());
            ++fin;
        }
        qreal x = origen.x();
        for (int k = i; k < fin; ++k) {
            const QSizeF s = elementos[k].tamano;
            elementos[k].colocar(QPointF(x, y + (alto - s.height()) / 2), piezas);
            x += s.width() + hueco;
        }
        y += alto + (fin < elementos.size() ? entreRenglones : 0);
        i = fin;
    }
    return y - origen.y();
}

qreal alturaDeFlujo(const QList<Elemento> &elementos, qreal ancho, qreal hueco, qreal entreRenglones) {
    QList<Pieza> nada;
    QList<Elemento> sinColocar;
    for (const auto &e : elementos)
        sinColocar.append({e.tamano, [](QPointF, QList<Pieza> &) {}});
    return fluir(sinColocar, {}, ancho, hueco, entreRenglones, nada);
}

Elemento textoSuelto(const QString &texto, const Estilo &estilo, QColor Colores::*color, qreal anchoMaximo) {
    const qreal w = std::min(anchoMaximo, std::ceil(anchoDe(texto, estilo)));
    return {QSizeF(w, std::ceil(estilo.altoDeLinea())), [=](QPointF p, QList<Pieza> &ps) {
                Pieza x;
                x.clase = Pieza::Clase::texto;
                x.caja = QRectF(p, QSizeF(w, std::ceil(estilo.altoDeLinea())));
                x.texto = texto;
                x.estilo = estilo;
                x.color = color;
                ps.append(x);
            }};
}

Estilo estiloDeEtiqueta(qreal tamano) {
    return Letra::mono(tamano, {.em = 0.04, .peso = 700});
}

Elemento etiqueta(const QString &texto, QColor Colores::*color, qreal tamano, qreal anchoMaximo) {
    const Estilo e = estiloDeEtiqueta(tamano);
    const qreal w = std::min(anchoMaximo, std::ceil(anchoDe(texto, e)) + 16);
    const qreal h = std::ceil(e.altoDeLinea()) + 6;
    return {QSizeF(w, h), [=](QPointF p, QList<Pieza> &ps) {
                Pieza x;
                x.clase = Pieza::Clase::etiqueta;
                x.caja = QRectF(p, QSizeF(w, h));
                x.texto = texto;
                x.estilo = e;
                x.color = color;
                ps.append(x);
            }};
}

Elemento burbuja(const AspectoDeBurbuja &a) {
    const Estilo e = a.estilo();
    const QSizeF s(std::ceil(anchoDe(a.texto, e) + 2 * a.rellenoHorizontal),
                   std::ceil(e.altoDeLinea() + 2 * a.rellenoVertical));
    return {s, [=](QPointF p, QList<Pieza> &ps) {
                Pieza x;
                x.clase = Pieza::Clase::burbuja;
                x.caja = QRectF(p, s);
                x.aspecto = a;
                ps.append(x);
            }};
}

Elemento grupo(const QList<Elemento> &hijos, qreal hueco, qreal entreRenglones, qreal anchoMaximo) {
    qreal natural = 0;
    for (int i = 0; i < hijos.size(); ++i)
        natural += (i ? hueco : 0) + hijos[i].tamano.width();
    const qreal w = std::min(natural, anchoMaximo);
    const qreal h = alturaDeFlujo(hijos, w, hueco, entreRenglones);
    return {QSizeF(w, h),
            [=](QPointF p, QList<Pieza> &ps) { fluir(hijos, p, w, hueco, entreRenglones, ps); }};
}

std::shared_ptr<QTextLayout> parrafo(const QString &texto, const Estilo &estilo,
                                     const QList<QTextLayout::FormatRange> &formatos, qreal ancho,
                                     qreal &alto) {
    QList<qsizetype> cortes;
    auto layout = std::make_shared<QTextLayout>(conCortes(texto, nullptr, &cortes), estilo.fuente);
    layout->setFormats(trasLosCortes(formatos, cortes));
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(o);
    layout->beginLayout();
    qreal y = 0;
    const qreal linea = estilo.altoDeLinea();
    for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
        l.setLineWidth(ancho);
        l.setPosition(QPointF(0, y + (linea - l.height()) / 2));
        y += linea;
    }
    layout->endLayout();
    alto = y;
    return layout;
}
Pieza piezaPropia(const QRectF &caja,
                  std::function<void(QPainter &, const QRectF &, const Colores &)> dibujo) {
    Pieza x;
    x.clase = Pieza::Clase::propia;
    x.caja = caja;
    x.dibujo = std::move(dibujo);
    return x;
}

Elemento propia(QSizeF tamano, std::function<void(QPainter &, const QRectF &, const Colores &)> dibujo) {
    return {tamano, [=](QPointF p, QList<Pieza> &ps) { ps.append(piezaPropia(QRectF(p, tamano), dibujo)); }};
}

namespace {

// The same few texts come back row after row (a link, a mark, a note the service writes on many
// cases): what was laid out at one width is kept, a paragraph being the same wherever it is drawn.
struct ParrafoGuardado {
    std::shared_ptr<QTextLayout> layout;
    qreal alto = 0;
    bool cortado = false;
    QString ultima;
    int lineas = 0;
};

QHash<QString, ParrafoGuardado> &parrafosGuardados() {
    // Never destroyed: a row may be laid out after the program's statics go.
    static auto *p = new QHash<QString, ParrafoGuardado>;
    return *p;
}

ParrafoGuardado maquetarParrafo(const QString &texto, const Estilo &estilo, qreal ancho, int maximo) {
    QString t = texto;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\n', QChar::LineSeparator);
    t = conCortes(t);
    auto layout = std::make_shared<QTextLayout>(t, estilo.fuente);
    // The glyphs shaped to lay it out are kept for its paint: without them every paint of a kept
    // paragraph shapes its text again.
    layout->setCacheEnabled(true);
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(o);
    const qreal alto = estilo.altoDeLinea();
    const qreal base = estilo.lineaBase();
    ParrafoGuardado r;
    int n = 0;
    layout->beginLayout();
    for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
        if (maximo > 0 && n == maximo) {
            r.cortado = true;
            break;
        }
        l.setLineWidth(ancho);
        l.setPosition(QPointF(0, n * alto + base - l.ascent()));
        ++n;
    }
    layout->endLayout();
    r.alto = n * alto;
    r.layout = layout;
    if (r.cortado && n > 0) {
        // The last line shown keeps what fits of the rest of the text before its ellipsis.
        const QTextLine ultima = layout->lineAt(n - 1);
        QString resto = t.mid(ultima.textStart());
        if (const qsizetype salto = resto.indexOf(QChar::LineSeparator); salto >= 0)
            resto.truncate(salto);
        resto = resto.trimmed() + u"…"_s;
        r.ultima = QFontMetricsF(estilo.fuente).elidedText(resto, Qt::ElideRight, ancho);
        r.lineas = n;
    }
    return r;
}

} // namespace

void olvidarLosParrafos() {
    parrafosGuardados().clear();
}

ParrafoCortado parrafoComoTexto(const QString &texto, const Estilo &estilo, qreal ancho, int maximo,
                                QPointF origen) {
    ancho = std::max<qreal>(ancho, 1);
    // What lays a text out: its font (the family, size, weight and spacing it was made from), its
    // line height, the width and the cut.
    const QString clave = estilo.fuente.family() + u'|' + QString::number(estilo.tamano) + u'|' +
                          QString::number(estilo.peso) + u'|' + QString::number(estilo.em) + u'|' +
                          QString::number(estilo.alto.value_or(0)) + u'|' + QString::number(ancho) + u'|' +
                          QString::number(maximo) + u'|' + texto;
    QHash<QString, ParrafoGuardado> &guardados = parrafosGuardados();
    auto it = guardados.constFind(clave);
    if (it == guardados.cend()) {
        if (guardados.size() > 600)
            guardados.clear();
        it = guardados.insert(clave, maquetarParrafo(texto, estilo, ancho, maximo));
    }
    ParrafoCortado r;
    r.alto = it->alto;
    r.cortado = it->cortado;
    r.pieza.clase = Pieza::Clase::parrafo;
    r.pieza.caja = QRectF(origen, QSizeF(ancho, r.alto));
    r.pieza.estilo = estilo;
    r.pieza.layout = it->layout;
    r.pieza.texto = it->ultima;
    r.pieza.lineas = it->lineas;
    return r;
}

void pintarTexto(QPainter &p, const QRectF &caja, const QString &texto, const Estilo &e,
                 const QColor &color) {
    p.setFont(e.fuente);
    p.setPen(color);
    const QString visible = QFontMetricsF(e.fuente).elidedText(texto, Qt::ElideRight, caja.width() + 0.5);
    p.drawText(QPointF(caja.left(), caja.top() + e.lineaBase()), visible);
}

void pintarPiezas(QPainter &p, const QList<Pieza> &piezas, const Colores &c) {
    for (const Pieza &x : piezas) {
        switch (x.clase) {
        case Pieza::Clase::texto:
            pintarTexto(p, x.caja, x.texto, x.estilo, c.*x.color);
            break;
        case Pieza::Clase::parrafo:
            p.setPen(x.estilo.colorEn(c, c.*x.color));
            if (x.lineas > 0) {
                p.setFont(x.estilo.fuente);
                for (int i = 0; i + 1 < x.lineas; ++i)
                    x.layout->lineAt(i).draw(&p, x.caja.topLeft());
                const QTextLine ultima = x.layout->lineAt(x.lineas - 1);
                p.drawText(x.caja.topLeft() + QPointF(0, ultima.y() + ultima.ascent()), x.texto);
            } else {
                x.layout->draw(&p, x.caja.topLeft());
            }
            break;
        case Pieza::Clase::etiqueta: {
            p.setPen(Qt::NoPen);
            p.setBrush(c.acentoTenue);
            p.drawRoundedRect(x.caja, 5, 5);
            pintarTexto(p, x.caja.adjusted(8, 3, -8, -3), x.texto, x.estilo, c.*x.color);
            break;
        }
        case Pieza::Clase::burbuja:
            pintarBurbuja(p, x.caja, x.aspecto, c);
            break;
        case Pieza::Clase::divisor:
            p.fillRect(x.caja, c.bordeSuave);
            break;
        case Pieza::Clase::anillo: {
            p.setPen(Qt::NoPen);
            p.setBrush(c.acentoTenue);
            // The edge of a round shape is many spans a row.
            enFranjas(p, x.caja, 12, [&] { p.drawEllipse(x.caja); });
            p.setBrush(marca::magenta());
            p.drawPie(x.caja, 90 * 16, -int(std::lround(x.fraccion * 360 * 16)));
            const QRectF centro(x.caja.center() - QPointF(14.5, 14.5), QSizeF(29, 29));
            p.setBrush(c.superficie);
            p.drawEllipse(centro);
            const Estilo e = Letra::mono(10, {.peso = 700});
            p.setFont(e.fuente);
            p.setPen(c.magenta);
            p.drawText(centro, Qt::AlignCenter, x.texto);
            break;
        }
        case Pieza::Clase::estrella: {
            const bool llena = x.favorita.value_or(false);
            p.save();
            if (!x.favorita)
                p.setOpacity(0.5);
            trazos::pintar(p, x.caja, iconoSvg(llena ? u"estrella_llena" : u"estrella"),
                           llena ? c.oro : c.apagado);
            p.restore();
            break;
        }
        case Pieza::Clase::franja: {
            QPainterPath forma;
            forma.addRoundedRect(x.caja, 7, 7);
            p.save();
            p.setClipPath(forma);
            enFranjas(p, x.caja, 24, [&] { p.fillRect(x.caja, c.acentoTenue); });
            p.fillRect(QRectF(x.caja.left(), x.caja.top(), 2, x.caja.height()), marca::magenta());
            p.restore();
            break;
        }
        case Pieza::Clase::categoria: {
            p.setPen(QPen(c.borde, 1));
            p.setBrush(c.acentoTenue);
            p.drawRoundedRect(x.caja.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            const qreal dentro = x.caja.height() > 22 ? 8 : 7;
            const QRectF t = x.caja.adjusted(dentro, 0, -dentro, 0);
            const qreal arriba = (x.caja.height() - x.estilo.altoDeLinea()) / 2;
            pintarTexto(p, QRectF(t.left(), t.top() + arriba, t.width(), x.estilo.altoDeLinea()), x.texto,
                        x.estilo, c.violeta);
            break;
        }
        case Pieza::Clase::borde:
            p.fillRect(x.caja, c.borde);
            break;
        case Pieza::Clase::propia:
            p.save();
            x.dibujo(p, x.caja, c);
            p.restore();
            break;
        }
    }
}

void pintarAnilloDeFoco(QPainter &p, const QStyleOptionViewItem &opcion, const QRectF &caja, qreal radio) {
    if (!(opcion.state & QStyle::State_HasFocus) || !opcion.widget || !opcion.widget->hasFocus())
        return;
    QRectF donde = caja;
    // On one of the row's own buttons, the ring goes round that button instead of the row.
    if (const auto *lista = qobject_cast<const FilasDeLista *>(opcion.widget); lista && lista->pieza() > 0) {
        const QList<BlancoDeFila> blancos = lista->blancos(lista->currentIndex().row());
        if (lista->pieza() < blancos.size()) {
            const BlancoDeFila &b = blancos[lista->pieza()];
            donde = b.anillo.isEmpty() ? QRectF(b.caja) : b.anillo;
            radio = b.radio;
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(marca::magenta(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(donde.adjusted(1, 1, -1, -1), radio, radio);
    p.restore();
}

} // namespace tavia
