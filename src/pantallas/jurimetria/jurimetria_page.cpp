/*
 * Builds the statistics page once and from then on only refills it. The constructor stacks a
 * heading, a search area and a body of blocks, then hands the three to the list that scrolls them.
 * Searches and filter changes go to the controller, whose signals come back to redraw everything
 * through _mostrar, to redraw just the filter row through _ponerLaFila, or to scroll to the top. A
 * tap on a figure takes the path through abrirCifra, which turns the figure's extras into a filter
 * and stacks a page of cases.
 */
#include "jurimetria_page.h"

#include "bloques.h"
#include "causas_de_la_cifra.h"
#include "marca/marca.h"
#include "piezas/arbol_de_categorias.h"
#include "piezas/busqueda.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

using namespace jurimetria;

namespace {

constexpr qreal kAnchoMaximo = 1280;

// Returns a widget without a parent and hands its layout back through capa, so the caller must
// place the widget somewhere that takes ownership.
QWidget *columna(QVBoxLayout *&capa) {
    auto *w = new QWidget;
    capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    return w;
}

} // namespace

// Both references must outlive the page: _compendio is kept as a reference and passed on to each
// page of cases that abrirCifra opens.
JurimetriaPage::JurimetriaPage(const Jurimetria &jurimetria, const compendio::Compendio &compendio,
                               QWidget *padre)
    : QWidget(padre), _controlador(new ControladorDeJurimetria(jurimetria, compendio, this)),
      _compendio(compendio), _desplazamiento(new Desplazamiento(this)) {
    setAccessibleName(u"Jurimetría"_s);
    const Abrir abrir = [this](const Apertura &a) { abrirCifra(a); };

    QVBoxLayout *capaDelTitular = nullptr;
    QWidget *titular = columna(capaDelTitular);
    capaDelTitular->addWidget(new ConElIsotipo(new Texto(
        u"Jurimetría"_s,
        Letra::manrope(20, {.alto = 1.2, .color = Tinta(&Colores::tinta), .em = -0.02, .peso = 800}))));
    capaDelTitular->addSpacing(5);
    _subtitulo = new Texto(
        {}, Letra::manrope(11.5, {.alto = 1.5, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400}));
    capaDelTitular->addWidget(_subtitulo);

    QVBoxLayout *capaDelBuscador = nullptr;
    QWidget *buscador = columna(capaDelBuscador);
    OpcionesDeBusqueda opciones;
    opciones.pista = u"Busca por concepto o palabra exacta…"_s;
    opciones.textoDelBoton = u"Analizar"_s;
    // The callbacks reach _caja through this when they run, so they can be written before the box
    // exists.
    opciones.alBuscar = [this] { _controlador->buscar(_caja->controlador()->text()); };
    opciones.alBorrar = [this] {
        _caja->controlador()->clear();
        _controlador->buscar(QString());
    };
    _caja = new CajaDeBusqueda(opciones);
    _caja->controlador()->setAccessibleName(u"Buscar en la jurimetría"_s);
    capaDelBuscador->addWidget(_caja);
    capaDelBuscador->addSpacing(14);
    _filtros =
        new FilaDeFiltros([this](const compendio::FiltrosPuestos &f) { _controlador->cambiarFiltros(f); },
                          [this] { _controlador->limpiar(); }, [this] { _controlador->alternarFavoritas(); });
    capaDelBuscador->addWidget(_filtros);

    QVBoxLayout *capa = nullptr;
    QWidget *cuerpo = columna(capa);
    capa->setSpacing(12);
    // The wait gets a holder of its own, so it can come and go without disturbing the order of the
    // body; a hidden holder takes no room in the layout.
    _lugarDeEspera = new QWidget;
    auto *capaDeEspera = new QVBoxLayout(_lugarDeEspera);
    capaDeEspera->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_lugarDeEspera);
    _error = new TextoDeFallo(QString());
    capa->addWidget(_error);
    _ninguna = new Texto(
        {}, Letra::manrope(12.5, {.alto = 1.55, .color = Tinta(&Colores::texto), .em = 0, .peso = 400}));
    capa->addWidget(_ninguna);
    _cifras = new Cifras(abrir);
    _tendencia = new BloqueDeTendencia(abrir);
    _categorias = new BloqueDeCategorias(abrir);
    _global = new BloqueDeRanking(u"Resultado global"_s, false, abrir);
    _tribunales = new BloqueDeTribunales(abrir);
    _casacion = new BloqueDeRanking(u"Resultado en casación"_s, true, abrir);
    _ponentes = new BloqueDePonentes(abrir);
    _mapaDePonentes = new BloqueDeMapa(BloqueDeMapa::Clase::ponentes, abrir);
    _mapaDeCriterio = new BloqueDeMapa(BloqueDeMapa::Clase::criterio, abrir);
    // This list sets the order on the page and is also what _mostrar hides while there is no
    // result. A block left out of it would be neither laid out nor hidden.
    _bloques = {_cifras,   _tendencia, _categorias,     _global,        _tribunales,
                _casacion, _ponentes,  _mapaDePonentes, _mapaDeCriterio};
    for (QWidget *b : _bloques) {
        // An explicit hide survives the parent being shown, so no block appears empty before the
        // first answer.
        b->hide();
        capa->addWidget(b);
    }
    // The notice stands outside _bloques, so it stays in view while loading and after a failure.
    // The stretch takes the spare height and keeps short content at the top.
    capa->addWidget(descargo());
    capa->addStretch(1);

    _pagina = new ListaConBuscadorFijo(_desplazamiento, titular, buscador, cuerpo, kAnchoMaximo);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(_pagina);

    connect(_controlador, &ControladorDeJurimetria::cambio, this, &JurimetriaPage::_mostrar);
    // The subject's facets arrive after its figures: drawing the blocks again would take away the
    // keyboard focus and the place the user already reached in them.
    connect(_controlador, &ControladorDeJurimetria::cambioDeLaFila, this, &JurimetriaPage::_ponerLaFila);
    connect(_controlador, &ControladorDeJurimetria::alPrincipio, this,
            [this] { alPrincipio(_desplazamiento); });
    // The first drawing and the connections come before arrancar, so a signal sent during the
    // start already finds its slots and a page in a known state.
    _mostrar();
    _controlador->arrancar();
}

// isVisibleTo asks whether the line would show if the page did, so the result holds even with the
// page off screen. The text alone is not enough: _mostrar also sets it while a load hides it.
QString JurimetriaPage::error() const {
    return _error->isVisibleTo(this) ? _error->texto() : QString();
}

// The visibility test matters here because _mostrar does not clear this text when it hides the
// line; an old sentence may still be inside.
QString JurimetriaPage::ningunaCausa() const {
    return _ninguna->isVisibleTo(this) ? _ninguna->texto() : QString();
}

// The filter is worked out at the moment of the tap, so the new page keeps the one that applied
// then.
void JurimetriaPage::abrirCifra(const Apertura &a) {
    const FiltroDeLaCifra filtro = _controlador->filtroDeLaCifra(a.extras);
    rutas::abrirPagina(this, new CausasDeLaCifra(a.titulo, a.subtitulo, filtro, _compendio),
                       rutas::Como{.modo = rutas::Como::Modo::apilar, .desde = u"Jurimetría"_s});
}

void JurimetriaPage::_mostrar() {
    const ControladorDeJurimetria &c = *_controlador;
    const auto &r = c.resultado();

    // The answer's own heading wins, then the sentence for the Court; the general one also serves
    // before there is any result.
    if (r && r->cabeceraEs)
        _subtitulo->setTexto(*r->cabeceraEs);
    else if (r && r->esDeLaCorte())
        _subtitulo->setTexto(
            u"Explora cómo resuelve la Corte Constitucional: sus decisiones por categoría y por ponente."_s);
    else
        _subtitulo->setTexto(
            u"Explora cómo resuelve el contencioso tributario del Ecuador: tendencias, distribución por "
            u"tribunal y categoría, y el análisis predictivo de tu propio caso."_s);

    // Done ahead of the early return below, so the filter row follows the controller during a load
    // or a failure too.
    _ponerLaFila();

    const bool cargando = c.cargando();
    if (cargando && !_espera) {
        _espera = new EsperaConTope([this] { _controlador->consultar(); }, new Esqueleto(6));
        _lugarDeEspera->layout()->addWidget(_espera);
    } else if (!cargando && _espera) {
        // deleteLater keeps the widget alive until the event loop runs again, in case this call
        // began inside its own callback. Clearing the pointer now makes esperando() false at once
        // and lets the next load create a new wait.
        _espera->deleteLater();
        _espera = nullptr;
    }
    _lugarDeEspera->setVisible(cargando);
    _error->setVisible(!cargando && c.error());
    _error->setTexto(c.error().value_or(QString()));

    const bool conResultado = !cargando && r;
    // Zero comparable cases only adds this line; the blocks are still filled below, and each one's
    // own test decides whether it shows.
    _ninguna->setVisible(conResultado && r->comparables == 0);
    if (conResultado && r->comparables == 0)
        _ninguna->setTexto(u"Ninguna causa casa con estos filtros."_s +
                           (c.filtro().puestos.categoria.isEmpty()
                                ? QString()
                                : u" El corpus todavía no está clasificado por categoría."_s));
    // Hidden, never destroyed, while a request runs: what the user opened stays open.
    if (!conResultado) {
        for (QWidget *b : _bloques)
            b->hide();
        return;
    }
    const JurimetriaObservatorio &o = *r;
    const QString favorablesA = o.favorablesA.value_or(u"al contribuyente"_s);
    _cifras->poner(o);
    _cifras->show();
    _tendencia->poner(o);
    // A block whose answer has nothing to show is left out: a skeleton there would never fill.
    _categorias->poner(o);
    // vacio() is asked after poner, so that it speaks of this answer and not of the previous one.
    _categorias->setVisible(!_categorias->vacio());
    const Redaccion redaccion = redaccionDe(o);
    // A copy, because the labels are changed for display and the controller's result must stay as
    // it came.
    QList<JurimetriaGrupo> resultado = o.resultado;
    for (JurimetriaGrupo &g : resultado)
        if (g.codigo) {
            const QString texto = redaccion(*g.codigo);
            // When the wording gives back the code itself there is nothing better to show, so the
            // group keeps the label it arrived with.
            if (texto != *g.codigo)
                g.etiqueta = texto;
        }
    _global->poner(resultado);
    _global->setVisible(!_global->vacio());
    // One court with a base above zero is enough: bases 0, 0 and 4 show the block, while 0, 0 and
    // 0, or an empty list, hide it.
    const bool conTribunales = !o.noAplica.contains(u"porTribunal"_s) &&
                               std::any_of(o.porTribunal.cbegin(), o.porTribunal.cend(),
                                           [](const auto &t) { return t.favorables.base > 0; });
    _tribunales->setVisible(conTribunales);
    if (conTribunales)
        _tribunales->poner(o.porTribunal, favorablesA);
    const bool conCasacion = !o.noAplica.contains(u"enCasacion"_s);
    if (conCasacion)
        _casacion->poner(o.enCasacion);
    // When cassation does not apply, poner was skipped and the block may still hold an earlier
    // subject's data, so conCasacion is tested before vacio().
    _casacion->setVisible(conCasacion && !_casacion->vacio());
    // The heat table and the plain list of ponentes are alternatives. Each branch hides one and
    // shows the other, since the previous answer may have used the opposite one.
    const bool conMapa = !o.mapaDePonentes.isEmpty();
    _mapaDePonentes->setVisible(conMapa);
    if (conMapa) {
        _mapaDePonentes->poner(o);
        _ponentes->hide();
    } else {
        _ponentes->show();
        _ponentes->poner(o.porPonente, favorablesA);
    }
    _mapaDeCriterio->poner(o);
    _mapaDeCriterio->setVisible(!_mapaDeCriterio->vacio());
}

// Runs both from _mostrar and alone when only the row changes, so it must cope with there being no
// result yet and must not touch the blocks.
void JurimetriaPage::_ponerLaFila() {
    const ControladorDeJurimetria &c = *_controlador;
    const LoQueAplica aplica = loQueAplicaALaMateria(c.resultado());
    DatosDeLaFila datos;
    // The row is drawn from the filter in course, while the no-match line in _mostrar reads
    // filtro().
    const JurimetriaFiltro enCurso = c.filtroEnCurso();
    datos.filtros = enCurso.puestos;
    datos.facetas = c.facetas();
    datos.categorias = c.categorias();
    // The closure carries its own copy of the categories, so it can be called after this method
    // has returned.
    datos.nombreDeCategoria = [cats = c.categorias()](const QString &v) {
        return nombreDeCategoria(cats, v);
    };
    datos.favoritos = enCurso.favoritas;
    datos.soloFavoritas = enCurso.favoritas;
    datos.noAplican = aplica.noAplican;
    datos.resultados = aplica.resultados;
    datos.apelacion = aplica.apelacion;
    _filtros->poner(datos);
}

} // namespace tavia
