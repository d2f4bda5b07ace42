/*
 * Loads one consultation by its id and draws it as a detail screen. Construction draws a
 * placeholder and starts the load; when the answer comes, the whole body is rebuilt from the state
 * the page keeps: the loading flag, the record or the error. If the record names both a norm and
 * an article, a second request counts the consultations on that article and adds the total to the
 * thread's line in place, without a rebuild. Both coroutines hold a guarded pointer and stop if
 * the page was destroyed while they waited.
 */
#include "consulta_page.h"
#include "common/intentar.h"

#include "piezas/abrir.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/formato.h"
#include "piezas/pulsable.h"
#include "piezas/recortado.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "piezas_de_normativa.h"
#include "proxy/pdf_del_servidor.h"
#include "runtime/errores.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

using namespace formato;

namespace {

const QColor kRosa(0xE8, 0x5A, 0xA6);

Rotulo *rotuloNegrita(const QString &texto, QWidget *elemento = nullptr) {
    return new Rotulo(texto,
                      {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = elemento});
}

Estilo mayusculas() {
    return Letra::mono(8.5, {.color = &Colores::apagado, .em = 0.1});
}

} // namespace

// The text is trimmed before it is split, so blanks around it cannot change the count.
int ConsultaPage::parrafosDe(const QString &antecedentes) {
    return int(Parrafos::partir(antecedentes.trimmed()).size());
}

// The first `_pintar()` finds `_cargando` true and draws the skeleton, so the screen is not blank
// while the request runs. `_api` is kept as a reference, so the object behind it must outlive the
// page.
ConsultaPage::ConsultaPage(qint64 id, const NormativaApi &api, QWidget *padre)
    : QWidget(padre), _id(id), _api(api) {
    auto *cuerpo = new QWidget;
    _cuerpo = columnaEn(cuerpo, 12);
    _pantalla = new PantallaDeDetalle({.titulo = QString(),
                                       .tituloMono = true,
                                       .seleccionable = true,
                                       .anchoMaximo = 1180,
                                       .volverA = u"Normativa"_s},
                                      {cuerpo});
    columnaEn(this)->addWidget(_pantalla);
    _pintar();
    _cargar();
}

ConsultaPage::~ConsultaPage() = default;

// Also answers before the record is there or when the record names no entity: "SRI" stands in for
// both cases.
QString ConsultaPage::_entidad() const {
    return _consulta && _consulta->fila.entidad ? *_consulta->fila.entidad : u"SRI"_s;
}

// Ends in one of three ways: no value gives the general failure text, a value without data gives
// what the service said (or "No consta."), and data fills `_consulta`. After the await the page
// may be gone, so `yo` has to be checked before any member is touched.
QCoro::Task<> ConsultaPage::_cargar() {
    QPointer<ConsultaPage> yo(this);
    const NormativaApi &api = _api;
    const qint64 id = _id;
    const auto r = co_await svc::intentar(api.consulta(id));
    if (!yo)
        co_return;
    if (!r.valor)
        _error = u"No se pudo abrir la consulta en este momento."_s;
    else if (!r.valor->data)
        _error = loQueDijo(r.valor->messages, u"No consta."_s);
    else
        _consulta = *r.valor->data;
    // Cleared before painting: while it is true, `_pintar()` draws the skeleton and returns
    // without looking at the record or the error.
    _cargando = false;
    _pintar();
    // The body shows first; the count joins the thread's line when it comes.
    if (_consulta && !recortado(_consulta->norma).isEmpty() && !recortado(_consulta->articulo).isEmpty())
        pedirLaCuenta();
}

// Needs a loaded record, since `_consulta` is read without a check. The coroutine is a lambda
// without captures on purpose: the lambda object dies at the end of this statement, while
// parameters are kept in the coroutine's own frame across the await. A failed count is silent and
// leaves the line as it was.
void ConsultaPage::pedirLaCuenta() {
    [](QPointer<ConsultaPage> yo, const NormativaApi &api, QString norma, QString articulo) -> QCoro::Task<> {
        FiltrosDeConsultas filtros;
        filtros.articulo = articulo;
        const std::optional<QString> slug = norma;
        // Only the total is wanted, so the first page is enough; its rows are not used.
        const auto r = co_await svc::intentar(api.consultas(slug, 1, filtros));
        if (!yo || !r.valor || !r.valor->data)
            co_return;
        const qint64 total = r.valor->data->total;
        // Kept even when no thread line is on screen, so that a later `_pintar()` can write the
        // total itself.
        yo->_cuantas = total;
        if (yo->_textoDelHilo) {
            // With a total of 12 the line goes from "… sobre el Art. 5" to "… sobre el Art. 5 ·
            // 12". The box's label is updated along with the visible text so that the two keep
            // saying the same.
            yo->_lineaDelHilo += u" · "_s + miles(total);
            yo->_textoDelHilo->setTexto(yo->_lineaDelHilo);
            if (yo->_hilo)
                yo->_hilo->setEtiqueta(yo->_lineaDelHilo);
        }
    }(this, _api, recortado(_consulta->norma), recortado(_consulta->articulo));
}

// Rebuilds everything under the header from the current state, so it can be called again after any
// change. The header belongs to `_pantalla` and is only given a new title, empty while there is no
// record.
void ConsultaPage::_pintar() {
    _pantalla->cabecera()->titulo()->setTexto(_consulta ? _consulta->fila.oficio.value_or(QString())
                                                        : QString());
    // `takeAt` hands the layout item over, so it is deleted here; the widget is a separate object
    // and goes later, from the event loop, which lets events already under way for it finish.
    while (QLayoutItem *i = _cuerpo->takeAt(0)) {
        if (QWidget *w = i->widget())
            w->deleteLater();
        delete i;
    }
    // These point into the widgets just discarded. They are cleared before the early returns
    // below, so that `extracto()` and `hilo()` give null, not a dead widget, while the skeleton or
    // the error shows.
    _extracto = nullptr;
    _hilo = nullptr;
    _textoDelHilo = nullptr;
    _lineaDelHilo.clear();
    if (_cargando) {
        _cuerpo->addWidget(new Esqueleto(6));
        return;
    }
    if (!_consulta) {
        _cuerpo->addWidget(new TextoDeFallo(_error.value_or(u"No consta."_s)));
        return;
    }
    const ConsultaFicha &c = *_consulta;
    auto *cabeza = new QWidget;
    auto *h = columnaEn(cabeza, 4);
    h->addWidget(new Texto(c.fila.referencia.value_or(u"Consulta absuelta"_s),
                           Letra::manrope(17, {.alto = 1.3, .color = &Colores::tinta, .peso = 800})));
    auto *linea = new QWidget;
    auto *salta = new FilaQueSalta(linea, 8, 2, Qt::AlignBottom);
    salta->addWidget(new Texto(c.fila.consultante.value_or(u"Consultante no identificado"_s),
                               Letra::manrope(11.5, {.color = &Colores::apagado})));
    if (c.fila.fecha)
        salta->addWidget(new Texto(fecha(c.fila.fecha), Letra::mono(11.5, {.color = &Colores::apagado})));
    h->addWidget(linea);
    _cuerpo->addWidget(cabeza);
    if (c.fila.avisoDeLaFecha)
        _cuerpo->addWidget(new Descargo(*c.fila.avisoDeLaFecha, true));

    // The side column: the legal basis first, then the link to the extract, each only when the
    // record has something for it. It may end up empty.
    QList<QWidget *> lado;
    if (!recortado(c.baseJuridica).isEmpty() || !c.fila.normas.isEmpty() || c.nombradoEs)
        lado.append(_baseJuridica());
    if (c.origenPdf) {
        const QString ruta = *c.origenPdf;
        const std::optional<int> pagina =
            c.origenPagina ? std::optional<int>(int(*c.origenPagina)) : std::nullopt;
        const QString entidad = _entidad();
        auto *enlace = new EnlaceCentrado(u"Abrir el extracto publicado por el "_s + entidad, {}, 12);
        enlace->setObjectName(u"extracto"_s);
        QPointer<Pulsable> yo(enlace);
        // The action keeps copies of the path, page and entity, because `c` is a reference into
        // `_consulta` and the press comes long after this method has returned. The guarded pointer
        // covers the link itself, which the next rebuild discards.
        enlace->setAlPulsar([yo, ruta, pagina, entidad] {
            if (!yo)
                return;
            // The extract lives on the public site: fetched without the session.
            verPdf(
                yo, u"la consulta"_s,
                [ruta]() -> QCoro::Task<std::optional<PdfDelServidor>> {
                    return PdfDelServidor::delSitio(ruta);
                },
                u"Extracto publicado por el "_s + entidad, pagina);
        });
        _extracto = enlace;
        lado.append(enlace);
    }
    _cuerpo->addWidget(alLado(lado, {_antecedentes(), _pregunta(), _absolucion()}));
}

// The caption follows the count: no text gives "no consta" and no text block, one paragraph gives
// "1 párrafo · el caso que contó", and three give "3 párrafos · el caso que contó".
QWidget *ConsultaPage::_antecedentes() {
    const QString texto = recortado(_consulta->antecedentes);
    const int n = parrafosDe(texto);
    const QString leyenda = texto.isEmpty() ? u"no consta"_s
                                            : QString::number(n) + (n == 1 ? u" párrafo"_s : u" párrafos"_s) +
                                                  u" · el caso que contó"_s;
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    auto *fila = new QWidget;
    auto *f = new QHBoxLayout(fila);
    f->setContentsMargins(0, 0, 0, 0);
    f->addWidget(rotuloNegrita(u"Antecedentes"_s), 1);
    auto *l = new Texto(leyenda, Letra::mono(8.5, {.color = &Colores::apagado}));
    l->setObjectName(u"leyenda"_s);
    f->addWidget(l, 0, Qt::AlignVCenter);
    c->addWidget(fila);
    if (!texto.isEmpty())
        c->addWidget(
            new TextoLargo(texto, Letra::manrope(12.5, {.alto = 1.75, .color = &Colores::tintaMedia}), 10));
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14));
}

QWidget *ConsultaPage::_pregunta() {
    const QString texto = recortado(_consulta->pregunta);
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    c->addWidget(rotuloNegrita(u"Pregunta"_s));
    if (!texto.isEmpty())
        c->addWidget(new TextoLargo(
            texto, Letra::manrope(12.5, {.alto = 1.75, .color = &Colores::tinta, .peso = 500}), 10));
    else
        c->addWidget(new Esqueleto(2));
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14));
}

QWidget *ConsultaPage::_absolucion() {
    const QString texto = recortado(_consulta->absolucion);
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    c->addWidget(rotuloNegrita(u"Absolución"_s));
    if (!texto.isEmpty())
        c->addWidget(
            new TextoLargo(texto, Letra::manrope(12.5, {.alto = 1.75, .color = &Colores::tintaMedia}), 10));
    else
        c->addWidget(new Esqueleto(3));
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14));
}

// Builds one card with up to two blocks: what was cited, with the norms resolved from it, and the
// thread to follow. `_pintar()` calls it only when there is a quote, a norm or `nombradoEs`, and
// any of these fills at least one block. It also sets `_hilo`, `_textoDelHilo` and
// `_lineaDelHilo`, which the count uses later.
QWidget *ConsultaPage::_baseJuridica() {
    const ConsultaFicha &k = *_consulta;
    const QString entidad = _entidad();
    const QString base = recortado(k.baseJuridica);
    auto *w = new QWidget;
    auto *c = columnaEn(w, 10);
    // Decides both whether the first block is drawn and whether a line is needed to part it from
    // the thread. Norms without a quote are enough: the quote box is then left out and the list
    // still shows.
    const bool primera = !base.isEmpty() || !k.fila.normas.isEmpty();
    if (primera) {
        c->addWidget(new Rotulo(u"Base jurídica"_s, {.color = Tinta(&Colores::apagado),
                                                     .negrita = false,
                                                     .valor = QString::number(k.fila.normas.size()),
                                                     .elemento = nullptr}));
        const auto fuerte = [](const QString &t) { return Tramo{t, 700, Tinta(&Colores::texto)}; };
        c->addWidget(new TextoConTramos(
            {Tramo{u"Dos cosas distintas: lo que "_s, std::nullopt, std::nullopt},
             fuerte(u"escribió el "_s + entidad), Tramo{u", y lo que de ahí "_s, std::nullopt, std::nullopt},
             fuerte(u"se pudo resolver"_s), Tramo{u"."_s, std::nullopt, std::nullopt}},
            Letra::manrope(11, {.alto = 1.5, .color = &Colores::apagado})));
        if (!base.isEmpty()) {
            auto *dentro = new QWidget;
            auto *d = columnaEn(dentro, 5);
            d->addWidget(new Texto(u"LO QUE CITÓ EL "_s + entidad.toUpper(), mayusculas()));
            Estilo cursiva = Letra::manrope(11.5, {.alto = 1.6, .color = &Colores::texto});
            // The italic is set on the finished style's font, so only this text gets it.
            cursiva.fuente.setItalic(true);
            d->addWidget(new Texto(u"«"_s + base + u"»"_s, cursiva));
            c->addWidget(new ConFranja(&Colores::borde, 2, &Colores::hundido, std::nullopt, 9,
                                       QMarginsF(12, 10, 12, 10), dentro));
        }
        if (k.baseJuridicaEs)
            c->addWidget(new Texto(*k.baseJuridicaEs,
                                   Letra::manrope(10.5, {.alto = 1.5, .color = &Colores::apagado})));
        c->addWidget(new CitasAgrupadas(k.fila.normas, std::nullopt, u"la consulta"_s));
    }
    const bool conArticulo = !recortado(k.norma).isEmpty() && !recortado(k.articulo).isEmpty();
    if (k.nombradoEs || conArticulo) {
        if (primera) {
            // The dividing line is an empty box with a fill and no outline, held to a height of 1.
            auto *raya = new Caja(new QWidget,
                                  {.relleno = &Colores::bordeSuave, .borde = std::nullopt, .radio = 0}, {});
            raya->setFixedHeight(1);
            c->addWidget(raya);
        }
        c->addWidget(new Texto(u"SEGUIR EL HILO"_s, mayusculas()));
        // Without both a norm and an article there is nothing to open, so the sentence stands
        // alone and cannot be pressed. `nombradoEs` has a value here: the outer condition let us
        // in, and it was not because of `conArticulo`.
        if (!conArticulo) {
            c->addWidget(
                new Texto(*k.nombradoEs, Letra::manrope(11, {.alto = 1.45, .color = &Colores::apagado})));
        } else {
            const QString etiqueta = k.etiqueta ? *k.etiqueta : u"Art. "_s + recortado(k.articulo);
            _lineaDelHilo = u"Lo que se ha contestado en consultas sobre el "_s + etiqueta;
            // Empty on the first drawing of the record, as the count is asked for afterwards; set
            // when the page is drawn again once the count has come.
            if (_cuantas)
                _lineaDelHilo += u" · "_s + miles(*_cuantas);
            auto *dentro = new QWidget;
            auto *d = columnaEn(dentro, 4);
            _textoDelHilo = new Texto(
                _lineaDelHilo, Letra::manrope(12, {.alto = 1.45, .color = &Colores::tinta, .peso = 600}));
            d->addWidget(_textoDelHilo);
            if (k.nombradoEs)
                d->addWidget(new Texto(*k.nombradoEs, Letra::manrope(11, {.color = &Colores::apagado})));
            const QString norma = recortado(k.norma);
            const QString articulo = recortado(k.articulo);
            // The box is created with an action that does nothing, because the real one needs a
            // guarded pointer to the box, which exists only after this call. The cast relies on
            // `hundida` returning a `Pulsable`.
            _hilo = static_cast<Pulsable *>(hundida(
                dentro, QMarginsF(12, 10, 12, 10), Tinta(kRosa), std::nullopt, [] {}, _lineaDelHilo));
            _hilo->setObjectName(u"hilo"_s);
            QPointer<Pulsable> yo(_hilo);
            _hilo->setAlPulsar([yo, norma, articulo] {
                if (yo)
                    abrirNormaCitada(yo, u"la consulta"_s, norma, articulo);
            });
            c->addWidget(_hilo);
        }
    }
    return new Tarjeta(w, std::nullopt, QMarginsF(16, 14, 16, 14));
}

} // namespace tavia::normativa
