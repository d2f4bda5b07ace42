/*
 * Searches a body of legal material split into four divisions and shows the answers as a scrolling
 * list under a search field and filter chips. A tab, a chip or a search changes the division, the
 * filters or the text, then calls consultar(), whose coroutine asks the service and repaints chips
 * and body when it starts and when it ends. Consultas keep their own result; the other divisions
 * share one. Each result is stored with the key of the query it answers, so a further page joins
 * only rows of that same query. The painters compare before rebuilding, which keeps widgets and
 * keyboard focus steady.
 */
#include "normativa_page.h"
#include "common/intentar.h"
#include "lista_de_normativa.h"

#include "marca/marca.h"
#include "piezas/abrir.h"
#include "piezas/accesible.h"
#include "piezas/busqueda.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/franja_lateral.h"
#include "piezas/hoja.h"
#include "piezas/parrafo.h"
#include "piezas/recortado.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas_de_normativa.h"
#include "runtime/errores.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

namespace {

// Shown when a request brings no value at all, and handed to loQueDijo() as the fallback when an
// answer comes without data.
const QString kNoSePudo = u"No se pudo consultar la normativa en este momento."_s;
const QString kSinResultados = u"Sin resultados para esa búsqueda."_s;

// `clave` is compared with _division and sent to the service; `una` and `muchas` name the counted
// rows.
struct Division {
    QString clave, rotulo, una, muchas, pista;
};

// The order here is the order of the tabs. The list is built once and lives as long as the
// program, so references into it stay valid. Consultas leave `una` and `muchas` empty because
// _pintarCuerpo() writes their count and link out in full.
const QList<Division> &divisiones() {
    static const QList<Division> d{
        {u"normas"_s, u"Normas"_s, u"norma"_s, u"normas"_s, u"Busque una norma por su nombre…"_s},
        {u"tratados"_s, u"Tratados"_s, u"tratado"_s, u"tratados"_s, u"Busque un tratado por su nombre…"_s},
        {u"resoluciones"_s, u"Resoluciones"_s, u"resolución"_s, u"resoluciones"_s,
         u"Busque una resolución por su nombre…"_s},
        {u"consultas"_s, u"Consultas"_s, QString(), QString(), u"Busque en las absoluciones…"_s}};
    return d;
}

// An unknown key gives the first division, normas, so callers need no check for a missing one.
const Division &divisionDe(const QString &clave) {
    for (const Division &d : divisiones())
        if (d.clave == clave)
            return d;
    return divisiones().first();
}

// An unset filter and one set to empty text come out alike, so they make the same query key.
QString textoDe(const std::optional<QString> &t) {
    return t.value_or(QString());
}

// A strip that scrolls sideways when its row is wider than the column.
QScrollArea *franjaLateral(QWidget *fila) {
    auto *franja = new FranjaLateral(fila);
    // The height is read from the row once, here, so the row must already hold its tabs or chips
    // when it is passed in.
    franja->setFixedHeight(fila->sizeHint().height());
    return franja;
}

QString etiquetaDeFaceta(const QList<NormativaFaceta> &facetas, const QString &valor) {
    for (const auto &f : facetas)
        if (f.valor == valor)
            return conMayuscula(f.valor);
    return conMayuscula(valor);
}

} // namespace

NormativaPage::NormativaPage(const NormativaApi &api, QString division, QWidget *padre)
    : QWidget(padre), _api(api), _division(std::move(division)), _desplazamiento(new Desplazamiento(this)) {
    // Heading: the isotype beside the title, then what the area holds.
    auto *cabecera = new QWidget;
    auto *cc = new QVBoxLayout(cabecera);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(3);
    cc->addWidget(new ConElIsotipo(
        new Texto(u"Normativa"_s, Letra::manrope(20, {.color = &Colores::tinta, .peso = 800}))));
    cc->addWidget(new Parrafo({Trozo{u"Las normas con su articulado, los tratados, las resoluciones y lo que "
                                     u"las entidades contestaron "
                                     u"a quien les consultó. "_s,
                                     std::nullopt,
                                     std::nullopt,
                                     false,
                                     {}},
                               Trozo{u"No obligan igual"_s, 700, &Colores::tintaMedia, false, {}},
                               Trozo{u": la ley obliga a todos; la absolución, sólo a quien consultó."_s,
                                     std::nullopt,
                                     std::nullopt,
                                     false,
                                     {}}},
                              Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::apagado})));

    // The search block, pinned while the list scrolls.
    auto *buscador = new QWidget;
    auto *bc = new QVBoxLayout(buscador);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->setSpacing(0);
    // A lasting holder whose content _pintarDivisiones() empties and refills; the tabs keep their
    // place in the search block across repaints. _chips below works the same way for
    // _pintarChips().
    _divisiones = new QWidget;
    new QVBoxLayout(_divisiones);
    _divisiones->layout()->setContentsMargins(0, 0, 0, 0);
    bc->addWidget(_divisiones);
    bc->addSpacing(10);
    tavia::OpcionesDeBusqueda opciones;
    opciones.pista = divisionDe(_division).pista;
    opciones.alBuscar = [this] { buscar(); };
    // The field is cleared first because buscar() reads its text from there; the search that
    // follows goes out with empty text.
    opciones.alBorrar = [this] {
        _caja->controlador()->clear();
        buscar();
    };
    opciones.textoDelBoton = u"Buscar"_s;
    _caja = new CajaDeBusqueda(opciones);
    bc->addWidget(_caja);
    bc->addSpacing(9);
    _chips = new QWidget;
    new QVBoxLayout(_chips);
    _chips->layout()->setContentsMargins(0, 0, 0, 0);
    bc->addWidget(_chips);

    _cuerpo = new QWidget;
    auto *cuerpo = new QVBoxLayout(_cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(10);

    _lista = new ListaConBuscadorFijo(_desplazamiento, cabecera, buscador, _cuerpo, 1180);
    // Made after the search block, so that the field, not the rows, is the first place the
    // keyboard goes when the window comes up.
    _filas = new ListaDeNormativa(_cuerpo);
    // The list is a child of the body but not yet in its layout; it stays hidden until
    // _pintarCuerpo() has rows to show.
    _filas->hide();
    _filas->setAlPulsar([this](int fila, const PiezaDeFila &pieza) { _pulsar(fila, pieza); });
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_lista);
    // consultar() repaints chips and body but not the tabs, so the tabs need this call of their
    // own. It comes last because its painting uses the field, the holders and the list made above.
    _pintarDivisiones();
    _pintarChips();
    _pintarCuerpo();
    consultar();
}

NormativaPage::~NormativaPage() = default;

// Decides which of the two results, keys, sets of filters and service calls is in use.
bool NormativaPage::_esConsultas() const {
    return _division == u"consultas";
}

// Identifies a query on the shared result. Empty filters keep their place, so the same value under
// another filter gives another key: normas, "iva" and tipo "ley" give normas|iva|||ley||, with |
// standing for the separator. The division must stay first, since _pintarCuerpo() reads it back
// from there.
QString NormativaPage::_claveDeNormas() const {
    return QStringList{_division,
                       _texto,
                       textoDe(_filtros.entidad),
                       textoDe(_filtros.materia),
                       textoDe(_filtros.tipo),
                       textoDe(_filtros.estado),
                       textoDe(_filtros.marca)}
        .join(QChar(0x1F));
}

// Needs no division, as one division alone uses it. The filters are separate fields from those of
// the norms, while the text is shared by both.
QString NormativaPage::_claveDeConsultas() const {
    return QStringList{_texto, textoDe(_filtros.anio), textoDe(_filtros.norma),
                       textoDe(_filtros.entidadDeConsultas)}
        .join(QChar(0x1F));
}

// The task is not awaited. A QCoro task starts running inside the call, so the loading state is
// painted before the first wait.
void NormativaPage::consultar(bool mas) {
    _consultar(mas);
}

// Here the field's text becomes the text of the query. Typing alone leaves _texto, and so the keys
// and the "more" link, as they were.
void NormativaPage::buscar() {
    _texto = _caja->controlador()->text().trimmed();
    consultar();
}

void NormativaPage::filtrar(const Filtros &filtros) {
    _filtros = filtros;
    alPrincipio(_desplazamiento);
    consultar();
}

void NormativaPage::cambiarDeDivision(const QString &division) {
    // Tapping the tab already chosen would otherwise drop its filters and ask again.
    if (division == _division)
        return;
    _division = division;
    // Entity and type do not carry over to another division; text, materia, estado and marca do.
    // They are reset before consultar(), which builds both key and request from _filtros.
    _filtros.tipo.reset();
    _filtros.entidad.reset();
    _caja->controlador()->setPlaceholderText(divisionDe(division).pista);
    _caja->controlador()->setAccessibleName(divisionDe(division).pista);
    alPrincipio(_desplazamiento);
    // The tabs are repainted here because the request repaints only chips and body.
    _pintarDivisiones();
    consultar();
}

// Numbers the request, paints the loading state, waits, and stores the answer if it is still the
// latest. With `mas` it asks for the next page, but falls back to a fresh query when the rows held
// answer a different key.
QCoro::Task<> NormativaPage::_consultar(bool mas) {
    // If a second search starts while the first waits, they hold 1 and 2; answer 1 then finds
    // _pedido at 2 and is dropped. It must leave _cargando alone, because that now belongs to
    // request 2.
    const int pedido = ++_pedido;
    _cargando = true;
    _error.reset();
    _pintarChips();
    _pintarCuerpo();
    // The page may be destroyed during the wait. After it, `yo` is tested before _pedido, because
    // a member of a destroyed page must not be read.
    QPointer<NormativaPage> yo(this);
    const NormativaApi &api = _api;
    // Both outcomes live at function scope: GCC 12 may free a block's locals twice across a co_await.
    svc::Intento<svc::ResponseModel<ConsultasResultado>> deConsultas;
    svc::Intento<svc::ResponseModel<NormativaResultado>> deNormas;
    if (_esConsultas()) {
        // Taken before the wait, so the key stored with the rows describes the query that was
        // sent.
        const QString clave = _claveDeConsultas();
        // "More" continues only the rows of the query on screen.
        const bool seguir = mas && _consultas && _consultasResponden == clave;
        FiltrosDeConsultas filtros;
        filtros.texto = _texto;
        bool ok = false;
        // Empty text does not convert and leaves `ok` false, so no year is sent; "2021" sends
        // 2021.
        const qint64 anio = textoDe(_filtros.anio).toLongLong(&ok);
        if (ok)
            filtros.anio = anio;
        filtros.entidad = _filtros.entidadDeConsultas;
        // A fresh query starts at 0. A continuation starts where the last page said: with
        // `siguiente` at 50 it asks from 50.
        filtros.desde = seguir ? _consultas->siguiente.value_or(0) : 0;
        // A copy in the coroutine's own frame, which stays alive and unchanged through the wait
        // even if the filters change.
        const std::optional<QString> norma = _filtros.norma;
        deConsultas = co_await svc::intentar(api.consultas(norma, kPorPagina, filtros));
        const auto &r = deConsultas;
        if (!yo || pedido != _pedido)
            co_return;
        // On either failure the earlier rows and their key are left in place, so the body shows
        // the error above them.
        if (!r.valor) {
            _error = kNoSePudo;
        } else if (!r.valor->data) {
            _error = loQueDijo(r.valor->messages, kNoSePudo);
        } else if (seguir) {
            // The new page supplies the total, the facets and the next `siguiente`; only the rows
            // are joined, old ones first. The key and _puestaDeConsultas stay the same, which
            // tells _ponerFilas() to append instead of replacing.
            ConsultasResultado junto = *r.valor->data;
            junto.filas = _consultas->filas + r.valor->data->filas;
            _consultas = std::move(junto);
        } else {
            _consultas = *r.valor->data;
            _consultasResponden = clave;
            // A new number marks a different set of rows, so _ponerFilas() replaces what the list
            // holds.
            ++_puestaDeConsultas;
        }
    } else {
        const QString clave = _claveDeNormas();
        // The division is part of this key, so a further page of tratados cannot be joined to rows
        // of normas.
        const bool seguir = mas && _normas && _normasResponden == clave;
        OpcionesDeBusqueda opciones;
        opciones.division = _division;
        opciones.entidad = _filtros.entidad;
        opciones.materia = _filtros.materia;
        opciones.tipo = _filtros.tipo;
        opciones.estado = _filtros.estado;
        // One filter feeds two flags, so at most one of them is true.
        opciones.troncal = _filtros.marca == u"troncal"_s;
        opciones.deEscaneo = _filtros.marca == u"escaneo"_s;
        opciones.desde = seguir ? _normas->siguiente.value_or(0) : 0;
        const QString texto = _texto;
        deNormas = co_await svc::intentar(api.buscar(texto, kPorPagina, opciones));
        const auto &r = deNormas;
        if (!yo || pedido != _pedido)
            co_return;
        if (!r.valor) {
            _error = kNoSePudo;
        } else if (!r.valor->data) {
            _error = loQueDijo(r.valor->messages, kNoSePudo);
        } else if (seguir) {
            NormativaResultado junto = *r.valor->data;
            junto.filas = _normas->filas + r.valor->data->filas;
            _normas = std::move(junto);
        } else {
            _normas = *r.valor->data;
            _normasResponden = clave;
            ++_puestaDeNormas;
        }
    }
    // Reached only by the latest request, whether it succeeded or failed; earlier ones have
    // already returned. It is cleared before painting because the painters read it for the link
    // and the empty sentence.
    _cargando = false;
    _pintarChips();
    _pintarCuerpo();
}

// ---- Division switch and chips ------------------------------------------------------------------

void NormativaPage::_pintarDivisiones() {
    // Lives until the end of the function, so its scope covers both the removal of the old tabs
    // and the making of the new ones, which carry the same object names.
    const accesible::FocoEnSuSitio foco(_divisiones);
    auto *capa = _divisiones->layout();
    // The chip or tab that asked for this may still be running its tap: it goes afterwards.
    while (QLayoutItem *i = capa->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            // Deletion waits for the event loop; hiding now keeps the old row from showing beside
            // the new one.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that item does not delete its widget;
        // each needs its own removal.
        delete i;
    }
    auto *fila = new QWidget;
    auto *f = new QHBoxLayout(fila);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(4);
    for (const Division &d : divisiones()) {
        const bool actual = d.clave == _division;
        auto *rotulo =
            new Texto(d.rotulo, Letra::manrope(11.5, {.color = actual ? Tinta(QColor(0x16, 0x12, 0x2E))
                                                                      : Tinta(&Colores::apagado),
                                                      .peso = 600}));
        rotulo->setMaximoDeLineas(1);
        // Without this minimum the row could squeeze the names when the column is narrow, where
        // the strip should scroll instead.
        rotulo->setMinimumWidth(rotulo->sizeHint().width());
        auto *caja =
            new Caja(rotulo,
                     {.relleno = actual ? std::optional<Tinta>(QColor(0xE8, 0x5A, 0xA6)) : std::nullopt,
                      .borde = std::nullopt,
                      .radio = 8},
                     QMarginsF(12, 8, 12, 8));
        const QString clave = d.clave;
        auto *tab = new Pulsable(
            caja, [this, clave] { cambiarDeDivision(clave); }, d.rotulo);
        // The name depends on the key alone, so it is the same before and after a repaint.
        tab->setObjectName(u"division-"_s + d.clave);
        tab->setRadioDelFoco(8);
        // The chosen tab is otherwise told apart by colour alone, which a screen reader does not
        // convey.
        tab->setAccessibleDescription(actual ? u"Elegida"_s : QString());
        f->addWidget(tab);
    }
    auto *marco = new Caja(fila, {.relleno = &Colores::hundido, .borde = &Colores::borde, .radio = 10},
                           QMarginsF(3, 3, 3, 3));
    // The box is as wide as its tabs; the strip scrolls it sideways when the column is narrower.
    auto *ancho = new QWidget;
    auto *a = new QHBoxLayout(ancho);
    a->setContentsMargins(0, 0, 0, 0);
    a->addWidget(marco);
    a->addStretch(1);
    capa->addWidget(franjaLateral(ancho));
}

// Shows the options in a sheet and applies the choice through `poner`. The parameters are taken by
// value because the coroutine goes on after the chip's action has returned.
QCoro::Task<> NormativaPage::_elegir(QString titulo,
                                     QList<std::tuple<QString, QString, std::optional<int>>> opciones,
                                     std::function<void(Filtros &, QString)> poner) {
    QList<OpcionDeHoja> lista;
    for (const auto &[valor, texto, cuantas] : opciones)
        lista.append({valor, texto, cuantas});
    QPointer<NormativaPage> yo(this);
    const std::optional<QString> elegida = co_await elegirEnHoja(this, lista, titulo);
    // Nothing changes and no request is made when the sheet closes without a choice or the page is
    // gone.
    if (!yo || !elegida)
        co_return;
    // Copied after the wait, so the choice is added to the filters in force now, not to those of
    // the moment the sheet opened.
    Filtros f = _filtros;
    poner(f, *elegida);
    filtrar(f);
}

// Anything new that a chip shows or offers must be added here too, or _pintarChips() will keep the
// old chips.
QString NormativaPage::_firmaDeLosChips() const {
    // Everything the chips show or offer; the same signature makes the same chips.
    const QChar campo(0x1F);
    QStringList partes{_division,
                       _claveDeNormas(),
                       _claveDeConsultas(),
                       textoDe(_filtros.anio),
                       textoDe(_filtros.norma),
                       textoDe(_filtros.entidadDeConsultas)};
    if (!_esConsultas() && _normas) {
        // Only whether there are scanned norms matters to the chips: going from 3 to 5 changes
        // nothing, going from 0 to 1 brings in a chip.
        partes.append(QString::number(_normas->totalDeEscaneo > 0));
        // The counts matter although no chip shows them: each chip's action holds a copy of its
        // options, counts included, and would open a sheet with old numbers.
        for (const auto *l : {&_normas->materias, &_normas->tipos, &_normas->estados})
            for (const NormativaFaceta &f : *l)
                partes.append(f.valor + campo + QString::number(f.cuantas) + campo + textoDe(f.rotulo));
        for (const NormativaEntidad &e : _normas->entidades)
            partes.append(e.valor + campo + e.texto);
    } else if (_esConsultas() && _consultas) {
        for (const auto *l : {&_consultas->entidades, &_consultas->anios, &_consultas->normas})
            for (const FacetaDeConsultas &f : *l)
                partes.append(f.valor + campo + QString::number(f.cuantas) + campo + f.texto);
    }
    // Entries are joined with a different separator from the one inside them, so the end of one
    // entry cannot be taken for a field of the next.
    return partes.join(QChar(0x1E));
}

void NormativaPage::_pintarChips() {
    // A request that starts, or a page that continues the rows, mostly leaves the chips as they
    // were: they are made again only when what they show changed.
    QString firma = _firmaDeLosChips();
    if (firma == _chipsPuestos)
        return;
    _chipsPuestos = std::move(firma);
    const accesible::FocoEnSuSitio foco(_chips);
    auto *capa = _chips->layout();
    // The chip or tab that asked for this may still be running its tap: it goes afterwards.
    while (QLayoutItem *i = capa->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    auto *fila = new QWidget;
    auto *f = new QHBoxLayout(fila);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(6);
    // Wraps a change to the filters as a tap action. The filters are copied when the tap comes,
    // not when the chip is made, and go through filtrar(), which scrolls to the top and asks
    // again. It also serves to set a mark, not just to remove a filter.
    const auto quitar = [this](std::function<void(Filtros &)> cambio) {
        return [this, cambio] {
            Filtros nuevo = _filtros;
            cambio(nuevo);
            filtrar(nuevo);
        };
    };
    // A chip is named after its filter, in force or to be set: a filter taken away leaves the
    // keyboard on the chip that sets it again.
    const auto puesto = [&](const QString &filtro, const QString &texto,
                            std::function<void(Filtros &)> cambio) {
        auto *chip = new ChipPuesto(texto, quitar(std::move(cambio)));
        // With the materia filter in force or not, its chip is called filtro-Materia, as the
        // helper below builds the same name from its text.
        chip->setObjectName(u"filtro-"_s + filtro);
        f->addWidget(chip);
    };
    const auto desplegable = [&](const QString &texto, std::function<void()> accion, bool sinFlecha = false) {
        auto *chip = new ChipDesplegable(texto, std::move(accion), sinFlecha);
        chip->setObjectName(u"filtro-"_s + texto);
        f->addWidget(chip);
    };
    using Opciones = QList<std::tuple<QString, QString, std::optional<int>>>;
    if (!_esConsultas()) {
        // Before the first answer an empty result stands in: filters in force still get their
        // chips, named by their raw values, and no lists are offered.
        const NormativaResultado vacio;
        const NormativaResultado &n = _normas ? *_normas : vacio;
        if (_filtros.entidad) {
            QString texto = *_filtros.entidad;
            for (const auto &e : n.entidades)
                if (e.valor == *_filtros.entidad)
                    texto = e.texto;
            puesto(u"Entidad"_s, texto, [](Filtros &x) { x.entidad.reset(); });
        }
        if (_filtros.materia)
            puesto(u"Materia"_s, etiquetaDeFaceta(n.materias, *_filtros.materia),
                   [](Filtros &x) { x.materia.reset(); });
        if (_filtros.tipo)
            puesto(u"Tipo"_s, etiquetaDeFaceta(n.tipos, *_filtros.tipo), [](Filtros &x) { x.tipo.reset(); });
        if (_filtros.estado) {
            // The label sent with the state wins; without one, the value is shown with a capital.
            QString texto = etiquetaDeFaceta(n.estados, *_filtros.estado);
            for (const auto &e : n.estados)
                if (e.valor == *_filtros.estado && e.rotulo)
                    texto = *e.rotulo;
            puesto(u"Estado"_s, texto, [](Filtros &x) { x.estado.reset(); });
        }
        // Entities are offered in this division alone, and without counts, though an entity filter
        // in force shows its chip in the others too.
        if (!_filtros.entidad && _division == u"resoluciones" && !n.entidades.isEmpty()) {
            Opciones o;
            for (const auto &e : n.entidades)
                o.append(std::make_tuple(e.valor, e.texto, std::optional<int>()));
            desplegable(u"Entidad"_s, [this, o] {
                _elegir(u"Entidad"_s, o, [](Filtros &x, QString v) { x.entidad = v; });
            });
        }
        const auto faceta = [&](const QString &titulo, const std::optional<QString> &puestoYa,
                                const QList<NormativaFaceta> &valores, bool conRotulo, bool mayuscula,
                                std::function<void(Filtros &, QString)> poner) {
            // No chip when the filter is already set, nor when there are fewer than two values,
            // since a single one leaves nothing to choose.
            if (puestoYa || valores.size() < 2)
                return;
            Opciones o;
            for (const auto &v : valores)
                o.append(std::make_tuple(v.valor,
                                         conRotulo && v.rotulo ? *v.rotulo
                                         : mayuscula           ? conMayuscula(v.valor)
                                                               : v.valor,
                                         std::optional<int>(int(v.cuantas))));
            // The options are captured by copy, because the result they come from may be replaced
            // while the chip stands.
            desplegable(titulo, [this, titulo, o, poner] { _elegir(titulo, o, poner); });
        };
        faceta(u"Materia"_s, _filtros.materia, n.materias, false, true,
               [](Filtros &x, QString v) { x.materia = v; });
        faceta(u"Tipo"_s, _filtros.tipo, n.tipos, false, false, [](Filtros &x, QString v) { x.tipo = v; });
        faceta(u"Estado"_s, _filtros.estado, n.estados, true, false,
               [](Filtros &x, QString v) { x.estado = v; });
        // A chip that works as a switch. Both marks share one field, so setting "troncal" while
        // "escaneo" is in force replaces it.
        const auto marca = [&](const QString &texto, const QString &clave) {
            if (_filtros.marca == clave)
                puesto(texto, texto, [](Filtros &x) { x.marca.reset(); });
            else
                desplegable(texto, quitar([clave](Filtros &x) { x.marca = clave; }), true);
        };
        // A mark in force keeps its chip even when the result counts no scanned norms; otherwise
        // it could not be taken off by its own chip.
        if (n.totalDeEscaneo > 0 || _filtros.marca == u"escaneo")
            marca(u"De escaneo"_s, u"escaneo"_s);
        // The mark survives a change of division, so its chip must also show outside normas while
        // it is set.
        if (_division == u"normas" || _filtros.marca == u"troncal")
            marca(u"Troncal"_s, u"troncal"_s);
        // Clears the filters of this branch in a single request; the searched text and the filters
        // of the consultas stay.
        if (_filtros.entidad || _filtros.materia || _filtros.tipo || _filtros.estado || _filtros.marca)
            desplegable(u"Limpiar"_s, quitar([](Filtros &x) {
                            x.entidad.reset();
                            x.materia.reset();
                            x.tipo.reset();
                            x.estado.reset();
                            x.marca.reset();
                        }),
                        true);
    } else {
        const ConsultasResultado vacio;
        const ConsultasResultado &c = _consultas ? *_consultas : vacio;
        // Looks up the text for a value and falls back to the value itself when the result at hand
        // does not list it.
        const auto texto = [](const QList<FacetaDeConsultas> &l, const QString &valor) {
            for (const auto &e : l)
                if (e.valor == valor)
                    return e.texto;
            return valor;
        };
        if (_filtros.entidadDeConsultas)
            puesto(u"Entidad"_s, texto(c.entidades, *_filtros.entidadDeConsultas),
                   [](Filtros &x) { x.entidadDeConsultas.reset(); });
        if (_filtros.anio)
            puesto(u"Año"_s, *_filtros.anio, [](Filtros &x) { x.anio.reset(); });
        if (_filtros.norma)
            puesto(u"Norma citada"_s, texto(c.normas, *_filtros.norma), [](Filtros &x) { x.norma.reset(); });
        const auto opciones = [](const QList<FacetaDeConsultas> &l, bool conCuenta) {
            Opciones o;
            for (const auto &e : l)
                o.append(std::make_tuple(
                    e.valor, e.texto, conCuenta ? std::optional<int>(int(e.cuantas)) : std::optional<int>()));
            return o;
        };
        // One entry is enough for a chip here, unlike the facets of the norms, which need two.
        if (!_filtros.entidadDeConsultas && !c.entidades.isEmpty())
            desplegable(u"Entidad"_s, [this, o = opciones(c.entidades, true)] {
                _elegir(u"Entidad"_s, o, [](Filtros &x, QString v) { x.entidadDeConsultas = v; });
            });
        if (!_filtros.anio && !c.anios.isEmpty())
            desplegable(u"Año"_s, [this, o = opciones(c.anios, false)] {
                _elegir(u"Año"_s, o, [](Filtros &x, QString v) { x.anio = v; });
            });
        if (!_filtros.norma && !c.normas.isEmpty())
            desplegable(u"Norma citada"_s, [this, o = opciones(c.normas, true)] {
                _elegir(u"Norma citada"_s, o, [](Filtros &x, QString v) { x.norma = v; });
            });
        if (_filtros.entidadDeConsultas || _filtros.anio || _filtros.norma)
            desplegable(u"Limpiar"_s, quitar([](Filtros &x) {
                            x.entidadDeConsultas.reset();
                            x.anio.reset();
                            x.norma.reset();
                        }),
                        true);
    }
    f->addStretch(1);
    // The strip fixes its height from the row, so it is made after the last chip is in.
    capa->addWidget(franjaLateral(fila));
}

QStringList NormativaPage::chips() const {
    QStringList r;
    // In the order they stand, left to right.
    QList<QWidget *> todos;
    // Chips replaced in a repaint remain children until the event loop deletes them; being hidden,
    // they are left out here. Visibility is asked relative to _chips, so it does not depend on the
    // window being shown.
    for (auto *c : _chips->findChildren<Pulsable *>())
        if (c->isVisibleTo(_chips))
            todos.append(c);
    // x() is relative to the parent, and the chips that remain share one row, so their positions
    // compare directly.
    std::sort(todos.begin(), todos.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (QWidget *w : todos) {
        if (auto *p = qobject_cast<ChipPuesto *>(w))
            r.append(p->texto());
        else if (auto *d = qobject_cast<ChipDesplegable *>(w))
            r.append(d->texto());
    }
    return r;
}

// Finds a chip by its exact text, those in force first; null when none shows it. The pointer is
// good only until the chips are next remade.
Pulsable *NormativaPage::chip(const QString &texto) const {
    for (auto *c : _chips->findChildren<ChipPuesto *>())
        if (c->texto() == texto && c->isVisibleTo(_chips))
            return c;
    for (auto *c : _chips->findChildren<ChipDesplegable *>())
        if (c->texto() == texto && c->isVisibleTo(_chips))
            return c;
    return nullptr;
}

// Reads the text inside the link, which changes to "Cargando…" during a request; empty when there
// is no link.
QString NormativaPage::textoDelEnlaceMas() const {
    if (!_mas)
        return {};
    const auto *t = _mas->findChild<Texto *>();
    return t ? t->texto() : _mas->etiqueta();
}

// ---- The body ---------------------------------------------------------------------------------

void NormativaPage::_pintarCuerpo() {
    // The rows go into the model first, because the shortcut below returns without touching the
    // list.
    _ponerFilas();
    const bool consultas = _esConsultas();
    // True when no result is held for this kind of division, not when a search matched nothing;
    // that case has a result with no rows.
    const bool sinResultados = consultas ? !_consultas : !_normas;
    // What the body shows: the count, whether rows, the sentence when nothing matched, the link.
    QString cuenta;
    bool hay = false;
    std::optional<QString> nada;
    std::optional<QString> mas;
    if (!sinResultados && !consultas) {
        // Named as what the rows on screen are: after a change of division that failed, they are
        // still the rows of the one before.
        const Division &d =
            divisionDe(_normasResponden.isEmpty() ? _division : _normasResponden.section(QChar(0x1F), 0, 0));
        const NormativaResultado &n = *_normas;
        // A total of 1 gives "1 norma"; 0 and 2 give "0 normas" and "2 normas".
        cuenta = miles(n.total) + u' ' + (n.total == 1 ? d.una : d.muchas);
        hay = !n.filas.isEmpty();
        // While a request runs, the empty rows belong to an earlier answer, so nothing is said
        // about matches yet.
        if (n.filas.isEmpty() && !_cargando)
            nada = kSinResultados;
        // The link continues only the query whose rows are on screen.
        if (n.siguiente && _normasResponden == _claveDeNormas())
            mas = u"Cargar "_s + QString::number(kPorPagina) + u' ' + d.muchas + u" más"_s;
    } else if (!sinResultados) {
        const ConsultasResultado &c = *_consultas;
        cuenta = miles(c.total) + u" consultas absueltas"_s;
        // The span needs both years: 2010 and 2024 add " · 2010–2024".
        if (c.desdeAnio && c.hastaAnio)
            cuenta += u" · "_s + QString::number(*c.desdeAnio) + u"–"_s + QString::number(*c.hastaAnio);
        hay = !c.filas.isEmpty();
        // The service's own sentence for an empty result is preferred; the general one is used
        // when recortado() leaves nothing of it.
        if (c.filas.isEmpty() && !_cargando)
            nada = recortado(c.vacioEs).isEmpty() ? kSinResultados : *c.vacioEs;
        if (c.siguiente && _consultasResponden == _claveDeConsultas())
            mas = u"Cargar "_s + QString::number(kPorPagina) + u" consultas más"_s;
    }
    const std::optional<QString> aviso = consultas && _consultas ? _consultas->aviso : std::nullopt;
    const auto ponerMas = [this](EnlaceCentrado *enlace, const QString &texto) {
        // Applied to a new link and to one kept in place. During a request the link has no action,
        // so tapping it cannot ask for the same page twice.
        enlace->setTexto(_cargando ? u"Cargando…"_s : texto);
        enlace->setAlPulsar(_cargando ? std::function<void()>() : [this] {
            if (!_cargando)
                consultar(true);
        });
    };

    // The widgets the body holds besides the count's and the link's texts. A page that starts or
    // continues the same rows keeps them and changes those two texts in place: widgets made anew
    // are laid out and polished a turn of the event loop later, and the window paints once more.
    FormaDelCuerpo forma{.aviso = aviso,
                         .error = _error,
                         .sinResultados = sinResultados,
                         .hay = hay,
                         .nada = nada,
                         .mas = mas.has_value()};
    // _lineaDeCuenta is null until a body with a result has been painted, which rules out the
    // shortcut before then. An equal shape also means a link already stands whenever `mas` is set,
    // so _mas can be used without a check.
    if (!sinResultados && forma == _formaDelCuerpo && _lineaDeCuenta) {
        _cuenta = cuenta;
        _lineaDeCuenta->setTexto(cuenta);
        if (mas)
            ponerMas(static_cast<EnlaceCentrado *>(_mas), *mas);
        return;
    }
    _formaDelCuerpo = std::move(forma);

    auto *capa = static_cast<QVBoxLayout *>(_cuerpo->layout());
    // Keep the keyboard where it was when the focus sat on the "more" link.
    const bool focoEnMas = _mas && _mas->hasFocus();
    // The rows stay; what stands around them (the notice, the count, the link) is made again.
    while (QLayoutItem *i = capa->takeAt(0)) {
        if (QWidget *w = i->widget(); w && w != _filas) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    // These point to widgets now waiting for deletion. Clearing them keeps textoDelEnlaceMas() and
    // the shortcut above from reaching them.
    _mas = nullptr;
    _lineaDeCuenta = nullptr;
    _nada.clear();
    _cuenta.clear();

    if (aviso)
        capa->addWidget(new Descargo(*aviso, false));
    if (_error)
        capa->addWidget(new TextoDeFallo(*_error));
    // Serves both the first wait and a first request that failed, whose error already stands
    // above. The callback sends a fresh query. _lineaDeCuenta stays null, so the next paint builds
    // the body anew.
    if (sinResultados) {
        _filas->hide();
        capa->addWidget(new EsperaConTope([this] { consultar(); }, new Esqueleto(6)));
        capa->addStretch(1);
        return;
    }
    _cuenta = cuenta;
    _lineaDeCuenta = new Texto(cuenta, Letra::manrope(11, {.color = &Colores::apagado}));
    capa->addWidget(_lineaDeCuenta);
    // An empty list would still take the column's spacing.
    capa->addWidget(_filas);
    _filas->setVisible(hay);
    if (nada) {
        _nada = *nada;
        capa->addWidget(new Texto(*nada, Letra::manrope(12.5, {.alto = 1.55, .color = &Colores::texto})));
    }
    if (mas) {
        auto *enlace = new EnlaceCentrado(*mas, {}, 12, 10);
        ponerMas(enlace, *mas);
        _mas = enlace;
        capa->addWidget(enlace);
        // The link that had the keyboard was removed above; its replacement takes it over.
        if (focoEnMas)
            enlace->setFocus();
    }
    capa->addStretch(1);
}

// Brings the list's model into step with the result held. It runs on every paint of the body, so
// it must do nothing when the rows are already in.
void NormativaPage::_ponerFilas() {
    ModeloDeNormativa *modelo = _filas->modelo();
    const bool consultas = _esConsultas();
    if (consultas ? !_consultas : !_normas)
        return;
    // The two counters run separately and may be equal, so the kind is part of the pair: set 1 of
    // the norms is not set 1 of the consultas.
    const std::pair<bool, int> puesta{consultas, consultas ? _puestaDeConsultas : _puestaDeNormas};
    const int hay = modelo->rowCount();
    // The same rows continued: only the new ones go in, and the rows on screen stay as they are.
    if (_enLaLista == puesta) {
        // With 50 rows in the list and 100 in the joined result, mid(50) adds the last 50. With
        // equal counts, as when a request has just started, nothing is added.
        if (consultas && _consultas->filas.size() > hay)
            modelo->agregar(_consultas->filas.mid(hay));
        else if (!consultas && _normas->filas.size() > hay)
            modelo->agregar(_normas->filas.mid(hay));
        return;
    }
    _enLaLista = puesta;
    if (consultas)
        modelo->poner(_consultas->filas);
    else
        modelo->poner(_normas->filas);
}

void NormativaPage::_pulsar(int fila, const PiezaDeFila &pieza) {
    ModeloDeNormativa *modelo = _filas->modelo();
    // A row number outside the model would reach past its rows in the lookups below.
    if (fila < 0 || fila >= modelo->rowCount())
        return;
    switch (pieza.clase) {
    case PiezaDeFila::Clase::fila:
        // The model that holds the tapped row says of which kind it is, rather than the division
        // chosen.
        if (modelo->sonConsultas())
            abrirConsulta(this, modelo->consulta(fila).consulta, u"Normativa"_s);
        else
            rutas::abrir(this, rutas::Norma{modelo->norma(fila).norma, modelo->norma(fila).nombre},
                         {.modo = rutas::Como::Modo::apilar, .desde = u"Normativa"_s});
        break;
    case PiezaDeFila::Clase::pdf:
        if (!modelo->sonConsultas())
            abrirElPdf(modelo->norma(fila));
        break;
    case PiezaDeFila::Clase::cita:
        abrirNormaCitada(this, u"Normativa"_s, pieza.norma, pieza.articulo);
        break;
    }
}

// ---- PDF of a scanned norm --------------------------------------------------------------------

void NormativaPage::abrirElPdf(const NormativaFila &fila) {
    _abrirElPdf(fila);
}

// Asks for the norm's record to learn its document and opens that in the viewer; without one it
// opens the row's `origen` outside, and with neither it does nothing. The row is taken by value,
// since the model may replace its rows during the wait.
QCoro::Task<> NormativaPage::_abrirElPdf(NormativaFila fila) {
    // One fetch at a time per row: a second tap while the first runs would open two viewers.
    if (_abriendo.contains(fila.norma))
        co_return;
    // Keyed by norm, so different rows can be fetched at the same time.
    _abriendo.insert(fila.norma);
    QPointer<NormativaPage> yo(this);
    const NormativaApi &api = _api;
    // The exception is kept for later because C++ does not allow co_await inside a catch block.
    std::exception_ptr fallo;
    std::optional<QString> documento;
    try {
        const QString slug = fila.norma;
        const auto r = co_await api.norma(slug);
        // An address of blanks alone counts as none, which leaves the way open to `origen`.
        if (r.data && r.data->documentoUrl && !r.data->documentoUrl->trimmed().isEmpty())
            documento = r.data->documentoUrl->trimmed();
    } catch (...) {
        fallo = std::current_exception();
    }
    // Released before the failure is handled, so that a failed fetch leaves the row free to be
    // tapped again.
    if (yo)
        yo->_abriendo.remove(fila.norma);
    if (fallo) {
        // The failure is reported even if the page has gone in the meantime; opening a document,
        // below, needs the page.
        co_await svc::Errores::avisar(fallo);
        co_return;
    }
    if (!yo)
        co_return;
    if (documento) {
        const QUrl url(*documento);
        // An address that begins with https: has a scheme and goes to deDireccion(); docs/ley.pdf
        // has none and goes to delSitio().
        const bool absoluta = !url.scheme().isEmpty();
        const QString ruta = *documento;
        // The site's own documents go by their relative path; an absolute address from the service
        // is fetched as given, if it is one the program may ask (checked by the fetch itself).
        verPdf(
            this, u"Normativa"_s,
            [ruta, absoluta]() -> QCoro::Task<std::optional<PdfDelServidor>> {
                // The captures are copies and include no pointer to the page, so the loader does
                // not depend on the page still being there.
                return absoluta ? PdfDelServidor::deDireccion(ruta) : PdfDelServidor::delSitio(ruta);
            },
            fila.nombre);
    } else if (fila.origen && !fila.origen->trimmed().isEmpty()) {
        co_await abrirFuera(fila.origen->trimmed());
    }
}

} // namespace tavia::normativa
