#include "compendio.h"
#include "piezas/capas.h"

#include "marca/marca.h"
#include "piezas/accesible.h"
#include "piezas/arbol_de_categorias.h"
#include "piezas/busqueda.h"
#include "piezas/caja.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_causa.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/formato.h"
#include "piezas/hoja.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia {

using compendio::ControladorDelCompendio;

namespace {

constexpr qreal kAnchoMaximo = 1600;

QWidget *columna(QWidget *padre, QVBoxLayout *&capa) {
    auto *w = new QWidget(padre);
    capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    return w;
}

// "Cargar 30 causas más": a bordered box on the card surface with its text centred.
class BotonDeMas : public Caja {
public:
    explicit BotonDeMas(Texto *texto)
        : Caja(texto,
               Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 11},
               QMarginsF(12, 12, 12, 12)) {}
};

} // namespace

CompendioPage::CompendioPage(const compendio::Compendio &compendio, const jurimetria::Jurimetria &jurimetria,
                             QWidget *padre)
    : QWidget(padre), _controlador(new ControladorDelCompendio(compendio, jurimetria, this)),
      _modelo(new ModeloDeCausas(this)), _desplazamiento(new Desplazamiento(this)) {
    setAccessibleName(u"Compendio"_s);
    _modelo->setConEstrella(true);

    // Title block.
    QVBoxLayout *capaDelTitular = nullptr;
    QWidget *titular = columna(nullptr, capaDelTitular);
    capaDelTitular->addWidget(new ConElIsotipo(new Texto(
        u"Encuentre el fallo que sostiene su caso"_s,
        Letra::manrope(20, {.alto = 1.2, .color = Tinta(&Colores::tinta), .em = -0.02, .peso = 800}))));
    capaDelTitular->addSpacing(5);
    capaDelTitular->addWidget(
        new Texto(u"Por el nombre de las partes, la norma citada o el argumento — y acotando "
                  u"por tribunal, ponente, año o lo que se resolvió."_s,
                  Letra::manrope(11.5, {.alto = 1.5, .color = Tinta(&Colores::apagado)})));

    // Search block.
    QVBoxLayout *capaDelBuscador = nullptr;
    QWidget *buscador = columna(nullptr, capaDelBuscador);
    OpcionesDeBusqueda opciones;
    opciones.pista = u"Busque en los fallos…"_s;
    opciones.textoDelBoton = u"Buscar"_s;
    opciones.alBuscar = [this] { _controlador->buscar(_caja->controlador()->text()); };
    opciones.alBorrar = [this] {
        _caja->controlador()->clear();
        _controlador->buscar(QString());
    };
    _caja = new CajaDeBusqueda(opciones);
    _caja->controlador()->setAccessibleName(u"Buscar en los fallos"_s);
    capaDelBuscador->addWidget(_caja);
    capaDelBuscador->addSpacing(10);
    _filtros =
        new FilaDeFiltros([this](const compendio::FiltrosPuestos &f) { _controlador->cambiarFiltros(f); },
                          [this] { _controlador->limpiar(); });
    capaDelBuscador->addWidget(_filtros);

    // Body.
    QVBoxLayout *capa = nullptr;
    QWidget *cuerpo = columna(nullptr, capa);

    QVBoxLayout *capaDeCabecera = nullptr;
    _cabecera = columna(cuerpo, capaDeCabecera);
    _lugarDeCuentas = new QWidget;
    auto *capaDeCuentas = new QVBoxLayout(_lugarDeCuentas);
    capaDeCuentas->setContentsMargins(0, 0, 0, 8);
    capaDeCabecera->addWidget(_lugarDeCuentas);
    auto *chips = new QWidget;
    auto *filaDeChips = new QHBoxLayout(chips);
    filaDeChips->setContentsMargins(0, 0, 0, 0);
    filaDeChips->setSpacing(7);
    _chipFavoritos = new ChipFavoritos(false, [this] { _controlador->alternarSoloFavoritas(); });
    _chipOrden = new ChipDesplegable(u"Más reciente primero"_s, [this] { _elegirOrden(); });
    filaDeChips->addWidget(_chipFavoritos);
    filaDeChips->addWidget(_chipOrden);
    filaDeChips->addStretch(1);
    capaDeCabecera->addWidget(chips);
    capa->addWidget(_cabecera);
    _separacionDeLaCabecera = new QWidget;
    _separacionDeLaCabecera->setFixedHeight(10);
    capa->addWidget(_separacionDeLaCabecera);

    _ningunaFavorita = new Texto(u"Todavía no ha marcado ninguna causa como favorita."_s,
                                 Letra::manrope(12.5, {.alto = 1.55, .color = Tinta(&Colores::texto)}));
    capa->addWidget(_ningunaFavorita);

    QVBoxLayout *capaDelError = nullptr;
    _lugarDelError = columna(cuerpo, capaDelError);
    _error = new Texto({}, Letra::manrope(12.5, {.alto = 1.5, .color = Tinta(&Colores::rojo)}));
    capaDelError->addWidget(_error);
    capaDelError->addSpacing(10);
    capa->addWidget(_lugarDelError);

    _lugarDeEspera = new QWidget;
    auto *capaDeEspera = new QVBoxLayout(_lugarDeEspera);
    capaDeEspera->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(_lugarDeEspera);

    _lista = new ListaDeCausas(_modelo);
    _lista->setAlAbrir([this](int fila) { _abrir(fila); });
    _lista->setAlAlternar([this](const QString &id) { _controlador->alternarFavorita(id); });
    capa->addWidget(_lista);

    QVBoxLayout *capaDelVacio = nullptr;
    _vacio = columna(cuerpo, capaDelVacio);
    const Estilo estiloDelVacio = Letra::manrope(12.5, {.alto = 1.55, .color = Tinta(&Colores::texto)});
    capaDelVacio->addWidget(new Texto(u"Ninguna causa casa con lo que se pidió."_s, estiloDelVacio));
    _lugarDeSeBusco = new QWidget;
    auto *capaDeSeBusco = new QVBoxLayout(_lugarDeSeBusco);
    capaDeSeBusco->setContentsMargins(0, 0, 0, 0);
    capaDelVacio->addWidget(_lugarDeSeBusco);
    capaDelVacio->addWidget(new Texto(u"Quite un filtro, o busque con otras palabras."_s, estiloDelVacio));
    capa->addWidget(_vacio);

    _textoDelMas = new Texto(u"Cargar 30 causas más"_s,
                             Letra::manrope(13, {.color = Tinta(&Colores::tintaMedia), .peso = 600}));
    _textoDelMas->setAlineacion(Qt::AlignHCenter);
    _mas = new Pulsable(
        new BotonDeMas(_textoDelMas), [this] { _controlador->cargarMas(); }, u"Cargar 30 causas más"_s, 44);
    _mas->setRadioDelFoco(11);
    // Gone with the last page, it leaves the keyboard on the first row that page brought.
    accesible::pasaA(_mas, _lista);
    capa->addWidget(_mas);
    capa->addStretch(1);

    _pagina = new ListaConBuscadorFijo(_desplazamiento, titular, buscador, cuerpo, kAnchoMaximo);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(_pagina);

    connect(_controlador, &ControladorDelCompendio::cambio, this, &CompendioPage::_mostrar);
    connect(_controlador, &ControladorDelCompendio::alPrincipio, this,
            [this] { alPrincipio(_desplazamiento); });
    connect(_controlador, &ControladorDelCompendio::filasNuevas, this, [this] {
        const auto &r = _controlador->lista().resultado;
        _modelo->poner(r ? r->filas : QList<compendio::CausaFila>(),
                       r ? r->rotulosPorMateria : QMap<QString, compendio::Rotulos>());
    });
    connect(_controlador, &ControladorDelCompendio::filasAgregadas, this, [this](int desde, int cuantas) {
        const auto &r = *_controlador->lista().resultado;
        _modelo->agregar(r.filas.mid(desde, cuantas), r.rotulosPorMateria);
        _primeraNueva = desde;
    });
    connect(_controlador, &ControladorDelCompendio::favoritaCambio, this,
            [this] { _modelo->ponerFavoritas(_controlador->favoritas()); });

    _mostrar();
    _controlador->arrancar();
}

void CompendioPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Back in view (a ruling card closed, another tab left), the stars follow what the user may have
    // starred or unstarred meanwhile: a tap on one must not do the opposite of what it shows.
    if (_vista)
        _controlador->releerFavoritas();
    _vista = true;
}

QString CompendioPage::error() const {
    return _lugarDelError->isVisibleTo(this) ? _error->texto() : QString();
}

QStringList CompendioPage::sinResultados() const {
    if (!_vacio->isVisibleTo(this))
        return {};
    QStringList r{u"Ninguna causa casa con lo que se pidió."_s};
    if (_seBusco)
        r.append(_seBusco->texto());
    r.append(u"Quite un filtro, o busque con otras palabras."_s);
    return r;
}

void CompendioPage::_mostrar() {
    const ControladorDelCompendio &c = *_controlador;
    const auto &lista = c.lista();
    const bool sinNinguna = c.sinNingunaFavorita();
    const bool hayResultado = lista.resultado.has_value();

    // The filter row.
    const LoQueAplica aplica = loQueAplicaALaMateria(c.observatorio());
    DatosDeLaFila datos;
    datos.filtros = c.filtros();
    datos.facetas = hayResultado ? lista.resultado->facetas : compendio::Facetas{};
    datos.categorias = c.categorias();
    datos.nombreDeCategoria = [cats = c.categorias()](const QString &v) {
        return nombreDeCategoria(cats, v);
    };
    datos.noAplican = aplica.noAplican;
    datos.resultados = aplica.resultados.value_or(resultadosDeLaBusqueda());
    datos.apelacion = aplica.apelacion;
    _filtros->poner(datos);

    // The list header.
    const bool conCabecera = hayResultado || sinNinguna;
    _cabecera->setVisible(conCabecera);
    _separacionDeLaCabecera->setVisible(conCabecera);
    vaciarCapa(_lugarDeCuentas->layout());
    _cuentas = nullptr;
    if (hayResultado && !lista.resultado->filas.isEmpty() && !sinNinguna) {
        QList<Tramo> tramos{
            {formato::conMayuscula(compendio::cuantasCausas(*lista.resultado)), 700, Tinta(&Colores::tinta)}};
        if (const auto res = compendio::cuantasResoluciones(*lista.resultado))
            tramos.append({u" · "_s + *res, std::nullopt, std::nullopt});
        _cuentas = new TextoConTramos(tramos, Letra::manrope(11.5, {.color = Tinta(&Colores::apagado)}));
        _lugarDeCuentas->layout()->addWidget(_cuentas);
    }
    _lugarDeCuentas->setVisible(_cuentas != nullptr);
    _chipFavoritos->setActivo(c.soloFavoritas());
    const QString textoDelOrden =
        c.orden() == u"antigua" ? u"Más antigua primero"_s : u"Más reciente primero"_s;
    if (_chipOrden->texto() != textoDelOrden) {
        const bool conFoco = _chipOrden->hasFocus();
        auto *nuevo = new ChipDesplegable(textoDelOrden, [this] { _elegirOrden(); });
        // The layout hands back the old chip's item, which is ours to delete.
        delete _chipOrden->parentWidget()->layout()->replaceWidget(_chipOrden, nuevo);
        _chipOrden->hide();
        _chipOrden->deleteLater();
        _chipOrden = nuevo;
        if (conFoco)
            nuevo->setFocus(Qt::TabFocusReason);
    }

    _ningunaFavorita->setVisible(sinNinguna);
    _lugarDelError->setVisible(!sinNinguna && lista.error.has_value());
    _error->setTexto(lista.error.value_or(QString()));

    const bool espera = !sinNinguna && !hayResultado && !lista.error;
    if (espera && !_espera) {
        _espera = new EsperaConTope([this] { _controlador->reintentar(); },
                                    new Texto(u"Buscando en el compendio…"_s,
                                              Letra::manrope(12.5, {.color = Tinta(&Colores::apagado)})));
        _lugarDeEspera->layout()->addWidget(_espera);
    } else if (!espera && _espera) {
        _espera->deleteLater();
        _espera = nullptr;
    }
    _lugarDeEspera->setVisible(espera);

    _lista->setVisible(!sinNinguna && hayResultado);

    const bool vacio = !sinNinguna && hayResultado && lista.resultado->filas.isEmpty() && !c.ocupada();
    vaciarCapa(_lugarDeSeBusco->layout());
    _seBusco = nullptr;
    if (vacio) {
        QStringList items;
        if (c.soloFavoritas())
            items.append(u"sólo favoritas"_s);
        if (const QString t = lista.textoFirme.trimmed(); !t.isEmpty())
            items.append(u"«"_s + t + u"»"_s);
        items += c.textosDeLoPuesto();
        if (!items.isEmpty()) {
            QList<Tramo> tramos{{u"Se buscó "_s, std::nullopt, std::nullopt}};
            for (int i = 0; i < items.size(); ++i) {
                if (i > 0)
                    tramos.append({u" · "_s, std::nullopt, std::nullopt});
                tramos.append({items[i], 700, Tinta(&Colores::tinta)});
            }
            _seBusco = new TextoConTramos(
                tramos, Letra::manrope(12.5, {.alto = 1.55, .color = Tinta(&Colores::texto)}));
            _lugarDeSeBusco->layout()->addWidget(_seBusco);
        }
    }
    _lugarDeSeBusco->setVisible(_seBusco != nullptr);
    _vacio->setVisible(vacio);

    const bool conMas = !sinNinguna && hayResultado && lista.resultado->siguiente && c.hayMas();
    // The button keeps the keyboard while it loads (a tap then does nothing), and once the rows it
    // brought have pushed it down it is brought into view; when it goes with the last page, the
    // keyboard goes to the first of them.
    if (const int nueva = std::exchange(_primeraNueva, -1); nueva >= 0 && _mas->hasFocus()) {
        if (conMas)
            accesible::aLaVistaLuego(_mas);
        else
            accesible::darLaFila(_lista, nueva);
    }
    _mas->setVisible(conMas);
    _textoDelMas->setTexto(c.ocupada() ? u"Cargando…"_s : u"Cargar 30 causas más"_s);
    _mas->setEtiqueta(_textoDelMas->texto());
}

void CompendioPage::_abrir(int fila) {
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    rutas::abrir(
        this,
        rutas::Ficha{.idCausa = _modelo->causa(fila).causa, .ids = _modelo->ids(), .soloRevisadas = true},
        rutas::Como{.modo = rutas::Como::Modo::apilar, .desde = u"Compendio"_s});
}

void CompendioPage::_elegirOrden() {
    const QList<OpcionDeHoja> opciones{
        {.valor = u"reciente"_s, .texto = u"Más reciente primero"_s, .cuantas = {}},
        {.valor = u"antigua"_s, .texto = u"Más antigua primero"_s, .cuantas = {}}};
    const QFuture<std::optional<QString>> eleccion = elegirEnHoja(this, opciones, u"Ordenar"_s);
    [](QPointer<CompendioPage> yo, QFuture<std::optional<QString>> eleccion) -> QCoro::Task<> {
        std::optional<QString> valor;
        try {
            valor = co_await eleccion;
        } catch (...) {
            svc::Errores::anotar(std::current_exception());
        }
        if (yo && valor && !valor->isEmpty())
            yo->_controlador->cambiarOrden(*valor);
    }(this, eleccion);
}

} // namespace tavia
