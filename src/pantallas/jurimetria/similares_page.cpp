/*
 * Shows the cases similar to one case, compared along the axis chosen with the chips. A choice
 * goes through elegir to _traer, which either takes the answer kept in _porEje or starts _pedir;
 * that coroutine asks for the similar cases, then for the rows it still lacks, and _mostrar
 * rebuilds the entries. Rows and labels are shared by all axes, while answers are kept per axis.
 * _generacion numbers the calls to _traer, so an answer that arrives after a newer one has begun
 * is not shown.
 */
#include "similares_page.h"

#include "common/intentar.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_causa.h"
#include "piezas/formato.h"
#include "piezas/franja_lateral.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <cmath>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// texto is what the chip shows; valor is what the request carries and the key under which _porEje
// keeps the answer.
struct Eje {
    QString texto;
    QString valor;
};

// The order counts: the constructor makes one chip per entry, and _mostrar pairs chip i with entry
// i.
const QList<Eje> &ejes() {
    static const QList<Eje> e{{u"Todo el caso"_s, u"todo"_s},
                              {u"Argumentos"_s, u"argumentos"_s},
                              {u"Criterio del tribunal"_s, u"criterio"_s},
                              {u"Jurisprudencia"_s, u"jurisprudencia"_s}};
    return e;
}

Estilo estiloDelChip(bool elegido) {
    return Letra::manrope(11.5, {.alto = {}, .color = {}, .em = 0, .peso = elegido ? 700 : 400});
}

// An axis chip: a pill, magenta when chosen.
class ChipDeEje : public Pulsable {
public:
    ChipDeEje(const QString &texto, std::function<void()> alPulsar)
        : Pulsable(nullptr, std::move(alPulsar), texto), _texto(texto) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setElegido(bool elegido) {
        _elegido = elegido;
        // The choice is otherwise told only by colour and weight, so it is put into words for
        // screen readers.
        setAccessibleDescription(elegido ? u"elegido"_s : QString());
        updateGeometry();
        update();
    }
    // Measured in the bold weight whether chosen or not, so the chips beside it do not shift when
    // the choice moves. A text 60.2 wide gives 88.2 with its 28 of margin, rounded up to 89.
    QSize sizeHint() const override {
        const QFontMetricsF fm(estiloDelChip(true).fuente);
        return {int(std::ceil(fm.horizontalAdvance(_texto) + 28)), 34};
    }
    QRectF cajaDelFoco() const override { return QRectF(rect()); }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the 1-wide outline inside the widget and on whole
        // pixels. At 34 high the box is 33 and the radius 16.5, which makes the ends full half
        // circles.
        const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = caja.height() / 2;
        if (_elegido) {
            p.setPen(Qt::NoPen);
            p.setBrush(marca::magenta());
        } else {
            p.setPen(QPen(c.borde, 1));
            p.setBrush(c.acentoTenue);
        }
        p.drawRoundedRect(caja, r, r);
        const Estilo e = estiloDelChip(_elegido);
        p.setFont(e.fuente);
        p.setPen(_elegido ? marca::tinta() : c.tintaMedia);
        p.drawText(rect(), Qt::AlignCenter, _texto);
    }

private:
    QString _texto;
    bool _elegido = false;
};

} // namespace

// Both services are kept as references and must outlive the page. The request goes last, because
// _traer draws at once and _mostrar uses the chips, texts and holders made here.
SimilaresPage::SimilaresPage(const QString &idCausa, const compendio::CompendioCausa &api,
                             const compendio::Compendio &compendio, QWidget *padre)
    : QWidget(padre), _idCausa(idCausa), _api(api), _compendio(compendio) {
    setAccessibleName(u"Causas similares"_s);
    auto *encabezado = new QWidget;
    auto *capaDelEncabezado = new QVBoxLayout(encabezado);
    capaDelEncabezado->setContentsMargins(0, 0, 0, 0);
    capaDelEncabezado->setSpacing(4);
    capaDelEncabezado->addWidget(
        new Texto(u"Causas similares"_s,
                  Letra::manrope(17, {.alto = {}, .color = Tinta(&Colores::tinta), .em = 0, .peso = 800})));
    capaDelEncabezado->addWidget(new TextoConTramos(
        {{u"Elige "_s, std::nullopt, std::nullopt},
         {u"por qué"_s, 700, std::nullopt},
         {u" se comparan. Cada resultado dice qué tiene en común."_s, std::nullopt, std::nullopt}},
        Letra::manrope(11.5, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400})));

    auto *tira = new QWidget;
    auto *fila = new QHBoxLayout(tira);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(7);
    for (const Eje &e : ejes()) {
        auto *chip = new ChipDeEje(e.texto, [this, v = e.valor] { elegir(v); });
        // Half the chip's height of 34, so the focus ring follows the pill.
        chip->setRadioDelFoco(17);
        fila->addWidget(chip);
        _chips.append(chip);
    }
    fila->addStretch(1);
    auto *vistaDeChips = new FranjaLateral(tira);
    vistaDeChips->setFixedHeight(36);

    _textoDelError = new TextoDeFallo(QString());
    _lugarDeEspera = new QWidget;
    auto *capaDeEspera = new QVBoxLayout(_lugarDeEspera);
    capaDeEspera->setContentsMargins(0, 0, 0, 0);
    _es = new Texto(
        {}, Letra::manrope(12.5, {.alto = {}, .color = Tinta(&Colores::texto), .em = 0, .peso = 400}));
    // The entries live in a holder of their own, so _mostrar can empty its layout, or dim it
    // whole, without touching the rest.
    _entradas = new QWidget;
    _capaDeEntradas = new QVBoxLayout(_entradas);
    _capaDeEntradas->setContentsMargins(0, 0, 0, 0);
    _capaDeEntradas->setSpacing(12);
    auto *cierre =
        new Texto(u"El resumen es de IA; la sentencia original prevalece. TavIA asiste, no sustituye el "
                  u"criterio profesional."_s,
                  Letra::manrope(11, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400}));

    auto *pantalla = new PantallaDeDetalle(
        OpcionesDeDetalle{.titulo = formato::numeroDeCausa(idCausa),
                          .tituloMono = true,
                          .seleccionable = false,
                          .anchoMaximo = 1280,
                          .volverA = u"Compendio"_s},
        {encabezado, vistaDeChips, _textoDelError, _lugarDeEspera, _es, _entradas, cierre});
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pantalla);
    _traer();
}

// Follows the answer's order and applies the same test as _mostrar: a case without a row is left
// out. While another axis loads, this is still the earlier answer.
QStringList SimilaresPage::mostradas() const {
    QStringList r;
    if (!_similares)
        return r;
    for (const auto &s : _similares->similares)
        if (_filas.contains(s.causa))
            r.append(s.causa);
    return r;
}

// Choosing the current axis again does nothing, so it does not start a second request.
void SimilaresPage::elegir(const QString &eje) {
    if (eje == _eje)
        return;
    _eje = eje;
    _traer();
}

void SimilaresPage::_traer() {
    // The number rises even when the answer is already kept. If request 1 is running and the user
    // goes to a kept axis, the count becomes 2 and the late answer to 1 no longer matches.
    const quint64 numero = ++_generacion;
    _cargando = true;
    _error.reset();
    if (const auto it = _porEje.constFind(_eje); it != _porEje.cend()) {
        _similares = *it;
        _cargando = false;
        _mostrar();
        return;
    }
    // Draws the loading state before the request starts. _similares is not cleared, so an earlier
    // answer stays on screen, dimmed.
    _mostrar();
    _pedir(numero, _eje);
}

// eje is taken by value because _eje may change while the coroutine is suspended; a reference
// would then file the answer under the wrong axis.
QCoro::Task<> SimilaresPage::_pedir(quint64 numero, QString eje) {
    // The page can be destroyed during either wait. This pointer then turns null, and it is tested
    // after each co_await before any member is used.
    QPointer<SimilaresPage> yo = this;
    const compendio::CompendioCausa &api = _api;
    const compendio::Compendio &busqueda = _compendio;
    const QString id = _idCausa;
    const auto r = co_await svc::intentar(api.similares(id, eje));
    if (!yo)
        co_return;
    auto vigente = [&] { return yo && numero == _generacion; };
    if (!vigente())
        co_return;
    // Three outcomes: no answer gives the general sentence, an answer without data gives what its
    // messages say, and one with data goes on to the rows.
    if (!r.valor) {
        _error = kNoSePudo;
    } else if (!r.valor->data) {
        _error = loQueDijo(r.valor->messages, kNoSePudo);
    } else {
        const compendio::Similares respuesta = *r.valor->data;
        // Each missing case is asked for once. With the answer A, B, A and B's row already held,
        // only A is requested; with nothing missing there is no second request.
        QStringList faltan;
        for (const auto &s : respuesta.similares)
            if (!faltan.contains(s.causa) && !_filas.contains(s.causa))
                faltan.append(s.causa);
        bool fallo = false;
        if (!faltan.isEmpty()) {
            const auto filas = co_await svc::intentar(busqueda.causas(
                0, compendio::FiltrosPuestos{}, QString(), faltan.size(), u"reciente"_s, faltan));
            if (!yo)
                co_return;
            if (!filas.valor) {
                // Only noted here, because _error belongs to the axis on screen and this request
                // may no longer be the current one.
                fallo = true;
            } else if (filas.valor->data) {
                // Kept even when another axis was chosen meanwhile: every axis can use them.
                for (auto it = filas.valor->data->rotulosPorMateria.cbegin();
                     it != filas.valor->data->rotulosPorMateria.cend(); ++it)
                    _rotulos.insert(it.key(), it.value());
                for (const auto &f : filas.valor->data->filas)
                    _filas.insert(f.causa, f);
            }
        }
        // Checked again because the axis may have changed during the second wait. Leaving here
        // does not touch _cargando, which by now belongs to the newer call.
        if (!vigente())
            co_return;
        if (fallo) {
            _error = kNoSePudo;
        } else {
            // Only complete answers are kept, so an axis that failed is requested again the next
            // time it is chosen.
            _porEje.insert(eje, respuesta);
            _similares = respuesta;
        }
    }
    _cargando = false;
    _mostrar();
}

void SimilaresPage::_mostrar() {
    // The cast holds because the constructor puts nothing but ChipDeEje in _chips.
    for (qsizetype i = 0; i < _chips.size(); ++i)
        static_cast<ChipDeEje *>(_chips[i])->setElegido(ejes()[i].valor == _eje);
    _textoDelError->setVisible(_error.has_value());
    _textoDelError->setTexto(_error.value_or(QString()));

    // The skeleton is for when there is nothing to show; with an earlier answer at hand, its
    // entries are dimmed instead.
    const bool espera = _cargando && !_similares;
    if (espera && !_espera) {
        _espera = new EsperaConTope([this] { _traer(); }, new Esqueleto(4));
        _lugarDeEspera->layout()->addWidget(_espera);
    } else if (!espera && _espera) {
        _espera->deleteLater();
        _espera = nullptr;
    }
    _lugarDeEspera->setVisible(espera);

    // The sentence needs both an empty list and an es to show; an empty list without one leaves
    // the line hidden.
    const bool vacio = !espera && _similares && _similares->similares.isEmpty() && _similares->es;
    _es->setVisible(vacio);
    _es->setTexto(vacio ? *_similares->es : QString());

    // The entries are rebuilt for the answer shown.
    while (QLayoutItem *item = _capaDeEntradas->takeAt(0)) {
        // takeAt gives up the layout item but leaves its widget a child of _entradas. It is hidden
        // at once because deleteLater acts later, and the old entry would otherwise show through
        // the new ones; the item itself is deleted by hand.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _entradas->setVisible(!espera && _similares && !vacio);
    if (espera || !_similares)
        return;
    // Holds every case of the answer, even those skipped below for want of a row, and goes along
    // with whichever case is opened.
    QStringList ids;
    for (const auto &s : _similares->similares)
        ids.append(s.causa);
    for (const auto &s : _similares->similares) {
        const auto it = _filas.constFind(s.causa);
        if (it == _filas.cend())
            continue;
        auto *entrada = new QWidget;
        auto *capa = new QVBoxLayout(entrada);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(6);
        // One model and one list per entry, so the reason can stand under its own case. The model
        // is a child of the entry and goes away with it.
        auto *modelo = new ModeloDeCausas(entrada);
        modelo->poner({*it}, _rotulos);
        auto *lista = new ListaDeCausas(modelo);
        // The row number is ignored because the list has a single row; the case is captured by
        // value, since s does not outlast the loop.
        lista->setAlAbrir([this, id = s.causa, ids](int) {
            rutas::abrir(this, rutas::Ficha{.idCausa = id, .ids = ids, .soloRevisadas = true},
                         rutas::Como{.modo = rutas::Como::Modo::apilar, .desde = u"Similares"_s});
        });
        capa->addWidget(lista);
        if (s.porQueSeParece)
            capa->addWidget(new Texto(
                *s.porQueSeParece,
                Letra::manrope(11.5, {.alto = {}, .color = Tinta(&Colores::texto), .em = 0, .peso = 400})));
        _capaDeEntradas->addWidget(entrada);
    }
    // Reached while loading only if an earlier answer is on screen: it is shown at half strength
    // until the new one arrives. The widget owns its effect, so setting another, or null, deletes
    // the previous one.
    if (_cargando) {
        auto *efecto = new QGraphicsOpacityEffect(_entradas);
        efecto->setOpacity(0.5);
        _entradas->setGraphicsEffect(efecto);
    } else {
        _entradas->setGraphicsEffect(nullptr);
    }
}

} // namespace tavia
