#include "norma_page.h"
#include "common/intentar.h"

#include "indice_de_articulos.h"
#include "lo_que_declaro_la_corte.h"
#include "piezas/abrir.h"
#include "piezas/accesible.h"
#include "piezas/busqueda.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/recortado.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas_de_normativa.h"
#include "proxy/pdf_del_servidor.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

namespace {

const QString kNoSePudoBuscar = u"No se pudo buscar en esta norma. Vuelva a intentarlo."_s;

const QString kNoSePudo = u"No se pudo consultar la normativa en este momento."_s;
const QString kSinArticulado = u"No se pudo traer el articulado en este momento."_s;

} // namespace

NormaPage::NormaPage(QString slug, std::optional<QString> nombre, const NormativaApi &api, QWidget *padre)
    : QWidget(padre), _api(api), _slug(std::move(slug)), _nombre(std::move(nombre)),
      _modeloDelIndice(new ModeloDeArticulos(this)), _modeloDeHallados(new ModeloDeArticulos(this)) {
    // The index card, built once: paging and searching change its rows, never the page.
    _tarjetaDelIndice = new QWidget(this);
    auto *dentro = new QWidget;
    auto *d = columnaEn(dentro);
    _rotuloCaja = new QWidget;
    columnaEn(_rotuloCaja);
    d->addWidget(_rotuloCaja);
    d->addSpacing(11);
    tavia::OpcionesDeBusqueda opciones;
    opciones.pista = u"Busque dentro de esta norma…"_s;
    opciones.textoDelBoton = u"Buscar"_s;
    opciones.alBuscar = [this] { buscarDentro(0); };
    opciones.alBorrar = [this] {
        _caja->controlador()->clear();
        _limpiarBusqueda();
    };
    opciones.alCambiar = [this](const QString &t) {
        if (t.trimmed().isEmpty())
            _limpiarBusqueda();
    };
    _caja = new CajaDeBusqueda(opciones);
    _caja->controlador()->setAccessibleName(u"Busque dentro de esta norma"_s);
    d->addWidget(_caja);
    d->addSpacing(7);
    _estado = new QWidget;
    columnaEn(_estado, 8);
    d->addWidget(_estado);
    _lista = new IndiceDeArticulos;
    _lista->setModel(_modeloDelIndice);
    _lista->setAlAbrir([this](const ArticuloDelIndice &a) {
        // A row that came without an id (read as 0) is opened by its number.
        rutas::Articulo ruta{.id = a.id != 0 ? std::optional<qint64>(a.id) : std::nullopt,
                             .slug = _slug,
                             .numero = a.numero.value_or(QString()),
                             .al = std::nullopt};
        rutas::abrir(this, ruta, {.modo = rutas::Como::Modo::apilar, .desde = u"la norma"_s});
    });
    d->addWidget(_lista);
    _pie = new QWidget;
    columnaEn(_pie);
    d->addWidget(_pie);
    auto *tarjeta = new Tarjeta(dentro, std::nullopt, QMarginsF(14, 14, 14, 14));
    columnaEn(_tarjetaDelIndice)->addWidget(tarjeta);
    _tarjetaDelIndice->hide();

    auto *cuerpo = new QWidget;
    _cuerpo = columnaEn(cuerpo, 12);
    _pantalla = new PantallaDeDetalle({.titulo = _titulo(),
                                       .tituloMono = false,
                                       .seleccionable = true,
                                       .anchoMaximo = 1180,
                                       .volverA = u"Normativa"_s},
                                      {cuerpo});
    columnaEn(this)->addWidget(_pantalla);
    _pintar();
    _pintarIndice();
    cargar();
}

NormaPage::~NormaPage() = default;

QString NormaPage::_titulo() const {
    if (_ficha)
        return _ficha->fila.nombre;
    return _nombre.value_or(QString());
}

const std::optional<Articulado> &NormaPage::articulado() const {
    return _modeloDelIndice->articulado();
}

const std::optional<Articulado> &NormaPage::hallados() const {
    return _modeloDeHallados->articulado();
}

const ModeloDeArticulos &NormaPage::modelo() const {
    return hallados() ? *_modeloDeHallados : *_modeloDelIndice;
}

QString NormaPage::textoDelEnlaceMas() const {
    if (!_mas)
        return {};
    return _mas->etiqueta();
}

QString NormaPage::rotuloDelIndice() const {
    return _rotulo ? _rotulo->etiqueta()->texto() : QString();
}

// ---- Requests -------------------------------------------------------------------------------------

void NormaPage::cargar() {
    _cargar();
}

void NormaPage::masArticulado() {
    _masArticulado();
}

void NormaPage::buscarDentro(qint64 desde) {
    _buscarDentro(desde);
}

void NormaPage::verPdf() {
    _verPdf();
}

QCoro::Task<> NormaPage::_cargar() {
    QPointer<NormaPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = _slug;
    const auto r = co_await svc::intentar(api.norma(slug));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = kNoSePudo;
        _pintar();
        co_return;
    }
    if (!r.valor->data) {
        _error = loQueDijo(r.valor->messages, u"No consta esa norma."_s);
        _pintar();
        co_return;
    }
    _ficha = *r.valor->data;
    _error.reset();
    _pintar();

    // A retry reloads the index from its start: a page still on its way belongs to the old one.
    const int pedido = ++_pedidoDelIndice;
    const auto a = co_await svc::intentar(api.articulado(slug, 0));
    if (!yo || pedido != _pedidoDelIndice)
        co_return;
    if (!a.valor) {
        _errorDelArticulado = kSinArticulado;
    } else if (!a.valor->data) {
        _errorDelArticulado = loQueDijo(a.valor->messages, kSinArticulado);
    } else {
        _errorDelArticulado.reset();
        _modeloDelIndice->setArticulado(*a.valor->data);
    }
    _cargandoMas = false;
    _pintarIndice();
}

QCoro::Task<> NormaPage::_masArticulado() {
    if (!articulado() || !articulado()->siguiente || _cargandoMas)
        co_return;
    _cargandoMas = true;
    _pintarIndice();
    const int pedido = _pedidoDelIndice;
    const qint64 desde = *articulado()->siguiente;
    const int filas = _modeloDelIndice->rowCount();
    QPointer<NormaPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = _slug;
    const auto r = co_await svc::intentar(api.articulado(slug, desde));
    // The page continues only the index its rows hold.
    if (!yo || pedido != _pedidoDelIndice)
        co_return;
    if (r.valor && r.valor->data && articulado() && articulado()->siguiente == desde)
        _modeloDelIndice->agregarPagina(*r.valor->data);
    _cargandoMas = false;
    const bool conFoco = _mas && _mas->hasFocus();
    _pintarIndice();
    if (conFoco && !_mas)
        accesible::darLaFila(_lista, filas);
}

void NormaPage::_limpiarBusqueda() {
    // Whatever is still on its way answers a search the user has given up.
    ++_pedidoDeBusqueda;
    _buscando = false;
    _errorDeBusqueda.reset();
    if (!hallados()) {
        _pintarIndice();
        return;
    }
    _buscado.clear();
    _modeloDeHallados->setArticulado(std::nullopt);
    _pintarIndice();
}

QCoro::Task<> NormaPage::_buscarDentro(qint64 desde) {
    // "Cargar más" continues the search whose results are shown, whatever the box holds now.
    if (desde > 0 && (!hallados() || _buscando))
        co_return;
    const QString texto = desde == 0 ? _caja->controlador()->text().trimmed() : _buscado;
    if (texto.isEmpty()) {
        _limpiarBusqueda();
        co_return;
    }
    const int pedido = ++_pedidoDeBusqueda;
    const int filas = desde > 0 ? _modeloDeHallados->rowCount() : 0;
    _buscando = true;
    _pintarIndice();
    QPointer<NormaPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = _slug;
    const auto r = co_await svc::intentar(api.buscarEnNorma(slug, texto, desde));
    // Only the latest search is shown, and none once the box was emptied.
    if (!yo || pedido != _pedidoDeBusqueda)
        co_return;
    _buscando = false;
    _errorDeBusqueda.reset();
    if (!r.valor || !r.valor->data) {
        // Said above the list: the index back under the words searched would pass for an answer.
        _errorDeBusqueda = kNoSePudoBuscar;
        if (r.valor)
            for (const svc::Message &m : r.valor->messages)
                if (!m.text.trimmed().isEmpty()) {
                    _errorDeBusqueda = m.text.trimmed();
                    break;
                }
        // A later page that failed leaves the rows shown; a new search shows no other's rows.
        if (desde == 0) {
            _buscado.clear();
            _modeloDeHallados->setArticulado(std::nullopt);
        }
    } else {
        if (desde > 0 && hallados())
            _modeloDeHallados->agregarPagina(*r.valor->data);
        else
            _modeloDeHallados->setArticulado(*r.valor->data);
        _buscado = texto;
    }
    const bool conFoco = desde > 0 && _mas && _mas->hasFocus();
    _pintarIndice();
    if (conFoco && !_mas)
        accesible::darLaFila(_lista, filas);
}

void NormaPage::_devolverElFoco(const QString &nombre) {
    QTimer::singleShot(0, this, [yo = QPointer<NormaPage>(this), nombre] {
        if (!yo)
            return;
        // The control it replaced may still wait for its deletion, hidden.
        for (QWidget *w : yo->_pantalla->findChildren<QWidget *>(nombre))
            if (w->isVisible()) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    });
}

QCoro::Task<> NormaPage::_verPdf() {
    if (_abriendo)
        co_return;
    _abriendo = true;
    // Back from the viewer, the keyboard is where it was when the viewer was asked for.
    const QWidget *f = QApplication::focusWidget();
    const QString conFoco = f && _pantalla->isAncestorOf(f) ? f->objectName() : QString();
    _sinPdf = false;
    _pintar();
    QPointer<NormaPage> yo(this);
    const NormativaApi &api = _api;
    const QString slug = _slug;
    const auto r = co_await svc::intentar(api.norma(slug));
    if (!yo)
        co_return;
    const QString documento = r.valor && r.valor->data ? recortado(r.valor->data->documentoUrl) : QString();
    if (documento.isEmpty()) {
        _sinPdf = true;
        _abriendo = false;
        _pintar();
        co_return;
    }
    const QString titulo = _ficha ? _ficha->fila.nombre : _nombre.value_or(_slug);
    // The buttons read "Abriendo…" until the user comes back from the viewer; the watcher goes
    // with the page, so nothing waits on a viewer that outlives it.
    auto *vigia = new QFutureWatcher<void>(this);
    connect(vigia, &QFutureWatcher<void>::finished, this, [this, vigia, conFoco] {
        vigia->deleteLater();
        _abriendo = false;
        _pintar();
        if (!conFoco.isEmpty())
            _devolverElFoco(conFoco);
    });
    vigia->setFuture(tavia::verPdf(
        this, u"la norma"_s,
        [documento]() -> QCoro::Task<std::optional<PdfDelServidor>> {
            return PdfDelServidor::delSitio(documento);
        },
        titulo));
}

// ---- The page -------------------------------------------------------------------------------------

void NormaPage::_pintar() {
    // The body is made anew: a control of it that had the keyboard keeps it in its new form, found
    // by its name ("Ver el PDF oficial" reads "Abriendo…" while the viewer comes).
    const accesible::FocoEnSuSitio foco(_cuerpo->parentWidget());
    _pantalla->cabecera()->titulo()->setTexto(_titulo());
    // The index card and the declarations keep their state: they leave the old layout first.
    _tarjetaDelIndice->hide();
    _tarjetaDelIndice->setParent(this);
    if (_declaraciones) {
        _declaraciones->hide();
        _declaraciones->setParent(this);
    }
    vaciarCapa(_cuerpo);
    if (!_ficha && !_error) {
        _cuerpo->addWidget(new EsperaConTope([this] { cargar(); }, new Esqueleto(6)));
        return;
    }
    if (_error) {
        _cuerpo->addWidget(new TextoDeFallo(*_error));
        return;
    }
    const NormativaNorma &n = *_ficha;
    const bool conDocumento = !recortado(n.documentoUrl).isEmpty();
    const auto botonPdf = [this](const QString &texto, std::optional<Tinta> borde) {
        auto *b = new BotonDeTarjeta(
            _abriendo ? u"Abriendo…"_s : texto, [this] { verPdf(); }, borde);
        b->setObjectName(u"pdf-original"_s);
        return b;
    };
    if (n.fila.deEscaneo)
        _cuerpo->addWidget(new AvisoDorado(
            u"Texto de escaneo · puede tener erratas"_s,
            u"Una máquina reconoció el texto. Sirve para localizar, no para citar."_s,
            conDocumento ? botonPdf(u"Abrir el PDF original"_s, Tinta(&Colores::oro)) : nullptr));
    _cuerpo->addWidget(_cabeza());
    const auto &estado = n.fila.estado;
    if (estado && estado->noRige() && !recortado(estado->estadoEs).isEmpty())
        _cuerpo->addWidget(new ConFranja(
            &Colores::oro, 2, &Colores::acentoTenue, Tinta(&Colores::borde), 10, QMarginsF(15, 11, 15, 11),
            new Texto(recortado(estado->estadoEs),
                      Letra::manrope(13, {.alto = 1.55, .color = &Colores::tintaMedia}))));
    QList<QWidget *> principal{_tarjetaDelIndice};
    if (!n.pronunciamientos.isEmpty()) {
        if (!_declaraciones)
            _declaraciones = new LoQueDeclaroLaCorte(n.pronunciamientos, n.fila.nombre, this);
        principal.append(_declaraciones);
    }
    _cuerpo->addWidget(alLado({_datos()}, principal));
    _tarjetaDelIndice->show();
    if (_declaraciones)
        _declaraciones->show();
    _pintarIndice();
}

QWidget *NormaPage::_cabeza() {
    const NormativaNorma &n = *_ficha;
    auto *w = new QWidget;
    auto *c = columnaEn(w);
    c->addWidget(
        new Texto(n.fila.nombre, Letra::manrope(17, {.alto = 1.3, .color = &Colores::tinta, .peso = 800})));
    const auto &estado = n.fila.estado;
    if (estado && estado->vigencia) {
        c->addSpacing(8);
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(new PastillaDeVigencia(estado, true));
        fila->addStretch(1);
        c->addLayout(fila);
    }
    const auto linea = [&](const QString &rotulo, const QString &valor) {
        if (valor.isEmpty())
            return;
        c->addSpacing(5);
        c->addWidget(new TextoConTramos({Tramo{rotulo + u": "_s, std::nullopt, std::nullopt},
                                         Tramo{valor, 600, Tinta(&Colores::tintaMedia)}},
                                        Letra::manrope(11.5, {.alto = 1.45, .color = &Colores::apagado})));
    };
    linea(u"Publicación"_s, recortado(n.fila.publicado));
    linea(u"Última reforma"_s, n.fila.ultimaReforma ? fecha(n.fila.ultimaReforma) : QString());
    QString textoDelEstado;
    if (estado && (estado->vigencia || estado->literal)) {
        if (estado->noRige())
            textoDelEstado = estado->vigenciaRotulo.value_or(QString());
        else
            textoDelEstado = estado->literal.value_or(estado->vigenciaRotulo.value_or(QString()));
    }
    linea(u"Estado"_s, textoDelEstado);
    return w;
}

QWidget *NormaPage::_datos() {
    const NormativaNorma &n = *_ficha;
    auto *w = new QWidget;
    auto *c = columnaEn(w);
    c->addWidget(new Rotulo(
        u"Datos de la norma"_s,
        {.color = Tinta(&Colores::apagado), .negrita = false, .valor = std::nullopt, .elemento = nullptr}));
    c->addSpacing(11);
    auto *lineas = new QWidget;
    auto *l = columnaEn(lineas, 9);
    const auto linea = [&](const QString &rotulo, const QString &valor, bool mono) {
        if (valor.isEmpty())
            return;
        auto *fila = new QWidget;
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto *izquierda = new Texto(rotulo, Letra::manrope(12, {.color = &Colores::apagado}));
        izquierda->setMinimumWidth(izquierda->sizeHint().width());
        h->addWidget(izquierda, 0, Qt::AlignTop);
        auto *derecha = new Texto(valor, mono ? Letra::mono(12, {.color = &Colores::tinta, .peso = 700})
                                              : Letra::manrope(12, {.color = &Colores::tinta, .peso = 600}));
        derecha->setAlineacion(Qt::AlignRight);
        h->addWidget(derecha, 1, Qt::AlignTop);
        l->addWidget(fila);
    };
    linea(u"Tipo"_s, recortado(n.fila.tipo), false);
    linea(u"Materia"_s, conMayuscula(recortado(n.fila.materia)), false);
    if (n.fila.troncal)
        linea(u"Troncal"_s, u"Sí"_s, false);
    linea(u"Artículos"_s, n.fila.articulos ? miles(*n.fila.articulos) : QString(), true);
    linea(u"Páginas"_s, n.fila.paginas ? miles(*n.fila.paginas) : QString(), true);
    linea(u"Última reforma"_s, n.fila.ultimaReforma ? fecha(n.fila.ultimaReforma) : QString(), true);
    linea(u"Registro Oficial"_s, recortado(n.fila.publicado), false);
    c->addWidget(lineas);
    if (!recortado(n.documentoUrl).isEmpty()) {
        c->addSpacing(11);
        auto *b =
            new BotonDeTarjeta(_abriendo ? u"Abriendo…"_s : u"Ver el PDF oficial"_s, [this] { verPdf(); });
        b->setObjectName(u"ver-pdf"_s);
        c->addWidget(b);
    }
    if (_sinPdf) {
        c->addSpacing(8);
        c->addWidget(new TextoDeFallo(u"No se pudo abrir el PDF. Vuelva a intentarlo."_s));
    }
    return new Tarjeta(w, std::nullopt, QMarginsF(14, 14, 14, 14));
}

void NormaPage::_pintarIndice() {
    const bool conFoco = _mas && _mas->hasFocus();
    vaciarCapa(_rotuloCaja->layout());
    vaciarCapa(_estado->layout());
    vaciarCapa(_pie->layout());
    _mas = nullptr;
    const std::optional<Articulado> &indice = articulado();
    const std::optional<Articulado> &halladas = hallados();
    QString rotulo = u"Articulado"_s;
    if (halladas)
        rotulo = u"En esta norma · "_s + miles(halladas->total);
    else if (indice)
        rotulo += u" · "_s + miles(indice->total);
    _rotulo = new Rotulo(
        rotulo, {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr});
    _rotuloCaja->layout()->addWidget(_rotulo);
    _caja->setOcupada(_buscando);

    auto *estado = _estado->layout();
    auto *pie = qobject_cast<QVBoxLayout *>(_pie->layout());
    const auto vacio = [&](const QString &t) {
        estado->addWidget(new Texto(t, Letra::manrope(12, {.alto = 1.5, .color = &Colores::texto})));
    };
    const auto enlace = [&](const QString &texto, bool ocupado, std::function<void()> accion) {
        _mas = new EnlaceCentrado(ocupado ? u"Cargando…"_s : texto,
                                  ocupado ? std::function<void()>() : accion, 12, 10);
        _mas->setObjectName(u"cargar-mas"_s);
        pie->addWidget(_mas);
        // The link made anew keeps the keyboard, brought into view: the rows a page brought
        // before it have pushed it down. The busy link, which Tab passes by, holds it meanwhile.
        if (conFoco && !accesible::darElTeclado(_pie))
            _mas->setFocus(Qt::OtherFocusReason);
    };
    bool conFilas = false;
    if (_errorDeBusqueda)
        estado->addWidget(new TextoDeFallo(*_errorDeBusqueda));
    if (halladas) {
        // A blank sentence says nothing: it is as good as none.
        if (!recortado(halladas->escaneoEs).isEmpty())
            estado->addWidget(
                new Texto(*halladas->escaneoEs, Letra::manrope(11.5, {.alto = 1.5, .color = &Colores::oro})));
        if (!recortado(halladas->vacioEs).isEmpty())
            vacio(*halladas->vacioEs);
        conFilas = !halladas->articulos.isEmpty();
        if (_lista->model() != _modeloDeHallados)
            _lista->setModel(_modeloDeHallados);
        if (halladas->siguiente) {
            const qint64 siguiente = *halladas->siguiente;
            enlace(u"Cargar más"_s, _buscando, [this, siguiente] { buscarDentro(siguiente); });
        }
    } else if (!indice) {
        if (_errorDelArticulado)
            vacio(*_errorDelArticulado);
        else
            estado->addWidget(new Esqueleto(4));
    } else {
        if (_lista->model() != _modeloDelIndice)
            _lista->setModel(_modeloDelIndice);
        if (recortado(indice->vacioEs).isEmpty()) {
            conFilas = true;
            if (indice->siguiente)
                enlace(u"Cargar más artículos"_s, _cargandoMas, [this] { masArticulado(); });
        } else {
            vacio(*indice->vacioEs);
            if (!recortado(indice->documentoUrl).isEmpty()) {
                pie->addSpacing(11);
                auto *documento = new BotonDeTarjeta(
                    _abriendo ? u"Abriendo…"_s : u"Abrir el documento original"_s, [this] { verPdf(); });
                documento->setObjectName(u"documento-original"_s);
                pie->addWidget(documento);
            }
        }
    }
    _estado->setVisible(estado->count() > 0);
    _lista->setVisible(conFilas);
}

} // namespace tavia::normativa
