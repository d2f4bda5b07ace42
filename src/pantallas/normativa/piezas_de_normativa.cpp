#include "piezas_de_normativa.h"

#include "marca/svg.h"
#include "piezas/abrir.h"
#include "piezas/caja.h"
#include "piezas/disposicion.h"
#include "piezas/recortado.h"
#include "piezas/texto.h"
#include "tema/tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

// ---- Wrapping row -----------------------------------------------------------------------------

FilaQueSalta::FilaQueSalta(QWidget *padre, int entre, int entreLineas, Qt::Alignment vertical)
    : QLayout(padre), _entre(entre), _entreLineas(entreLineas), _vertical(vertical) {
    setContentsMargins(0, 0, 0, 0);
}

FilaQueSalta::~FilaQueSalta() {
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

void FilaQueSalta::addItem(QLayoutItem *item) {
    _items.append(item);
}

int FilaQueSalta::count() const {
    return int(_items.size());
}

QLayoutItem *FilaQueSalta::itemAt(int i) const {
    return _items.value(i);
}

QLayoutItem *FilaQueSalta::takeAt(int i) {
    return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr;
}

int FilaQueSalta::heightForWidth(int w) const {
    return _disponer(QRect(0, 0, w, 0), false);
}

QSize FilaQueSalta::sizeHint() const {
    int ancho = 0;
    int alto = 0;
    for (QLayoutItem *i : _items) {
        if (i->isEmpty())
            continue;
        ancho += (ancho ? _entre : 0) + i->sizeHint().width();
        alto = std::max(alto, i->sizeHint().height());
    }
    return QSize(ancho, alto);
}

QSize FilaQueSalta::minimumSize() const {
    int alto = 0;
    for (QLayoutItem *i : _items)
        if (!i->isEmpty())
            alto = std::max(alto, i->minimumSize().height());
    return QSize(0, alto);
}

void FilaQueSalta::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    _disponer(r, true);
}

int FilaQueSalta::_disponer(const QRect &r, bool colocar) const {
    QList<QLayoutItem *> items;
    QList<QSize> tamanos;
    for (QLayoutItem *i : _items)
        if (!i->isEmpty()) {
            items.append(i);
            tamanos.append(i->sizeHint());
        }
    const auto altoPara = [&](qsizetype i, int ancho) {
        return items[i]->hasHeightForWidth() ? items[i]->heightForWidth(ancho) : tamanos[i].height();
    };
    const Saltos saltos = saltarEnLineas(tamanos, altoPara, r, _entre, _entreLineas, _vertical);
    if (colocar)
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setGeometry(saltos.cajas[i]);
    return saltos.alto;
}

Saltos saltarEnLineas(QList<QSize> tamanos, const std::function<int(qsizetype, int)> &altoPara,
                      const QRect &r, int entre, int entreLineas, Qt::Alignment vertical) {
    const int ancho = std::max(1, r.width());
    QList<QList<qsizetype>> lineas(1);
    int x = 0;
    for (qsizetype i = 0; i < tamanos.size(); ++i) {
        QSize &s = tamanos[i];
        if (s.width() > ancho) {
            s.setWidth(ancho);
            s.setHeight(altoPara(i, ancho));
        }
        if (x > 0 && x + entre + s.width() > ancho) {
            lineas.append(QList<qsizetype>{});
            x = 0;
        }
        x += (x ? entre : 0) + s.width();
        lineas.last().append(i);
    }
    Saltos saltos;
    saltos.cajas.resize(tamanos.size());
    int y = r.y();
    bool primera = true;
    for (const auto &linea : lineas) {
        if (linea.isEmpty())
            continue;
        if (!primera)
            y += entreLineas;
        primera = false;
        int alto = 0;
        for (const qsizetype i : linea)
            alto = std::max(alto, tamanos[i].height());
        int xi = r.x();
        for (const qsizetype i : linea) {
            const QSize s = tamanos[i];
            const int dy = vertical & Qt::AlignBottom ? alto - s.height()
                           : vertical & Qt::AlignTop  ? 0
                                                      : (alto - s.height()) / 2;
            saltos.cajas[i] = QRect(QPoint(xi, y + dy), s);
            xi += s.width() + entre;
        }
        y += alto;
    }
    saltos.alto = y - r.y();
    return saltos;
}

// ---- Validity pill ----------------------------------------------------------------------------

namespace {

struct MedidasDePastilla {
    qreal letra{}, lado{}, vertical{}, circulo{}, cruz{}, hueco{};
};

MedidasDePastilla medidas(bool grande) {
    return grande ? MedidasDePastilla{11, 11, 4, 6, 10, 5} : MedidasDePastilla{9.5, 9, 3, 5, 9, 4};
}

const QString kCruz =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
    u"stroke=\"var(--c)\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    u"<path d=\"M18 6 6 18M6 6l12 12\"/></svg>"_s;

} // namespace

PastillaDeVigencia::PastillaDeVigencia(const std::optional<NormativaEstado> &estado, bool grande,
                                       QWidget *padre)
    : QWidget(padre), _estado(estado), _grande(grande) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!vacia())
        setAccessibleName(texto());
    seguirAlTema(this);
}

QString PastillaDeVigencia::texto() const {
    return _estado ? _estado->vigenciaRotulo.value_or(QString()) : QString();
}

QSize tamanoDePastilla(const std::optional<NormativaEstado> &estado, bool grande) {
    if (!estado || !estado->vigencia)
        return QSize(0, 0);
    const auto m = medidas(grande);
    const Estilo e = Letra::manrope(m.letra, {.peso = 700});
    const qreal signo = estado->noRige() ? m.cruz : m.circulo;
    const QString texto = estado->vigenciaRotulo.value_or(QString());
    const qreal ancho = m.lado * 2 + signo + m.hueco + QFontMetricsF(e.fuente).horizontalAdvance(texto);
    const qreal alto = m.vertical * 2 + std::max(signo, e.altoDeLinea());
    return QSize(qCeil(ancho), qCeil(alto));
}

void pintarPastilla(QPainter &p, const QRect &rect, const NormativaEstado &estado, bool grande,
                    const Colores &c) {
    if (!estado.vigencia)
        return;
    const auto m = medidas(grande);
    const bool no = estado.noRige();
    const QColor color = no ? c.rojo : c.verde;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath forma;
    forma.addRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    if (no) {
        p.setPen(QPen(c.borde, 1));
        p.drawPath(forma);
    } else {
        p.fillPath(forma, c.acentoTenue);
    }
    const qreal signo = no ? m.cruz : m.circulo;
    const QRectF cajaDelSigno(rect.x() + m.lado, rect.y() + (rect.height() - signo) / 2, signo, signo);
    if (no) {
        Svg::pintar(p, cajaDelSigno, Svg::rellenar(kCruz, {{u"c"_s, color}}));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(cajaDelSigno);
    }
    const Estilo e = Letra::manrope(m.letra, {.peso = 700});
    p.setFont(e.fuente);
    p.setPen(color);
    p.drawText(QRectF(rect.x() + m.lado + signo + m.hueco, rect.y(), rect.width(), rect.height()),
               Qt::AlignVCenter | Qt::AlignLeft, estado.vigenciaRotulo.value_or(QString()));
    p.restore();
}

QSize PastillaDeVigencia::sizeHint() const {
    return tamanoDePastilla(_estado, _grande);
}

void PastillaDeVigencia::paintEvent(QPaintEvent *) {
    if (vacia())
        return;
    QPainter p(this);
    pintarPastilla(p, rect(), *_estado, _grande, Colores::de());
}

// ---- Disclaimer, paragraphs, sunken box, button -------------------------------------------------

Descargo::Descargo(const QString &texto, bool oro, QWidget *padre)
    : QWidget(padre),
      _texto(new Texto(texto, Letra::manrope(13.5, {.alto = 1.5, .color = &Colores::tintaMedia}))),
      _oro(oro) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(16 + 3, 13, 16, 13);
    capa->addWidget(_texto);
    seguirAlTema(this);
}

QString Descargo::texto() const {
    return _texto->texto();
}

void Descargo::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    const QRectF r = rect();
    // Square on the left, where the rule stands; rounded on the right.
    forma.moveTo(r.topLeft());
    forma.lineTo(r.right() - 10, r.top());
    forma.arcTo(QRectF(r.right() - 20, r.top(), 20, 20), 90, -90);
    forma.lineTo(r.right(), r.bottom() - 10);
    forma.arcTo(QRectF(r.right() - 20, r.bottom() - 20, 20, 20), 0, -90);
    forma.lineTo(r.bottomLeft());
    forma.closeSubpath();
    p.fillPath(forma, c.acentoTenue);
    p.fillRect(QRectF(0, 0, 3, height()), _oro ? c.oro : c.rojo);
}

QStringList Parrafos::partir(const QString &texto) {
    QStringList r;
    for (const QString &linea : texto.split(u'\n')) {
        const QString t = linea.trimmed();
        if (!t.isEmpty())
            r.append(t);
    }
    return r;
}

Parrafos::Parrafos(const QString &texto, const Estilo &estilo, QWidget *padre) : QWidget(padre) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    for (const QString &p : partir(texto))
        columna->addWidget(new Texto(p, estilo));
}

QWidget *hundida(QWidget *contenido, const QMarginsF &relleno, std::optional<Tinta> borde,
                 std::optional<Tinta> relleno_, std::function<void()> alPulsar, const QString &etiqueta) {
    auto *caja = new Caja(contenido,
                          {.relleno = relleno_.value_or(Tinta(&Colores::hundido)),
                           .borde = borde.value_or(Tinta(&Colores::bordeSuave)),
                           .radio = 10},
                          relleno);
    if (!alPulsar)
        return caja;
    auto *p = new Pulsable(caja, std::move(alPulsar), etiqueta);
    p->setRadioDelFoco(10);
    return p;
}

BotonDeTarjeta::BotonDeTarjeta(const QString &texto, std::function<void()> alPulsar,
                               std::optional<Tinta> borde, QWidget *padre)
    : Pulsable(nullptr, std::move(alPulsar), texto, 44, padre) {
    auto *rotulo = new Texto(texto, Letra::manrope(12, {.color = &Colores::tinta, .peso = 700}));
    rotulo->setAlineacion(Qt::AlignHCenter);
    auto *caja = new Caja(
        rotulo,
        {.relleno = &Colores::acentoTenue, .borde = borde.value_or(Tinta(&Colores::borde)), .radio = 9},
        QMarginsF(10, 10, 10, 10));
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(caja);
    setRadioDelFoco(9);
}

QWidget *alLado(const QList<QWidget *> &lado, const QList<QWidget *> &principal) {
    const auto columna = [](const QList<QWidget *> &items) {
        auto *w = new QWidget;
        auto *c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(12);
        for (QWidget *i : items)
            c->addWidget(i);
        c->addStretch(1);
        return w;
    };
    if (lado.isEmpty())
        return columna(principal);
    QWidget *izquierda = columna(principal);
    QWidget *derecha = columna(lado);
    auto *w = new ConLateral(izquierda, derecha, 290, 22, false);
    // Read as it stands, beside it or above it: the main column first, then the side one. Each
    // column sits in a box of its own inside the row.
    izquierda->parentWidget()->stackUnder(derecha->parentWidget());
    return w;
}

// ---- Cited norms ------------------------------------------------------------------------------

QList<GrupoDeCitas> agrupadasPorNorma(const QList<ConsultaNorma> &citas) {
    QList<GrupoDeCitas> grupos;
    QHash<QString, qsizetype> indice;
    for (ConsultaNorma c : citas) {
        // A blank slug names no norm the service holds: it is as good as none.
        if (c.norma && recortado(c.norma).isEmpty())
            c.norma.reset();
        const QString clave =
            c.norma.value_or(c.nombreCrudo.value_or(c.nombre.value_or(QString::number(c.orden))));
        auto it = indice.find(clave);
        if (it == indice.end()) {
            it = indice.insert(clave, grupos.size());
            grupos.append({clave, {}, c.nombre.value_or(c.nombreCrudo.value_or(clave)), {}});
        }
        GrupoDeCitas &g = grupos[*it];
        g.normas.append(c);
        if (c.comoSeCita())
            g.conArticulo.append(c);
    }
    return grupos;
}

CitasAgrupadas::CitasAgrupadas(const QList<ConsultaNorma> &citas, std::optional<GrupoDeCitas> grupo,
                               const QString &deDonde, QWidget *padre)
    : QWidget(padre), _deDonde(deDonde) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(7);
    if (grupo)
        _grupo(columna, *grupo);
    else
        for (const GrupoDeCitas &g : agrupadasPorNorma(citas))
            _grupo(columna, g);
}

QStringList CitasAgrupadas::textos() const {
    return _textos;
}

void CitasAgrupadas::_grupo(QVBoxLayout *columna, const GrupoDeCitas &g) {
    auto *fila = new QWidget;
    auto *salta = new FilaQueSalta(fila, 12, 4, Qt::AlignBottom);
    const auto cita = [&](const ConsultaNorma &c, const QString &texto) {
        _textos.append(texto);
        if (!c.norma) {
            salta->addWidget(new Texto(texto, Letra::manrope(13, {.color = &Colores::apagado})));
            return;
        }
        const QString slug = *c.norma;
        const std::optional<QString> articulo = c.articulo;
        auto *enlace = new Pulsable(
            new Texto(texto, Letra::manrope(13, {.color = &Colores::magenta, .peso = 600})), {}, texto);
        enlace->rodearTexto(enlace->hijo());
        QPointer<Pulsable> yo(enlace);
        enlace->setAlPulsar([yo, deDonde = _deDonde, slug, articulo] {
            if (yo)
                abrirNormaCitada(yo, deDonde, slug, articulo);
        });
        _enlaces.append(enlace);
        salta->addWidget(enlace);
    };
    if (!g.conArticulo.isEmpty()) {
        auto *nombre = new Texto(g.nombre, Letra::manrope(13, {.color = &Colores::tintaMedia}));
        _textos.append(g.nombre);
        salta->addWidget(nombre);
        for (const ConsultaNorma &c : g.conArticulo)
            cita(c, c.comoSeCita().value_or(QString()));
    } else if (!g.normas.isEmpty()) {
        const ConsultaNorma &c = g.normas.first();
        QString texto = c.nombre.value_or(c.nombreCrudo.value_or(c.norma.value_or(QString())));
        if (const auto como = c.comoSeCita())
            texto += u" · "_s + *como;
        cita(c, texto);
    }
    columna->addWidget(fila);
}

// ---- Openers ----------------------------------------------------------------------------------

QFuture<void> abrirRedaccion(QWidget *contexto, qint64 id, const std::optional<QString> &articulo,
                             const std::optional<QString> &desde, bool reemplazar) {
    const rutas::Redaccion ruta{id, articulo};
    if (reemplazar)
        return rutas::abrir(contexto, ruta, {.modo = rutas::Como::Modo::reemplazar, .desde = std::nullopt});
    return rutas::abrir(contexto, ruta, {.modo = rutas::Como::Modo::apilar, .desde = desde});
}

QFuture<void> sustituir(QWidget *contexto, const rutas::Articulo &articulo) {
    return rutas::abrir(contexto, articulo, {.modo = rutas::Como::Modo::reemplazar, .desde = std::nullopt});
}

} // namespace tavia::normativa
