#include "piezas/fila_de_causa.h"

#include "marca/iconos.h"
#include "piezas/formato.h"
#include "piezas/maqueta.h"
#include "piezas/trazos.h"
#include "tema/colores.h"
#include "tema/franjas.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tavia {

using compendio::CausaFila;
using compendio::CausaResolucion;
using compendio::Rotulos;

// ---- What the row shows ---------------------------------------------------------------------------

std::optional<CausaResolucion> resolucionDeReferencia(const CausaFila &causa) {
    for (const auto &r : causa.resoluciones)
        if (r.casoElTexto)
            return r;
    if (causa.resoluciones.isEmpty())
        return std::nullopt;
    return causa.resoluciones.last();
}

std::optional<EtiquetaDeEtapa> etiquetaDeEtapa(const CausaFila &causa) {
    const auto ref = resolucionDeReferencia(causa);
    if (!ref)
        return std::nullopt;
    QStringList partes{ref->etapa.toUpper()};
    if (causa.materia && !causa.materia->isEmpty() &&
        causa.materia->compare(ref->etapa, Qt::CaseInsensitive) != 0)
        partes.append(causa.materia->toUpper());
    if (causa.tribunalCorto)
        partes.append(*causa.tribunalCorto);
    QColor Colores::*color = &Colores::magenta;
    if (ref->etapa == u"casación")
        color = &Colores::oro;
    else if (ref->etapa == u"apelación")
        color = &Colores::naranja;
    else if (ref->etapa == u"constitucional")
        color = &Colores::azul;
    return EtiquetaDeEtapa{partes.join(u" · "_s), color};
}

std::optional<QString> textoDeCasacion(const std::optional<QString> &estado) {
    if (!estado)
        return std::nullopt;
    if (*estado == u"en plazo")
        return u"En plazo de casación"_s;
    if (*estado == u"sin recurso")
        return u"No subió a casación"_s;
    if (*estado == u"pendiente")
        return u"Casación pendiente"_s;
    return std::nullopt;
}

QString porcentajeDeAfinidad(double afinidad) {
    // Halves go away from zero, as the printed figure of the service does.
    return QString::number(static_cast<qint64>(std::round(afinidad * 100)));
}

qreal fraccionDelAnillo(double afinidad) {
    const double f = double(std::round(afinidad * 100)) / 100.0;
    if (!std::isfinite(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

QList<CapsulaDeFila> capsulasDe(const CausaFila &causa, const Rotulos &rotulos) {
    constexpr qreal t = 10;
    QList<CapsulaDeFila> r;
    const auto pildora = [&r](const std::optional<QString> &res, const OpcionesDePildora &o) {
        r.append({CapsulaDeFila::Clase::pildora, Pildora::aspectoPara(res, o)});
    };
    const auto gris = [&r](const QString &texto) {
        r.append({CapsulaDeFila::Clase::gris, BurbujaGris::aspectoPara(texto, t)});
    };
    if (!causa.resultadosPorEtapa.isEmpty()) {
        qint64 ultima = 1;
        for (const auto &e : causa.resultadosPorEtapa)
            ultima = std::max(ultima, e.vuelta);
        bool casacionEnLaUltima = false, constitucional = false;
        for (int i = 0; i < causa.resultadosPorEtapa.size(); ++i) {
            const auto &e = causa.resultadosPorEtapa[i];
            if (i > 0 && e.vuelta != causa.resultadosPorEtapa[i - 1].vuelta)
                r.append({CapsulaDeFila::Clase::divisor, {}});
            if (e.etapa == u"constitucional") {
                constitucional = true;
                pildora(e.resultado, {.neutra = true, .tamano = t});
            } else if (e.etapa == u"apelación") {
                pildora(e.resultado,
                        {.etiqueta = rotulos.resultado(e.resultado), .apelacion = true, .tamano = t});
            } else if (e.etapa == u"casación") {
                if (e.vuelta == ultima)
                    casacionEnLaUltima = true;
                pildora(e.resultado, {.casacion = true, .tamano = t});
            } else {
                pildora(e.resultado,
                        {.etiqueta = rotulos.resultado(e.resultado), .codigo = e.codigo, .tamano = t});
            }
        }
        if (!casacionEnLaUltima && !constitucional)
            if (const auto texto = textoDeCasacion(causa.estadoDeCasacion))
                gris(*texto);
        return r;
    }
    const auto ref = resolucionDeReferencia(causa);
    if (ref && ref->etapa == u"constitucional") {
        pildora(ref->decisionDeLaCorte, {.neutra = true, .tamano = t});
        return r;
    }
    pildora(causa.resultadoDeLaDemanda,
            {.etiqueta = rotulos.resultado(causa.resultadoDeLaDemanda), .tamano = t});
    if (causa.llegoACasacion())
        pildora(causa.resultadoDelRecurso, {.casacion = true, .tamano = t});
    else if (const auto texto = textoDeCasacion(causa.estadoDeCasacion))
        gris(*texto);
    return r;
}

// ---- Layout of one card ---------------------------------------------------------------------------

namespace {

constexpr qreal kRelleno = 14;
constexpr qreal kLateral = 190;
constexpr qreal kHuecoLateral = 18;
constexpr qreal kEntreFilas = 10;
constexpr qreal kAnillo = 38;

struct Maqueta {
    QList<Pieza> piezas;
    qreal alto = 0;
    std::optional<QRectF> estrella;
};

Maqueta maquetar(const CausaFila &c, const Rotulos &rotulos, std::optional<bool> favorita, bool conEstrella,
                 bool telefono, qreal ancho) {
    Maqueta m;
    const qreal dentro = std::max<qreal>(40, ancho - 2 * kRelleno);
    const qreal contenido = telefono ? dentro : std::max<qreal>(40, dentro - kLateral - kHuecoLateral);
    const QPointF o(kRelleno, kRelleno);
    qreal y = o.y();
    const auto ref = resolucionDeReferencia(c);
    const std::optional<QDateTime> fecha = ref && ref->fecha ? ref->fecha : c.fechaUltima;

    // 1. Top row.
    qreal izquierda = o.x();
    qreal derecha = o.x() + contenido;
    qreal altoArriba = 0;
    if (c.afinidad) {
        Pieza anillo;
        anillo.clase = Pieza::Clase::anillo;
        anillo.caja = QRectF(izquierda, y, kAnillo, kAnillo);
        anillo.texto = porcentajeDeAfinidad(*c.afinidad) + u"%"_s;
        anillo.fraccion = fraccionDelAnillo(*c.afinidad);
        m.piezas.append(anillo);
        const Estilo e = Letra::manrope(8, {.em = 0.04});
        Pieza rotulo;
        rotulo.clase = Pieza::Clase::texto;
        rotulo.texto = u"AFINIDAD"_s;
        rotulo.estilo = e;
        rotulo.color = &Colores::apagado;
        const qreal w = anchoDe(rotulo.texto, e);
        rotulo.caja = QRectF(izquierda + (kAnillo - w) / 2, y + kAnillo + 3, w, std::ceil(e.altoDeLinea()));
        m.piezas.append(rotulo);
        altoArriba = kAnillo + 3 + std::ceil(e.altoDeLinea());
        izquierda += kAnillo + 10;
    }
    if (conEstrella && !telefono) {
        const QRectF caja(derecha - 16, y, 16, 16);
        Pieza estrella;
        estrella.clase = Pieza::Clase::estrella;
        estrella.caja = caja;
        estrella.favorita = favorita;
        m.piezas.append(estrella);
        m.estrella = caja;
        derecha -= 16 + 8;
        altoArriba = std::max<qreal>(altoArriba, 16);
    }
    if (fecha) {
        const Estilo e = Letra::mono(10.5);
        const QString texto = formato::fecha(fecha);
        const qreal w = std::ceil(anchoDe(texto, e));
        Pieza p;
        p.clase = Pieza::Clase::texto;
        p.caja = QRectF(derecha - w, y + 3, w, std::ceil(e.altoDeLinea()));
        p.texto = texto;
        p.estilo = e;
        p.color = &Colores::tenue;
        m.piezas.append(p);
        derecha -= w + 8;
        altoArriba = std::max(altoArriba, 3 + std::ceil(e.altoDeLinea()));
    }
    QList<Elemento> arriba;
    const qreal libre = std::max<qreal>(20, derecha - izquierda);
    if (const auto etapa = etiquetaDeEtapa(c))
        arriba.append(etiqueta(etapa->texto, etapa->color, 10, libre));
    if (c.archivada)
        arriba.append(burbuja({.texto = u"ARCHIVADO"_s,
                               .colorDeTexto = &Colores::texto,
                               .tamano = 10,
                               .colorDeFondo = Tinta(&Colores::bordeSuave),
                               .peso = 700,
                               .rellenoVertical = 3,
                               .rellenoHorizontal = 10,
                               .mono = true,
                               .em = 0.08}));
    if (!telefono) {
        QStringList partes;
        if (c.entidad && !c.entidad->isEmpty())
            partes.append(*c.entidad);
        if (c.tipoAccion && !c.tipoAccion->isEmpty())
            partes.append(*c.tipoAccion);
        if (!partes.isEmpty())
            arriba.append(etiqueta(partes.join(u" · "_s).toUpper(), &Colores::magenta, 10.5, libre));
    }
    altoArriba = std::max(altoArriba, fluir(arriba, QPointF(izquierda, y), libre, 7, 5, m.piezas));
    y += altoArriba;

    // 2. Categories in a line, on phones.
    if (telefono && !c.categorias.isEmpty()) {
        y += 7;
        const Estilo e = Letra::manrope(9.3, {.em = 0.04, .peso = 700});
        QList<Elemento> cats;
        for (const QString &cat : c.categorias) {
            const QString texto = cat.toUpper();
            const qreal w = std::min(contenido, std::ceil(anchoDe(texto, e)) + 14);
            cats.append({QSizeF(w, 21), [=](QPointF p, QList<Pieza> &ps) {
                             Pieza x;
                             x.clase = Pieza::Clase::categoria;
                             x.caja = QRectF(p, QSizeF(w, 21));
                             x.texto = texto;
                             x.estilo = e;
                             ps.append(x);
                         }});
        }
        QList<Pieza> todas;
        const qreal alto = fluir(cats, QPointF(o.x(), y), contenido, 5, 5, todas);
        // What does not fit in 47 px is cut.
        for (const Pieza &p : todas)
            if (p.caja.bottom() <= y + 47 + 0.5)
                m.piezas.append(p);
        y += std::min<qreal>(alto, 47);
    }

    // 3. The case line.
    y += 9;
    {
        const Estilo e = Letra::mono(12.5, {.alto = 1.4, .color = &Colores::tinta});
        QString texto = formato::numeroDeCausa(c.causa);
        const QString partes = formato::caratula(c.actor, c.demandado);
        if (!partes.isEmpty())
            texto += u" · "_s + partes;
        qreal alto = 0;
        Pieza p;
        p.clase = Pieza::Clase::parrafo;
        p.layout = parrafo(texto, e, {}, contenido, alto);
        p.caja = QRectF(o.x(), y, contenido, alto);
        p.estilo = e;
        p.color = &Colores::tinta;
        p.texto = texto;
        m.piezas.append(p);
        y += alto;
    }

    // 4. Why the case is listed.
    y += 9;
    if (c.porQueAparece) {
        const Estilo e = Letra::manrope(11, {.alto = 1.5, .color = &Colores::tintaMedia});
        const QString prefijo = u"Por qué aparece: "_s;
        const QString texto = prefijo + u"…"_s + *c.porQueAparece + u"…"_s;
        QTextCharFormat negrita;
        QFont f = e.fuente;
        f.setWeight(QFont::Bold);
        negrita.setFont(f);
        negrita.setForeground(marca::magenta());
        qreal alto = 0;
        Pieza franja;
        franja.clase = Pieza::Clase::franja;
        Pieza p;
        p.clase = Pieza::Clase::parrafo;
        p.layout = parrafo(texto, e, {{0, int(prefijo.size()), negrita}}, contenido - 2 - 22, alto);
        franja.caja = QRectF(o.x(), y, contenido, alto + 16);
        p.caja = QRectF(o.x() + 2 + 11, y + 8, contenido - 2 - 22, alto);
        p.estilo = e;
        p.color = &Colores::tintaMedia;
        p.texto = texto;
        m.piezas.append(franja);
        m.piezas.append(p);
        y += alto + 16 + 9;
    }

    // 5. Court, amount, results.
    QList<Elemento> abajo;
    if (const auto tribunal = c.tribunalCorto ? c.tribunalCorto : c.tribunal)
        abajo.append(textoSuelto(*tribunal, Letra::manrope(11), &Colores::texto, contenido));
    if (c.cuantiaValor)
        abajo.append(textoSuelto(u"Cuantía "_s + formato::dinero(*c.cuantiaValor), Letra::mono(10.5),
                                 &Colores::apagado, contenido));
    QList<Elemento> pildoras;
    for (const CapsulaDeFila &k : capsulasDe(c, rotulos)) {
        if (k.clase == CapsulaDeFila::Clase::divisor)
            pildoras.append({QSizeF(1, 20), [](QPointF p, QList<Pieza> &ps) {
                                 Pieza x;
                                 x.clase = Pieza::Clase::divisor;
                                 x.caja = QRectF(p, QSizeF(1, 20));
                                 ps.append(x);
                             }});
        else
            pildoras.append(burbuja(k.aspecto));
    }
    if (!pildoras.isEmpty())
        abajo.append(grupo(pildoras, 6, 5, contenido));
    y += fluir(abajo, QPointF(o.x(), y), contenido, 10, 6, m.piezas);

    qreal altoContenido = y - o.y();
    // The side column of categories.
    if (!telefono) {
        const qreal x = o.x() + contenido + kHuecoLateral;
        const Estilo e = Letra::manrope(11, {.em = 0.04, .peso = 700});
        qreal yc = o.y();
        for (int i = 0; i < std::min<qsizetype>(4, c.categorias.size()); ++i) {
            Pieza p;
            p.clase = Pieza::Clase::categoria;
            p.texto = c.categorias[i].toUpper();
            p.estilo = e;
            const qreal w = std::min(kLateral - 14, std::ceil(anchoDe(p.texto, e)) + 16);
            p.caja = QRectF(x + 14, yc, w, 24);
            m.piezas.append(p);
            yc += 24 + 4;
        }
        altoContenido = std::max(altoContenido, yc - 4 - o.y());
        Pieza borde;
        borde.clase = Pieza::Clase::borde;
        borde.caja = QRectF(x, o.y(), 1, altoContenido);
        m.piezas.append(borde);
    }
    m.alto = std::ceil(altoContenido + 2 * kRelleno);
    return m;
}

} // namespace

// ---- Model ----------------------------------------------------------------------------------------

int ModeloDeCausas::rowCount(const QModelIndex &padre) const {
    return padre.isValid() ? 0 : int(_filas.size());
}

QVariant ModeloDeCausas::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= _filas.size())
        return {};
    const CausaFila &c = _filas[i.row()];
    if (rol == Qt::DisplayRole || rol == Qt::AccessibleTextRole) {
        QString texto = formato::numeroDeCausa(c.causa);
        if (const QString partes = formato::caratula(c.actor, c.demandado); !partes.isEmpty())
            texto += u" · "_s + partes;
        if (rol == Qt::AccessibleTextRole && _conEstrella)
            if (const auto f = favorita(i.row()); f && *f)
                texto += u" · favorita"_s;
        return texto;
    }
    if (rol == Qt::UserRole)
        return c.causa;
    return {};
}

void ModeloDeCausas::poner(const QList<CausaFila> &filas, const QMap<QString, Rotulos> &rotulos) {
    beginResetModel();
    _filas = filas;
    _rotulos = rotulos;
    endResetModel();
}

void ModeloDeCausas::agregar(const QList<CausaFila> &filas, const QMap<QString, Rotulos> &rotulos) {
    for (auto it = rotulos.cbegin(); it != rotulos.cend(); ++it)
        _rotulos.insert(it.key(), it.value());
    if (filas.isEmpty())
        return;
    const int desde = int(_filas.size());
    beginInsertRows({}, desde, desde + int(filas.size()) - 1);
    _filas += filas;
    endInsertRows();
}

void ModeloDeCausas::ponerFavoritas(const std::optional<QSet<QString>> &favoritas) {
    const auto antes = _favoritas;
    _favoritas = favoritas;
    for (int i = 0; i < _filas.size(); ++i) {
        const QString &id = _filas[i].causa;
        const std::optional<bool> a = antes ? std::optional(antes->contains(id)) : std::nullopt;
        const std::optional<bool> b = favoritas ? std::optional(favoritas->contains(id)) : std::nullopt;
        if (a != b)
            Q_EMIT dataChanged(index(i), index(i));
    }
}

const Rotulos &ModeloDeCausas::rotulos(int fila) const {
    const auto &materia = _filas.at(fila).idMateria;
    if (materia) {
        const auto it = _rotulos.constFind(*materia);
        if (it != _rotulos.cend())
            return *it;
    }
    return Rotulos::porDefecto();
}

std::optional<bool> ModeloDeCausas::favorita(int fila) const {
    if (!_favoritas)
        return std::nullopt;
    return _favoritas->contains(_filas.at(fila).causa);
}

QStringList ModeloDeCausas::ids() const {
    QStringList r;
    r.reserve(_filas.size());
    for (const auto &c : _filas)
        r.append(c.causa);
    return r;
}

// ---- Delegate -------------------------------------------------------------------------------------

void DelegadoDeCausa::setTelefono(bool telefono) {
    if (telefono == _telefono)
        return;
    _telefono = telefono;
    olvidar();
}

void DelegadoDeCausa::olvidar() {
    DelegadoConAltos::olvidar();
    _maquetas.olvidar();
}

bool DelegadoDeCausa::esSuyo(const QAbstractItemModel *modelo) const {
    return qobject_cast<const ModeloDeCausas *>(modelo) != nullptr;
}

int DelegadoDeCausa::medida(const QModelIndex &i, int ancho) const {
    // A row is measured as it comes into view, just before it paints: the layout measured is kept
    // for the paint.
    const auto maqueta = std::static_pointer_cast<const Maqueta>(_maqueta(i, ancho));
    return int(std::max<qreal>(44, maqueta->alto) + kEntreFilas);
}

std::shared_ptr<const void> DelegadoDeCausa::_maqueta(const QModelIndex &i, int ancho) const {
    const auto *m = qobject_cast<const ModeloDeCausas *>(i.model());
    // The star's state is part of what a row draws, so it is part of what its layout is kept by.
    const std::optional<bool> favorita = m->favorita(i.row());
    return _maquetas.de<Maqueta>(i.row(), ancho, favorita ? (*favorita ? 2 : 1) : 0, [&] {
        return maquetar(m->causa(i.row()), m->rotulos(i.row()), favorita, m->conEstrella(), _telefono, ancho);
    });
}

std::optional<QRectF> DelegadoDeCausa::cajaDeLaEstrella(const QModelIndex &i, int ancho) const {
    if (!qobject_cast<const ModeloDeCausas *>(i.model()))
        return std::nullopt;
    return std::static_pointer_cast<const Maqueta>(_maqueta(i, ancho))->estrella;
}

void DelegadoDeCausa::paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const {
    const auto *m = qobject_cast<const ModeloDeCausas *>(i.model());
    if (!m)
        return;
    const Colores &c = Colores::de();
    const QRectF fila = opcion.rect;
    const auto guardada = std::static_pointer_cast<const Maqueta>(_maqueta(i, opcion.rect.width()));
    const Maqueta &maqueta = *guardada;
    const QRectF tarjeta(fila.left(), fila.top(), fila.width(), std::max<qreal>(44, maqueta.alto));
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(c.borde, 1));
    p->setBrush(c.superficie);
    p->drawRoundedRect(tarjeta.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    p->translate(tarjeta.topLeft());
    pintarPiezas(*p, maqueta.piezas, c);
    p->restore();
    // The keyboard's place in the list: a ring from the theme around the current card.
    pintarAnilloDeFoco(*p, opcion, tarjeta, 13);
}

// ---- List -----------------------------------------------------------------------------------------

ListaDeCausas::ListaDeCausas(ModeloDeCausas *modelo, QWidget *padre)
    : FilasMedidas(new DelegadoDeCausa, padre), _modelo(modelo),
      _delegado(static_cast<DelegadoDeCausa *>(itemDelegate())) {
    setModel(_modelo);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(false);
    setAccessibleName(u"Causas"_s);
    setAccessibleDescription(
        u"Intro o Espacio abre la causa; Tab lleva a su estrella, que la marca o desmarca "
        u"como favorita."_s);
    seguirAlTema(this, [this] { viewport()->update(); });
    connect(_modelo, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
    // Other rows under the same numbers: what was measured of the old ones no longer holds.
    connect(_modelo, &QAbstractItemModel::modelAboutToBeReset, _delegado, &DelegadoDeCausa::olvidar);
}

void ListaDeCausas::_medirClase() {
    const bool telefono = Tamano::de(this) == Tamano::telefono;
    if (telefono != _delegado->telefono()) {
        _delegado->setTelefono(telefono);
        scheduleDelayedItemsLayout();
        updateGeometry();
    }
}

int ListaDeCausas::heightForWidth(int ancho) const {
    return FilasMedidas::heightForWidth(ancho);
}

void ListaDeCausas::resizeEvent(QResizeEvent *e) {
    _medirClase();
    FilasMedidas::resizeEvent(e);
}

void ListaDeCausas::paintEvent(QPaintEvent *e) {
    _medirClase();
    FilasMedidas::paintEvent(e);
}

QList<BlancoDeFila> ListaDeCausas::blancos(int fila) const {
    const QModelIndex i = _modelo->index(fila);
    if (!i.isValid())
        return {};
    const QRect caja = visualRect(i);
    QList<BlancoDeFila> r{{caja, {}, 13, {}}};
    if (!_modelo->conEstrella())
        return r;
    if (const auto estrella = _delegado->cajaDeLaEstrella(i, caja.width())) {
        const QRectF donde = estrella->translated(caja.topLeft());
        const std::optional<bool> favorita = _modelo->favorita(fila);
        // A little room around the 16-px star, so that it is easy to hit.
        r.append({donde.adjusted(-8, -8, 8, 8).toAlignedRect(), donde.adjusted(-4, -4, 4, 4), 6,
                  favorita.value_or(false) ? u"Quitar de favoritos"_s : u"Marcar como favorita"_s});
    }
    return r;
}

void ListaDeCausas::_pulsarBlanco(int fila, int pieza) {
    if (pieza == 0) {
        if (_alAbrir)
            _alAbrir(fila);
        return;
    }
    // A star whose state is not known yet does nothing.
    if (_modelo->favorita(fila) && _alAlternar)
        _alAlternar(_modelo->causa(fila).causa);
}

} // namespace tavia
