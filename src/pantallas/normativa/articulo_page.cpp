#include "articulo_page.h"
#include "common/intentar.h"
#include "piezas/capas.h"

#include "caja_de_version.h"
#include "lo_que_declaro_la_corte.h"
#include "piezas/abrir.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/recortado.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "piezas_de_normativa.h"
#include "texto_con_tablas.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

namespace {

const QColor kRosa(0xE8, 0x5A, 0xA6);

// Adds a text when it has something to show.
void siHay(QVBoxLayout *c, const std::optional<QString> &t, const Estilo &e) {
    if (t && !t->trimmed().isEmpty())
        c->addWidget(new Texto(*t, e));
}

Pulsable *enlaceDeTexto(const QString &texto, const Estilo &estilo, const QString &etiqueta) {
    auto *enlace = new Pulsable(new Texto(texto, estilo), {}, etiqueta);
    enlace->rodearTexto(enlace->hijo());
    return enlace;
}

} // namespace

// ---- Shared helpers -------------------------------------------------------------------------------

QString intervaloDe(const std::optional<QDateTime> &desde, const std::optional<QDateTime> &hasta) {
    const QString inicio = desde ? fecha(desde) : u"—"_s;
    const QString fin = hasta ? fecha(hasta) : QString();
    return QString(inicio + u" → "_s + fin).trimmed();
}

QString primeraFechaDe(const std::optional<QDateTime> &d) {
    return d ? fecha(d) : u"—"_s;
}

std::optional<QString> comienzoDe(const std::optional<QString> &texto) {
    const QString t = recortado(texto);
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() <= 90)
        return t;
    QString corte = t.left(90);
    const qsizetype blanco = corte.lastIndexOf(u' ');
    if (blanco > 0)
        corte = corte.left(blanco);
    return corte + u'…';
}

// ---- Today's wording ------------------------------------------------------------------------------

RedaccionDeHoyDicha::RedaccionDeHoyDicha(const RedaccionDeHoy &hoy, const NormativaApi &api, QWidget *padre)
    : QWidget(padre), _hoy(hoy), _api(api), _capa(columnaEn(this)) {
    _pintar();
    if (!recortado(_hoy.reformadaPor).isEmpty())
        _pedirElNombre();
}

QCoro::Task<> RedaccionDeHoyDicha::_pedirElNombre() {
    QPointer<RedaccionDeHoyDicha> yo(this);
    const NormativaApi &api = _api;
    const QString slug = recortado(_hoy.reformadaPor);
    const auto r = co_await svc::intentar(api.norma(slug));
    if (!yo || !r.valor || !r.valor->data)
        co_return;
    const QString nombre = r.valor->data->fila.nombre.trimmed();
    if (nombre.isEmpty())
        co_return;
    _nombre = nombre;
    _pintar();
}

void RedaccionDeHoyDicha::_pintar() {
    vaciarCapa(_capa);
    _enlace = nullptr;
    auto *dentro = new QWidget;
    auto *c = columnaEn(dentro, 4);
    siHay(c, _hoy.titular, Letra::manrope(12, {.alto = 1.45, .color = &Colores::tinta, .peso = 700}));
    const Estilo mono = Letra::mono(10, {.color = &Colores::apagado});
    siHay(c, _hoy.estadoCorto, mono);
    siHay(c, _hoy.vigenciaCorta, mono);
    siHay(c, _hoy.porque, Letra::manrope(11, {.alto = 1.5, .color = &Colores::texto}));
    siHay(c, dondeSePublico(_hoy.edicion, _hoy.publicadaEn, _hoy.registro, {.pagina = _hoy.pagina}), mono);
    if (_nombre) {
        const QString slug = recortado(_hoy.reformadaPor);
        auto *texto = new TextoConTramos({Tramo{u"Reformado por "_s, std::nullopt, std::nullopt},
                                          Tramo{*_nombre, 600, Tinta(&Colores::magenta)}},
                                         Letra::manrope(11, {.alto = 1.5, .color = &Colores::texto}));
        _enlace = new Pulsable(texto, {}, u"Reformado por "_s + *_nombre);
        _enlace->setObjectName(u"reformado-por"_s);
        _enlace->rodearTexto(texto);
        QPointer<Pulsable> yo(_enlace);
        _enlace->setAlPulsar([yo, slug] {
            if (yo)
                rutas::abrir(yo, rutas::Norma{slug},
                             {.modo = rutas::Como::Modo::apilar, .desde = DeDonde::de(yo)});
        });
        c->addWidget(_enlace);
    }
    _capa->addWidget(hundida(dentro, QMarginsF(14, 12, 14, 12),
                             _hoy.sePuedeCitar ? Tinta(&Colores::verde) : Tinta(&Colores::oro)));
}

// ---- The page -------------------------------------------------------------------------------------

ArticuloPage::ArticuloPage(std::optional<qint64> id, QString slug, QString numero, std::optional<QString> al,
                           const NormativaApi &api, QWidget *padre)
    : QWidget(padre), _id(id), _slug(std::move(slug)), _numero(std::move(numero)), _al(std::move(al)),
      _api(api) {
    auto *cuerpo = new QWidget;
    _cuerpo = columnaEn(cuerpo, 12);
    _pantalla = new PantallaDeDetalle({.titulo = titulo(),
                                       .tituloMono = false,
                                       .seleccionable = true,
                                       .anchoMaximo = 1180,
                                       .volverA = u"Normativa"_s},
                                      {cuerpo});
    columnaEn(this)->addWidget(_pantalla);
    _pintar();
    cargar();
}

ArticuloPage::~ArticuloPage() = default;

QString ArticuloPage::titulo() const {
    if (_articulo)
        return _articulo->comoSeCita();
    return _id ? QString() : _numero;
}

void ArticuloPage::cargar() {
    _cargar();
}

QCoro::Task<> ArticuloPage::_cargar() {
    QPointer<ArticuloPage> yo(this);
    const NormativaApi &api = _api;
    const std::optional<qint64> id = _id;
    const QString slug = _slug;
    const QString numero = _numero;
    const std::optional<QString> al = _al;
    QCoro::Task<svc::ResponseModel<Articulo>> pedido =
        id ? api.articuloPorId(*id) : api.articulo(slug, numero, al);
    const auto r = co_await svc::intentar(std::move(pedido));
    if (!yo)
        co_return;
    if (!r.valor) {
        _error = u"No se pudo consultar la normativa en este momento."_s;
        _pintar();
        co_return;
    }
    if (!r.valor->data) {
        _error = loQueDijo(r.valor->messages, u"No se pudo abrir ese artículo en este momento."_s);
        _pintar();
        co_return;
    }
    _articulo = *r.valor->data;
    // An answer that leaves out its norm or its number is still the article asked for.
    if (_articulo->norma.isEmpty())
        _articulo->norma = slug;
    if (_articulo->numero.isEmpty())
        _articulo->numero = numero;
    _error.reset();
    _pintar();
    // Both follow-ups name the article as loaded, so one opened by id gets them too.
    _pedirLaLinea(_articulo->norma, _articulo->numero);
    _pedirLasConsultas(_articulo->norma, _articulo->numero);
}

QCoro::Task<> ArticuloPage::_pedirLaLinea(QString slug, QString numero) {
    QPointer<ArticuloPage> yo(this);
    const NormativaApi &api = _api;
    const std::optional<QString> al = _al;
    const auto r = co_await svc::intentar(api.versiones(slug, numero, al));
    if (!yo)
        co_return;
    // Ended without data: the card says so and offers to ask again, instead of waiting forever.
    _lineaFallida = !r.valor || !r.valor->data;
    if (!_lineaFallida)
        _linea = r.valor->data;
    _pintarVersiones();
}

QCoro::Task<> ArticuloPage::_pedirLasConsultas(QString slug, QString numero) {
    QPointer<ArticuloPage> yo(this);
    const NormativaApi &api = _api;
    FiltrosDeConsultas filtros;
    filtros.articulo = numero;
    const std::optional<QString> norma = slug;
    const auto r = co_await svc::intentar(api.consultas(norma, kConsultas, filtros));
    if (!yo)
        co_return;
    if (!r.valor || !r.valor->data) {
        _consultas = QList<ConsultaFila>();
        _totalDeConsultas = 0;
    } else {
        _consultas = r.valor->data->filas.mid(0, kConsultas);
        _totalDeConsultas = r.valor->data->total;
    }
    _pintarConsultas();
}

void ArticuloPage::_pintar() {
    _pantalla->cabecera()->titulo()->setTexto(titulo());
    if (_hoy) {
        _hoy->hide();
        _hoy->setParent(this);
    }
    vaciarCapa(_cuerpo);
    _ranuraDeConsultas = nullptr;
    _ranuraDeVersiones = nullptr;
    _enlaceDeHoy = nullptr;
    _textoMostrado.clear();
    _textoEnEspera = false;
    if (!_articulo && !_error) {
        _cuerpo->addWidget(new EsperaConTope([this] { cargar(); }, new Esqueleto(6)));
        return;
    }
    if (_error && !_articulo) {
        _cuerpo->addWidget(new TextoDeFallo(*_error));
        return;
    }
    const Articulo &a = *_articulo;
    if (a.cuantosConEseNumero > 1)
        _cuerpo->addWidget(_hermanos());
    _cuerpo->addWidget(_cabeza());

    QList<QWidget *> principal;
    if (a.aLaFecha) {
        const bool conEnlace = a.aLaFecha->encontrada() && !recortado(a.aLaFecha->texto).isEmpty();
        principal.append(_aLaFechaDicha(*a.aLaFecha, conEnlace));
    }
    if (!_al && a.redaccionDeHoy) {
        if (!_hoy)
            _hoy = new RedaccionDeHoyDicha(*a.redaccionDeHoy, _api, this);
        principal.append(_hoy);
    }
    if (!a.pronunciamientos.isEmpty())
        principal.append(new LoQueDeclaroLaCorte(a.pronunciamientos, a.comoSeCita()));
    principal.append(_tarjetaDelTexto());
    _ranuraDeConsultas = new QWidget;
    columnaEn(_ranuraDeConsultas);
    principal.append(_ranuraDeConsultas);
    _ranuraDeVersiones = new QWidget;
    columnaEn(_ranuraDeVersiones);
    principal.append(_ranuraDeVersiones);
    _cuerpo->addWidget(alLado({_vecinos()}, principal));
    if (_hoy)
        _hoy->show();
    _pintarConsultas();
    _pintarVersiones();
}

QWidget *ArticuloPage::_hermanos() {
    const Articulo &a = *_articulo;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 8);
    c->addWidget(
        new Texto(a.comoSeCita() + u" · "_s + miles(a.cuantosConEseNumero) + u" artículos con este número"_s,
                  Letra::manrope(12, {.color = &Colores::tintaMedia, .peso = 700})));
    for (const Hermano &h : a.hermanos) {
        auto *fila = new QWidget;
        auto *f = new QHBoxLayout(fila);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(10);
        f->addWidget(new Texto(QString::number(h.posicion),
                               Letra::mono(11, {.color = &Colores::magenta, .peso = 700})),
                     0, Qt::AlignTop);
        QString texto = recortado(h.epigrafe);
        if (texto.isEmpty())
            texto = recortado(h.inicio);
        f->addWidget(new Texto(texto, Letra::manrope(12, {.alto = 1.45, .color = &Colores::tintaMedia})), 1);
        // A sibling that came without an id (read as 0) is opened by its norm and number, as an index
        // row is, rather than as article 0.
        const rutas::Articulo ruta{.id = h.id != 0 ? std::optional<qint64>(h.id) : std::nullopt,
                                   .slug = a.norma,
                                   .numero = a.numero,
                                   .al = std::nullopt};
        auto *caja = hundida(
            fila, QMarginsF(12, 9, 12, 9), std::nullopt, std::nullopt, [] {},
            u"Otro "_s + a.comoSeCita() + u": "_s + texto);
        auto *p = static_cast<Pulsable *>(caja);
        QPointer<Pulsable> yo(p);
        p->setAlPulsar([yo, ruta] {
            if (yo)
                sustituir(yo, ruta);
        });
        c->addWidget(caja);
    }
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14));
}

QWidget *ArticuloPage::_cabeza() {
    const Articulo &a = *_articulo;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 4);
    const QString nombre = recortado(a.nombre);
    if (!nombre.isEmpty()) {
        auto *enlace = enlaceDeTexto(nombre, Letra::manrope(13, {.color = &Colores::magenta, .peso = 600}),
                                     u"Ver "_s + nombre);
        enlace->setObjectName(u"norma"_s);
        const QString slug = a.norma;
        const QString desde = a.laUnidad().conArticulo;
        QPointer<Pulsable> yo(enlace);
        enlace->setAlPulsar([yo, slug, desde] {
            if (yo)
                abrirNormaCitada(yo, desde, slug);
        });
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(enlace);
        fila->addStretch(1);
        c->addLayout(fila);
    }
    c->addWidget(new Texto(a.comoSeCita(), Letra::manrope(17, {.color = &Colores::tinta, .peso = 800})));
    siHay(c, a.epigrafe ? std::optional<QString>(a.epigrafe->trimmed()) : std::nullopt,
          Letra::manrope(14, {.color = &Colores::tintaMedia, .peso = 600}));
    return w;
}

QWidget *ArticuloPage::_aLaFechaDicha(const ALaFecha &f, bool conEnlace) {
    const bool hallada = f.encontrada();
    auto *w = new QWidget;
    auto *c = columnaEn(w, 4);
    siHay(c, f.titular, Letra::manrope(12, {.alto = 1.45, .color = &Colores::tinta, .peso = 700}));
    const Estilo mono = Letra::mono(10, {.color = &Colores::apagado});
    if (hallada) {
        siHay(c, f.estadoCorto, mono);
        siHay(c, f.vigenciaCorta, mono);
    }
    const Estilo nota = Letra::manrope(11, {.alto = 1.5, .color = &Colores::texto});
    siHay(c, f.avisoDeParecido, nota);
    siHay(c, f.porque, nota);
    if (hallada)
        siHay(c, dondeSePublico(f.edicion, f.publicadaEn, f.registro, {.pagina = f.pagina}), mono);
    if (conEnlace) {
        _enlaceDeHoy = enlaceDeTexto(u"Ver la redacción vigente hoy →"_s,
                                     Letra::manrope(11, {.color = &Colores::magenta, .peso = 600}),
                                     u"Ver la redacción vigente hoy"_s);
        _enlaceDeHoy->setObjectName(u"vigente-hoy"_s);
        const rutas::Articulo ruta{
            .id = std::nullopt, .slug = _articulo->norma, .numero = _articulo->numero, .al = std::nullopt};
        QPointer<Pulsable> yo(_enlaceDeHoy);
        _enlaceDeHoy->setAlPulsar([yo, ruta] {
            if (yo)
                rutas::abrir(yo, ruta, {.modo = rutas::Como::Modo::apilar, .desde = DeDonde::de(yo)});
        });
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(0, 2, 0, 0);
        fila->addWidget(_enlaceDeHoy);
        fila->addStretch(1);
        c->addLayout(fila);
    }
    return hundida(w, QMarginsF(14, 12, 14, 12), hallada ? Tinta(kRosa) : Tinta(&Colores::oro));
}

QWidget *ArticuloPage::_tarjetaDelTexto() {
    const Articulo &a = *_articulo;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    c->addWidget(new Rotulo(
        u"El texto"_s, {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr}));
    std::optional<QString> alDia;
    if (a.aLaFecha && a.aLaFecha->encontrada() && !recortado(a.aLaFecha->texto).isEmpty())
        alDia = recortado(a.aLaFecha->texto);
    const std::optional<RedaccionDeHoy> hoy = _al ? std::nullopt : a.redaccionDeHoy;
    const auto dibujar = [&](const QString &texto) {
        _textoMostrado = texto;
        c->addWidget(new TextoConTablas(texto, [](const QString &t) -> QWidget * {
            return new Texto(t, Letra::manrope(13, {.alto = 1.8, .color = &Colores::tintaMedia}));
        }));
    };
    if (alDia || !hoy) {
        const QString texto = alDia ? *alDia : recortado(a.texto);
        if (!texto.isEmpty()) {
            dibujar(texto);
        } else {
            _textoEnEspera = true;
            c->addWidget(new Esqueleto(4));
        }
    } else if (!recortado(hoy->texto).isEmpty()) {
        dibujar(recortado(hoy->texto));
    }
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 16));
}

QWidget *ArticuloPage::_vecinos() {
    const Articulo &a = *_articulo;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 8);
    c->addWidget(new Rotulo(
        u"Vecinos"_s,
        {.color = Tinta(&Colores::apagado), .negrita = false, .valor = std::nullopt, .elemento = nullptr}));
    if (a.vecinos.isEmpty())
        c->addWidget(new Esqueleto(2));
    for (const Vecino &v : a.vecinos) {
        std::optional<rutas::Articulo> ruta;
        const QString numero = v.numero.value_or(QString());
        if (v.id)
            ruta = rutas::Articulo{.id = v.id, .slug = a.norma, .numero = numero, .al = std::nullopt};
        else if (v.numero && numero != u"(…)"_s)
            ruta = rutas::Articulo{.id = std::nullopt, .slug = a.norma, .numero = numero, .al = std::nullopt};
        auto *dentro = new QWidget;
        auto *d = columnaEn(dentro, 3);
        QString lado;
        if (v.lado == u"anterior"_s)
            lado = u"Anterior"_s;
        else if (v.lado == u"siguiente"_s)
            lado = u"Siguiente"_s;
        if (!lado.isEmpty())
            d->addWidget(new Texto(lado.toUpper(), Letra::mono(9, {.color = &Colores::apagado, .em = 0.08})));
        d->addWidget(new Texto(v.comoSeCita(), Letra::mono(11, {.color = ruta ? Tinta(&Colores::magenta)
                                                                              : Tinta(&Colores::texto),
                                                                .peso = 700})));
        std::optional<QString> bajo = recortado(v.epigrafe);
        if (bajo->isEmpty())
            bajo = comienzoDe(v.texto);
        siHay(d, bajo, Letra::manrope(11.5, {.alto = 1.4, .color = &Colores::tintaMedia}));
        if (!ruta) {
            c->addWidget(hundida(dentro, QMarginsF(12, 10, 12, 10)));
            continue;
        }
        auto *caja = static_cast<Pulsable *>(hundida(
            dentro, QMarginsF(12, 10, 12, 10), std::nullopt, std::nullopt, [] {},
            (lado.isEmpty() ? QString() : lado + u": "_s) + v.comoSeCita()));
        QPointer<Pulsable> yo(caja);
        const rutas::Articulo r = *ruta;
        caja->setAlPulsar([yo, r] {
            if (yo)
                sustituir(yo, r);
        });
        c->addWidget(caja);
    }
    return new Tarjeta(w, std::nullopt, QMarginsF(14, 14, 14, 14));
}

void ArticuloPage::_pintarConsultas() {
    if (!_ranuraDeConsultas)
        return;
    vaciarCapa(_ranuraDeConsultas->layout());
    _ranuraDeConsultas->setVisible(_consultas && !_consultas->isEmpty());
    if (!_consultas || _consultas->isEmpty())
        return;
    const FormasDeLaUnidad unidad = _articulo->laUnidad();
    auto *w = new QWidget;
    auto *c = columnaEn(w, 8);
    c->addWidget(new Rotulo(
        u"Lo que el SRI ha contestado sobre "_s + unidad.demostrativo + u" · "_s + miles(_totalDeConsultas),
        {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr}));
    for (const ConsultaFila &f : *_consultas) {
        auto *dentro = new QWidget;
        auto *d = columnaEn(dentro, 3);
        siHay(d, f.oficio, Letra::mono(10.5, {.color = &Colores::tintaMedia, .peso = 700}));
        siHay(d, f.referencia, Letra::manrope(12, {.alto = 1.5, .color = &Colores::texto}));
        const qint64 id = f.consulta;
        const QString desde = unidad.conArticulo;
        auto *caja = static_cast<Pulsable *>(hundida(
            dentro, QMarginsF(12, 10, 12, 10), std::nullopt, std::nullopt, [] {},
            recortado(f.referencia).isEmpty() ? recortado(f.oficio) : recortado(f.referencia)));
        caja->setObjectName(u"consulta-"_s + QString::number(id));
        QPointer<Pulsable> yo(caja);
        caja->setAlPulsar([yo, id, desde] {
            if (yo)
                abrirConsulta(yo, id, desde);
        });
        c->addWidget(caja);
    }
    _ranuraDeConsultas->layout()->addWidget(new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14)));
}

void ArticuloPage::_pintarVersiones() {
    if (!_ranuraDeVersiones)
        return;
    vaciarCapa(_ranuraDeVersiones->layout());
    // Until the timeline arrives the card waits; once it has, only a history is worth a card.
    const bool mostrar = !_linea || _linea->hayHistorico;
    _ranuraDeVersiones->setVisible(mostrar);
    if (!mostrar)
        return;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 8);
    if (!_linea) {
        c->addWidget(
            new Rotulo(u"Versiones"_s,
                       {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr}));
        if (_lineaFallida)
            c->addWidget(avisoConReintento(
                [this] {
                    _lineaFallida = false;
                    _pintarVersiones();
                    if (_articulo)
                        _pedirLaLinea(_articulo->norma, _articulo->numero);
                },
                &_reintentarVersiones));
        else
            c->addWidget(new Esqueleto(3));
        _ranuraDeVersiones->layout()->addWidget(new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14)));
        return;
    }
    const QList<Redaccion> &versiones = _linea->versiones;
    qsizetype conTexto = 0;
    for (const Redaccion &r : versiones)
        conTexto += r.hayTexto ? 1 : 0;
    QWidget *valor = nullptr;
    if (!versiones.isEmpty())
        valor = new Texto(QString::number(conTexto) + u" con texto"_s,
                          Letra::mono(10, {.color = &Colores::apagado}));
    c->addWidget(
        new Rotulo(u"Versiones · "_s + QString::number(versiones.size()),
                   {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = valor}));
    const std::optional<QString> epigrafe = _articulo->epigrafe;
    const QString desde = _articulo->laUnidad().conArticulo;
    for (const Redaccion &r : versiones) {
        auto *dentro = new QWidget;
        auto *d = columnaEn(dentro, 3);
        d->addWidget(new Texto(
            primeraFechaDe(r.desde),
            Letra::mono(
                11, {.color = r.hayTexto ? Tinta(&Colores::tinta) : Tinta(&Colores::apagado), .peso = 700})));
        if (r.hayTexto && r.porque && !r.porque->trimmed().isEmpty())
            d->addWidget(new Texto(conMayuscula(*r.porque),
                                   Letra::manrope(11, {.alto = 1.5, .color = &Colores::texto})));
        siHay(d,
              dondeSePublico(r.edicion, r.publicadaEn, r.registro,
                             {.pagina = std::nullopt, .conPagina = false}),
              Letra::mono(10, {.color = &Colores::apagado}));
        auto *caja = new CajaDeVersion(
            dentro,
            {.relleno = r.cubreLaFecha ? Tinta(&Colores::superficie) : Tinta(&Colores::hundido),
             .borde = r.hayTexto ? Tinta(&Colores::bordeSuave) : Tinta(&Colores::borde),
             .punteado = !r.hayTexto,
             .franja = r.cubreLaFecha},
            QMarginsF(12, 10, 12, 10));
        if (!r.hayTexto) {
            c->addWidget(caja);
            continue;
        }
        const qint64 id = r.id;
        auto *fila = new Pulsable(caja, {}, u"Redacción desde el "_s + primeraFechaDe(r.desde));
        fila->setRadioDelFoco(10);
        fila->setObjectName(u"version-"_s + QString::number(id));
        QPointer<Pulsable> yo(fila);
        fila->setAlPulsar([yo, id, epigrafe, desde] {
            if (yo)
                abrirRedaccion(yo, id, epigrafe, desde);
        });
        c->addWidget(fila);
    }
    _ranuraDeVersiones->layout()->addWidget(new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14)));
}

} // namespace tavia::normativa
