/*
 * Draws a case's file: its route through the courts and the timeline of its movements, with its
 * data and its parties at the side. A ficha that differs from the one shown rebuilds the whole
 * content, while asking for more movements adds a run of rows to the timeline already there. That
 * shorter path rests on what `_actuaciones` leaves behind (the column, the last row, the position
 * where the rows end, the link and its divider), so those members must stay in step with the
 * column. The Compendio card stands apart and rebuilds itself only when its state changes.
 */
#include "cuerpo_del_expediente.h"

#include "comun_del_radar.h"
#include "lectura.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "piezas_del_radar.h"
#include "runtime/reloj.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::radar {

namespace {

Caja *tarjeta(QWidget *hijo, const QMarginsF &relleno) {
    return new Caja(
        hijo, Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 14},
        relleno);
}

QWidget *divisor() {
    auto *d = new Caja(
        new QWidget, Aspecto{.relleno = Tinta(&Colores::bordeSuave), .borde = std::nullopt, .radio = 0}, {});
    d->setFixedHeight(1);
    return d;
}

QWidget *cabeceraDeTarjeta(const QString &izquierda, const Estilo &estiloIzquierda, const QString &derecha) {
    auto *w = new QWidget;
    auto *f = filaEn(w, 8);
    // The left text takes the spare width, which pushes the right one to the edge. Both sit at the
    // bottom, so that letters of different sizes share a foot.
    f->addWidget(texto(izquierda, estiloIzquierda), 1, Qt::AlignBottom);
    if (!derecha.isEmpty())
        f->addWidget(texto(derecha, Letra::mono(10.5, {.color = &Colores::apagado})), 0, Qt::AlignBottom);
    return w;
}

// A small chip of mono text on the accent tint.
QWidget *chip(const QString &t, const Estilo &estilo, qreal radio, QMarginsF relleno) {
    auto *c = new Caja(
        texto(t, estilo),
        Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = std::nullopt, .radio = radio}, relleno);
    // Fixed both ways, so that the tint hugs the text instead of stretching with the layout it is
    // put in.
    c->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return c;
}

// A run of timeline rows, as one item of the timeline's column: a tap of "Ver 10 más" adds one,
// and the column then asks the runs already there for heights they keep for every width they were
// asked at, instead of each of their rows measuring itself again. The run whose last row comes to
// have a rail under it grows, and its other rows stay as they are meanwhile.
class TramoDeHitos : public ColumnaQueNoAprieta {
public:
    explicit TramoDeHitos(QWidget *w) : ColumnaQueNoAprieta(w) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    int heightForWidth(int w) const override {
        // The base is named explicitly inside the lambda: a plain call would come back to this
        // override and never end.
        return _altos.de(w, [this](int ancho) { return ColumnaQueNoAprieta::heightForWidth(ancho); });
    }
    int minimumHeightForWidth(int w) const override {
        return _minimos.de(w,
                           [this](int ancho) { return ColumnaQueNoAprieta::minimumHeightForWidth(ancho); });
    }
    // Called by Qt when a row is added or asks for another size. Heights kept past that point
    // would give the run the wrong size, so both stores are emptied here.
    void invalidate() override {
        _altos.olvidar();
        _minimos.olvidar();
        ColumnaQueNoAprieta::invalidate();
    }

private:
    // Mutable because the height queries are const and fill these as they go.
    mutable AltosPorAncho _altos;
    mutable AltosPorAncho _minimos;
};

} // namespace

// ---- Data card ----------------------------------------------------------------------------------

TarjetaDeDatos::TarjetaDeDatos(const QString &titulo, const QList<Fila> &filas,
                               const std::optional<QString> &nota, const QStringList &notas, QWidget *padre)
    : Caja(new QWidget,
           Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 14},
           QMarginsF(20, 20, 20, 20), padre) {
    // The base was given an empty widget as its content; everything in the card is laid out inside
    // it.
    auto *col = columnaEn(hijo());
    col->addWidget(new Rotulo(titulo, Rotulo::Opciones{.color = Tinta(&Colores::apagado)}));
    col->addSpacing(14);
    auto *filasW = new QWidget;
    auto *cf = columnaEn(filasW, 11);
    for (const auto &[rotulo, valor] : filas) {
        auto *fila = new QWidget;
        auto *f = filaEn(fila, 8);
        f->addWidget(texto(rotulo, Letra::manrope(12.5, {.alto = 1.45, .color = &Colores::apagado})), 0,
                     Qt::AlignTop);
        // A missing value and an empty one read the same: "No consta", muted and in italics, so
        // that it is not taken for a real value.
        const bool vacio = !valor || valor->isEmpty();
        Estilo estilo = Letra::manrope(
            12.5,
            {.alto = 1.45, .color = vacio ? Tinta(&Colores::apagado) : Tinta(&Colores::tinta), .peso = 600});
        if (vacio)
            estilo.fuente.setItalic(true);
        auto *v = texto(vacio ? u"No consta"_s : *valor, estilo);
        v->setAlineacion(Qt::AlignRight);
        f->addWidget(v, 1, Qt::AlignTop);
        cf->addWidget(fila);
    }
    col->addWidget(filasW);
    // The single note goes first and the others follow under one divider. With none at all the
    // card ends at its last row, without a divider.
    QStringList todas;
    if (nota)
        todas.append(*nota);
    todas.append(notas);
    if (!todas.isEmpty()) {
        col->addSpacing(13);
        col->addWidget(divisor());
        for (const QString &n : std::as_const(todas)) {
            col->addSpacing(12);
            col->addWidget(texto(n, Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado})));
        }
    }
}

// ---- Compendio card -----------------------------------------------------------------------------

TarjetaDelCompendio::TarjetaDelCompendio(std::optional<bool> enElCompendio, const QString &idJuicio,
                                         QWidget *padre)
    : QWidget(padre), _idJuicio(idJuicio) {
    columnaEn(this);
    poner(enElCompendio);
}

void TarjetaDelCompendio::poner(std::optional<bool> enElCompendio) {
    // Not known yet counts as not being there: no value and false give the same card.
    const bool esta = enElCompendio.value_or(false);
    // _puesto forces the first build, when there is no earlier state to compare with. After that
    // an equal state keeps the card as it is, and the keyboard focus with it.
    if (_puesto && esta == _abrible)
        return;
    _puesto = true;
    _abrible = esta;
    // Taking an item out of the layout leaves its widget alive under the parent, so both are
    // deleted; otherwise the old card would stay on screen beneath the new one.
    while (QLayoutItem *i = layout()->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    auto *dentro = new QWidget;
    auto *f = filaEn(dentro, 11);
    f->addWidget(new Svg(iconoSvg(u"libro"),
                         {{u"c"_s, esta ? Tinta(&Colores::magenta) : Tinta(&Colores::apagado)}}, 16),
                 0, Qt::AlignTop);
    auto *textos = new QWidget;
    auto *c = columnaEn(textos, 3);
    c->addWidget(
        texto(esta ? u"Esta causa está en el Compendio"_s : u"Esta causa está en trámite"_s,
              Letra::manrope(
                  13, {.color = esta ? Tinta(&Colores::tinta) : Tinta(&Colores::tintaMedia), .peso = 700})));
    c->addWidget(
        texto(esta ? u"Abrir su ficha: síntesis, fundamento y resultado →"_s
                   : u"La ficha del Compendio nace de la sentencia, con su síntesis, su fundamento y su "
                     u"resultado."_s,
              Letra::manrope(
                  12.5, {.alto = 1.6, .color = esta ? Tinta(&Colores::magenta) : Tinta(&Colores::apagado)})));
    f->addWidget(textos, 1);
    const QMarginsF relleno(18, 15, 18, 15);
    if (esta) {
        auto *caja = new Caja(
            dentro,
            Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(marca::magenta()), .radio = 13},
            relleno);
        const QString id = _idJuicio;
        auto *p = new Pulsable(
            caja,
            [this, id] {
                rutas::abrir(this, rutas::Ficha{.idCausa = id, .ids = {}, .soloRevisadas = true},
                             {.desde = u"el expediente"_s});
            },
            u"Abrir la ficha del Compendio"_s, 44);
        p->setRadioDelFoco(13);
        layout()->addWidget(p);
    } else {
        // Dashed and without a Pulsable, since there is no ficha to open in this state.
        layout()->addWidget(new CajaDiscontinua(dentro, &Colores::borde, 13, relleno));
    }
}

// ---- One movement -------------------------------------------------------------------------------

HitoDelExpediente::HitoDelExpediente(const RadarMovimiento &m, bool ultimo, QDate hoy, QWidget *padre)
    : QWidget(padre), _noticia(lectura::esNoticiaDeHoy(m, hoy)), _ultimo(ultimo) {
    auto *col = columnaEn(this);
    // The 24 on the left leave room for the dot and the rail that paintEvent draws. The 18 below
    // are part of the row rather than spacing between rows, so that the rail runs through them.
    col->setContentsMargins(24, 0, 0, ultimo ? 0 : 18);
    auto *cabeza = new QWidget;
    auto *fc = new FilaQueSeParte(9, 4, true, cabeza);
    fc->addWidget(texto(formato::fecha(m.fecha), Letra::mono(11, {.color = &Colores::texto})));
    if (m.tipo)
        fc->addWidget(
            chip(m.tipo->trimmed(),
                 Letra::mono(9, {.color = _noticia ? Tinta(&Colores::magenta) : Tinta(&Colores::texto)}), 5,
                 QMarginsF(7, 2, 7, 2)));
    if (_noticia)
        fc->addWidget(texto(u"nueva"_s, Letra::mono(9.5, {.color = &Colores::magenta})));
    if (m.tieneDocumento)
        fc->addWidget(texto(u"con documento"_s, Letra::mono(9, {.color = &Colores::apagado})));
    col->addWidget(cabeza);
    col->addSpacing(5);
    col->addWidget(new TextoLargo(m.detalle.value_or(u"Sin razón actuarial en el portal."_s),
                                  Letra::manrope(12.5, {.alto = 1.65, .color = &Colores::texto}), 10));
    if (!m.deLaPrimeraCarga && m.detectadaEl) {
        col->addSpacing(4);
        col->addWidget(texto(u"Detectado "_s + lectura::cuandoSeDetecto(m.detectadaEl, hoy),
                             Letra::manrope(10.5, {.color = &Colores::apagado})));
    }
    seguirAlTema(this);
}

// Called when a run is added under the row that closed the timeline: its bottom margin goes from 0
// to 18 and its rail appears. The new margin asks for a new layout, and update() asks for the
// repaint that draws the rail.
void HitoDelExpediente::setUltimo(bool ultimo) {
    if (ultimo == _ultimo)
        return;
    _ultimo = ultimo;
    layout()->setContentsMargins(24, 0, 0, ultimo ? 0 : 18);
    update();
}

void HitoDelExpediente::paintEvent(QPaintEvent *) {
    const Colores &c = Colores::de();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rail spans x from 5 to 7 and the dot from 1 to 11, so both are centred on 6. The rail is
    // painted first, and the dot covers its start.
    if (!_ultimo)
        p.fillRect(QRectF(5, 6, 2, height() - 6), c.borde);
    // An outline in the card's own colour leaves a thin ring between the dot and the rail.
    p.setPen(QPen(c.superficie, 2));
    p.setBrush(_noticia ? marca::magenta() : marca::violeta());
    p.drawEllipse(QRectF(1, 5, 10, 10));
}

// ---- The body -----------------------------------------------------------------------------------

CuerpoDelExpediente::CuerpoDelExpediente(const RadarFicha &ficha, QWidget *padre)
    : QWidget(padre), _ficha(ficha) {
    setObjectName(u"CuerpoDelExpediente"_s);
    columnaEn(this);
    _construir();
}

void CuerpoDelExpediente::poner(const RadarFicha &ficha) {
    // A rebuild deletes all the content, and the focus inside it, so it is spared when nothing
    // changed. When it does happen, _mostrados is kept and the user finds as many rows open as
    // before.
    if (ficha == _ficha)
        return;
    _ficha = ficha;
    _construir();
}

QList<HitoDelExpediente *> CuerpoDelExpediente::hitos() const {
    // The rows come in child order, which matches the order on screen only because _mostrarMas
    // puts each new run in its place among its siblings.
    return _contenido ? _contenido->findChildren<HitoDelExpediente *>() : QList<HitoDelExpediente *>();
}

void CuerpoDelExpediente::_construir() {
    // The timeline's widgets and layout go with it, so the pointers into them dangle from here on.
    // _verMas is cleared at once, and the others are set again in _actuaciones.
    delete _contenido;
    _verMas = nullptr;
    // Kept as a member because the pages are cut by index: _mostrarMas has to go on with the same
    // ordered list the first rows came from.
    _porFecha = _ficha.movimientosPorFecha();
    auto *principal = new QWidget;
    auto *cp = columnaEn(principal, 12);
    if (!_ficha.recorrido.isEmpty())
        cp->addWidget(_recorrido());
    cp->addWidget(_actuaciones());
    // Takes the height left over when the other column is taller, so that the cards keep their own
    // size at the top.
    cp->addStretch(1);
    auto *lateral = new QWidget;
    auto *cl = columnaEn(lateral, 12);
    cl->addWidget(_datos());
    cl->addWidget(_partes());
    cl->addStretch(1);
    _contenido = new ConLateral(principal, lateral, 300, 16, true);
    layout()->addWidget(_contenido);
}

QWidget *CuerpoDelExpediente::_actuaciones() {
    const QDate hoy = svc::Reloj::hoy();
    auto *w = new QWidget;
    // Rows added at its end leave those shown where and as large as they are.
    auto *col = columnaQueNoAprietaEn(w);
    // The figure is the case's own count, which need not be the number of movements in the list.
    col->addWidget(cabeceraDeTarjeta(
        u"RECUENTO DE ACTUACIONES"_s, Letra::mono(10, {.color = &Colores::magenta, .em = 0.1, .peso = 700}),
        QString::number(_ficha.causa.cuantasActuaciones) + u" · de la más reciente"_s));
    if (_ficha.constanciaEs) {
        col->addSpacing(4);
        col->addWidget(
            texto(*_ficha.constanciaEs, Letra::manrope(12, {.alto = 1.55, .color = &Colores::apagado})));
    }
    col->addSpacing(18);
    _ultimoHito = nullptr;
    _columnaDeHitos = col;
    if (!_porFecha.isEmpty()) {
        // The first rows as one run, and each page after them as the tap that showed it would add it.
        const qsizetype n = std::min<qsizetype>(_mostrados, _porFecha.size());
        for (qsizetype desde = 0; desde < n;) {
            // The cuts fall where the taps would have made them: from 0 to kPrimeros, then kMas at
            // a time, with the last run cut short at n. A rebuild thus gives the same runs as the
            // timeline it replaces.
            const qsizetype hasta = std::min<qsizetype>(n, desde + (desde == 0 ? kPrimeros : kMas));
            col->addWidget(_tramo(desde, hasta, n, hoy));
            desde = hasta;
        }
    } else if (_ficha.causa.cargaEs) {
        col->addWidget(
            texto(*_ficha.causa.cargaEs, Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::texto})));
    } else {
        // Neither movements nor a text about the load: the rows are drawn as still to come.
        col->addWidget(new Esqueleto(3));
    }
    // Taken right after the last run and before the gap, the divider and the link are added, so it
    // is the position where the next run goes. It counts spacings as well as widgets, so an item
    // inserted above the rows later on would have to move it too.
    _finDeHitos = col->count();
    _huecoDeMas = nullptr;
    _divisorDeMas = nullptr;
    if (_mostrados < _porFecha.size()) {
        _huecoDeMas = new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed);
        col->addSpacerItem(_huecoDeMas);
        _divisorDeMas = divisor();
        col->addWidget(_divisorDeMas);
        _verMas = new EnlaceCentrado(
            u"Ver 10 más"_s, [this] { _mostrarMas(); }, 12.5, 10);
        col->addWidget(_verMas);
    }
    if (_ficha.comoSeRecoge) {
        col->addSpacing(10);
        col->addWidget(
            texto(*_ficha.comoSeRecoge, Letra::manrope(11.5, {.alto = 1.55, .color = &Colores::apagado})));
    }
    return tarjeta(w, QMarginsF(18, 20, 18, 20));
}

// `mostrados` is how many rows the timeline shows in all once this run is in, not the length of
// the run. With 20 shown, the run from 10 to 20 gives its row 19 no rail, while in the run from 0
// to 10 no row is the last. It leaves _ultimoHito on its final row, for the next page to find.
QWidget *CuerpoDelExpediente::_tramo(qsizetype desde, qsizetype hasta, qsizetype mostrados, QDate hoy) {
    auto *w = new QWidget;
    auto *capa = new TramoDeHitos(w);
    for (qsizetype i = desde; i < hasta; ++i) {
        _ultimoHito = new HitoDelExpediente(_porFecha[i], i == mostrados - 1, hoy);
        capa->addWidget(_ultimoHito);
    }
    return w;
}

// The next movements join the timeline under those shown, which stay as they are, so that each tap
// costs what it adds however long the history already shown.
void CuerpoDelExpediente::_mostrarMas() {
    // Without a link all the movements are already on screen.
    if (!_verMas || !_columnaDeHitos)
        return;
    const qsizetype desde = std::min<qsizetype>(_mostrados, _porFecha.size());
    // With 20 shown of 23 and a page of 10, `desde` is 20, _mostrados becomes 30 and `hasta` is
    // 23: three rows join and the link goes. As _mostrados may pass the size of the list, it is
    // capped before it serves as an index.
    _mostrados += kMas;
    const qsizetype hasta = std::min<qsizetype>(_mostrados, _porFecha.size());
    // The keyboard on the link goes to the first new row that takes it (a movement that brings its
    // own "Ver más"); else it stays on the link, which the rows pushed down, brought into view; and
    // when the last of them take the link's place, to the control that comes to stand there.
    accesible::FocoEnSuSitio foco(this);
    // Has to come before _tramo, which moves _ultimoHito to the end of the new run; afterwards the
    // old last row could no longer be reached from here.
    if (_ultimoHito)
        _ultimoHito->setUltimo(false);
    QWidget *tramo = _tramo(desde, hasta, hasta, svc::Reloj::hoy());
    foco.irAlPrimeroDe(tramo);
    // The position moves past the new run, so that the next one lands under it and still above the
    // gap.
    _columnaDeHitos->insertWidget(_finDeHitos++, tramo);
    // A child joins its parent after its siblings: put back where a build of the whole timeline has
    // it, before the link, so that Tab and a screen reader meet it where it stands.
    tramo->stackUnder(_divisorDeMas);
    if (hasta < _porFecha.size())
        return;
    // All shown: the link, its divider and the gap above them go.
    _columnaDeHitos->removeItem(_huecoDeMas);
    // removeItem only takes the spacer out of the layout, and a spacer has no parent that would
    // free it.
    delete _huecoDeMas;
    _huecoDeMas = nullptr;
    for (QWidget *w : {_divisorDeMas, static_cast<QWidget *>(_verMas)}) {
        // Taken out and hidden at once, because deleteLater waits for the event loop and until
        // then both would keep their place in the column.
        _columnaDeHitos->removeWidget(w);
        w->hide();
        w->deleteLater(); // the link is still inside its own tap
    }
    // Cleared although both widgets live a moment longer: with no link, a further call stops at
    // the check at the top.
    _divisorDeMas = nullptr;
    _verMas = nullptr;
}

QWidget *CuerpoDelExpediente::_recorrido() {
    const QList<RadarPaso> pasos = _ficha.recorridoPorFecha();
    auto *w = new QWidget;
    auto *col = columnaEn(w);
    col->addWidget(cabeceraDeTarjeta(u"POR DÓNDE HA IDO"_s,
                                     Letra::mono(10, {.color = &Colores::apagado, .em = 0.1}),
                                     QString::number(pasos.size()) + u" tramos"_s));
    col->addSpacing(4);
    col->addWidget(new TextoConTramos(
        {{u"Cada tramo es una judicatura con actividad propia. "_s, std::nullopt, std::nullopt},
         {u"Pueden solaparse"_s, 700, Tinta(&Colores::texto)},
         {u": la causa principal y un incidente de apelación corren a la vez."_s, std::nullopt,
          std::nullopt}},
        Letra::manrope(12, {.alto = 1.55, .color = &Colores::apagado})));
    // Without a known court no stretch is marked as the present one.
    const std::optional<QString> aqui = _ficha.causa.judicatura ? _ficha.causa.judicatura->id : std::nullopt;
    for (const RadarPaso &paso : pasos) {
        col->addSpacing(12);
        col->addWidget(divisor());
        col->addSpacing(12);
        const std::optional<QString> nombre = paso.judicatura ? paso.judicatura->nombre : std::nullopt;
        // Compared by id and not by name. Each stretch is judged on its own, so a court the case
        // has come back to is marked in every stretch it has.
        const bool esAqui = aqui && paso.judicatura && paso.judicatura->id == aqui;
        auto *linea = new QWidget;
        // The gap is zero because the mark brings its own leading spaces. A long name sends the
        // mark to a second line instead of being squeezed by it.
        auto *fl = new FilaQueSeParte(0, 2, false, linea);
        fl->addWidget(texto(nombre.value_or(u"Judicatura no consta"_s),
                            Letra::manrope(12.5, {.alto = 1.45, .color = &Colores::tinta, .peso = 600})));
        if (esAqui)
            fl->addWidget(texto(u"  AQUÍ AHORA"_s,
                                Letra::mono(8.5, {.alto = 2.1, .color = &Colores::magenta, .peso = 700})));
        col->addWidget(linea);
        col->addSpacing(3);
        QString fechas = formato::fecha(paso.desde);
        // A stretch without an end shows its start date alone.
        if (paso.hasta)
            fechas += u" — "_s + formato::fecha(paso.hasta);
        col->addWidget(texto(fechas + u" · "_s + QString::number(paso.actuaciones) + u" actuaciones"_s,
                             Letra::mono(11, {.color = &Colores::apagado})));
    }
    return tarjeta(w, QMarginsF(18, 18, 18, 18));
}

QWidget *CuerpoDelExpediente::_datos() {
    const RadarCausa &c = _ficha.causa;
    // The entry date is formatted only when there is one; a missing date reaches the card as no
    // value and reads "No consta", like the other fields. The text in juezEs goes under the
    // divider as the card's note.
    return new TarjetaDeDatos(
        u"Datos del expediente"_s,
        {{u"Judicatura"_s, c.judicatura ? c.judicatura->nombre : std::nullopt},
         {u"Materia"_s, c.materia},
         {u"Acción"_s, c.tipoAccion},
         {u"Ingreso"_s, c.fechaIngreso ? std::optional(formato::fecha(c.fechaIngreso)) : std::nullopt},
         {u"Juez"_s, _ficha.ponente}},
        _ficha.juezEs);
}

QWidget *CuerpoDelExpediente::_partes() {
    auto *w = new QWidget;
    auto *col = columnaEn(w);
    col->addWidget(texto(u"PARTES"_s, Letra::mono(10, {.color = &Colores::apagado, .em = 0.1})));
    col->addSpacing(13);
    // No parties is shown as still loading, not as a case without any.
    if (_ficha.causa.partes.isEmpty())
        col->addWidget(new Esqueleto(2));
    bool primera = true;
    for (const RadarParte &parte : _ficha.causa.partes) {
        if (!primera)
            col->addSpacing(13);
        primera = false;
        QStringList tipo;
        // esActor has three states. When it has no value no side is written and the line takes the
        // muted colour. With false and a type of " Procesado ", the line reads "DEMANDADO ·
        // PROCESADO" in gold.
        if (parte.esActor)
            tipo.append(*parte.esActor ? u"Actor"_s : u"Demandado"_s);
        if (const QString t = parte.tipo.value_or(QString()).trimmed(); !t.isEmpty())
            tipo.append(t);
        // With neither a side nor a type there is no line at all, so the name is not left under an
        // empty one.
        if (!tipo.isEmpty()) {
            const Tinta tono = !parte.esActor
                                   ? Tinta(&Colores::apagado)
                                   : (*parte.esActor ? Tinta(&Colores::magenta) : Tinta(&Colores::oro));
            col->addWidget(
                texto(tipo.join(u" · "_s).toUpper(), Letra::mono(9.5, {.color = tono, .em = 0.08})));
        }
        col->addSpacing(3);
        col->addWidget(texto(parte.nombre.value_or(QString()),
                             Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::tintaMedia})));
        if (const auto rep = lectura::representaDe(parte))
            col->addWidget(texto(u"Representado por "_s + *rep,
                                 Letra::manrope(11, {.alto = 1.45, .color = &Colores::apagado})));
    }
    return tarjeta(w, QMarginsF(20, 20, 20, 20));
}

} // namespace tavia::radar
