/*
 * Turns a route into a page and opens it. Start-up stores factories, one array slot for each
 * destination's root and one static for each other route type; pagina runs the stored factory, or
 * builds a plain page from the route's own fields when the slot is empty. abrirPagina then pushes
 * the page or puts it in place of the current one. The plain radar root also listens for pending
 * links and opens what they point to.
 */
#include "piezas/rutas.h"
#include "piezas/para_pruebas.h"

#include "piezas/detalle.h"
#include "piezas/enlace_pendiente.h"
#include "piezas/navegacion.h"
#include "piezas/texto.h"
#include "tema/letra.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace tavia::rutas {

namespace {

// Built on first use, so a factory can be installed at any point of start-up. The index is the
// numeric value of the Destino, unchecked, so those values must run from 0 to below
// kDestinos.size().
std::array<Fabrica<Raiz>, kDestinos.size()> &raices() {
    static std::array<Fabrica<Raiz>, kDestinos.size()> r;
    return r;
}

// A destination whose pages have not been installed: its name, centred.
QWidget *raizVacia(const QString &nombre) {
    auto *w = new QWidget;
    auto *capa = new QVBoxLayout(w);
    auto *t = new Texto(nombre, Letra::manrope(15, {.color = &Colores::apagado, .peso = 600}), w);
    t->setAlineacion(Qt::AlignHCenter);
    capa->addStretch(1);
    capa->addWidget(t);
    capa->addStretch(1);
    return w;
}

// The radar's root takes every pending radar link, as the board does: it empties the slot at its
// start and on every later link, then opens the case file or the alert settings over itself. A link
// left in the slot would reopen the radar on every later main page.
void tomarLosEnlaces(QWidget *raiz) {
    // One closure serves both the link already waiting at the start and those that arrive later.
    const auto tomar = [raiz = QPointer<QWidget>(raiz)] {
        const std::optional<EnlaceDelRadar> enlace = enlacePendiente().valor();
        if (!raiz || !enlace)
            return;
        // The link was copied above, so emptying the slot does not lose it. If this sets off
        // `cambio` again, the nested call finds no link and returns.
        enlacePendiente().poner(std::nullopt);
        // After the next frame, so that the main page has shown the radar first.
        QTimer::singleShot(0, raiz, [raiz, enlace] {
            // A trial number wins over the alert settings; a link with neither opens nothing,
            // though it has been taken from the slot.
            if (enlace->idJuicio)
                abrir(raiz, Expediente{*enlace->idJuicio}, Como{.desde = u"Radar"_s});
            else if (enlace->avisos)
                abrir(raiz, Avisos{}, Como{.desde = u"Radar"_s});
        });
    };
    QObject::connect(&enlacePendiente(), &EnlacePendiente::cambio, raiz, tomar);
    // Deferred because the root has no parent yet at this point, and opening a page starts from
    // the widget's place under a navigator.
    QTimer::singleShot(0, raiz, tomar);
}

// A route whose page has not been installed: a detail page that names what was asked for.
QWidget *paginaQueNombra(const QString &nombre, const QString &titulo,
                         const QList<std::pair<QString, QString>> &datos, const QString &volverA) {
    QList<QWidget *> bloques;
    // Without data there is no card, and the page is not selectable either.
    if (!datos.isEmpty()) {
        auto *caja = new QWidget;
        auto *columna = new QVBoxLayout(caja);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(10);
        for (const auto &[rotulo, valor] : datos)
            columna->addWidget(new Rotulo(rotulo, Rotulo::Opciones{.valor = valor}));
        bloques.append(new Tarjeta(caja, std::nullopt, QMarginsF(14, 13, 14, 13)));
    }
    auto *pagina = new PantallaDeDetalle(
        OpcionesDeDetalle{
            .titulo = titulo, .seleccionable = !datos.isEmpty(), .anchoMaximo = 1180, .volverA = volverA},
        bloques);
    pagina->setObjectName(nombre);
    return pagina;
}

} // namespace

// A later call replaces the earlier factory; an empty one brings the plain root back.
void instalar(Destino d, Fabrica<Raiz> fabrica) {
    raices()[size_t(d)] = std::move(fabrica);
}

QWidget *pagina(const Raiz &r) {
    if (const auto &f = raices()[size_t(r.destino)])
        return f(r);
    QWidget *raiz = raizVacia(nombreDe(r.destino));
    // Only the plain root is connected here: a radar root from an installed factory has to take
    // the pending links itself.
    if (r.destino == Destino::radar)
        tomarLosEnlaces(raiz);
    return raiz;
}

QWidget *paginaSinFabrica(const Norma &r) {
    return paginaQueNombra(u"NormaPage"_s, r.slug, {{u"Norma"_s, r.slug}}, u"Normativa"_s);
}

QWidget *paginaSinFabrica(const Articulo &r) {
    // An id decides alone, since porId leaves slug and number empty: porId(42) is titled "Artículo
    // 42", while number 5 of norm "x" gives "Art. 5 · x".
    if (r.id)
        return paginaQueNombra(u"ArticuloPage"_s, u"Artículo "_s + QString::number(*r.id),
                               {{u"Artículo"_s, QString::number(*r.id)}}, u"Normativa"_s);
    QList<std::pair<QString, QString>> datos{{u"Norma"_s, r.slug}, {u"Artículo"_s, r.numero}};
    if (r.al && !r.al->isEmpty())
        datos.append({u"Vigente al"_s, *r.al});
    return paginaQueNombra(u"ArticuloPage"_s, u"Art. "_s + r.numero + u" · "_s + r.slug, datos,
                           u"Normativa"_s);
}

QWidget *paginaSinFabrica(const Consulta &r) {
    return paginaQueNombra(u"ConsultaPage"_s, u"Consulta "_s + QString::number(r.id),
                           {{u"Consulta"_s, QString::number(r.id)}}, u"Normativa"_s);
}

QWidget *paginaSinFabrica(const Ficha &r) {
    return paginaQueNombra(u"FichaPage"_s, r.idCausa, {{u"Causa"_s, r.idCausa}}, u"Compendio"_s);
}

QWidget *paginaSinFabrica(const Expediente &r) {
    return paginaQueNombra(u"ExpedientePage"_s, r.idJuicio, {{u"Juicio"_s, r.idJuicio}}, u"Radar"_s);
}

QWidget *paginaSinFabrica(const Similares &r) {
    return paginaQueNombra(u"SimilaresPage"_s, u"Causas similares"_s, {{u"Causa"_s, r.idCausa}},
                           u"La causa"_s);
}

QWidget *paginaSinFabrica(const Versiones &r) {
    return paginaQueNombra(u"VersionesPage"_s, u"Art. "_s + r.numero + u" · "_s + r.slug,
                           {{u"Norma"_s, r.slug}, {u"Artículo"_s, r.numero}}, u"Normativa"_s);
}

QWidget *paginaSinFabrica(const Redaccion &r) {
    QList<std::pair<QString, QString>> datos{{u"Redacción"_s, QString::number(r.id)}};
    if (r.articulo && !r.articulo->isEmpty())
        datos.append({u"Artículo"_s, *r.articulo});
    return paginaQueNombra(u"RedaccionPage"_s, r.articulo.value_or(u"Redacción "_s + QString::number(r.id)),
                           datos, u"Normativa"_s);
}

QWidget *paginaSinFabrica(const Avisos &) {
    auto *avisos = new PantallaDeDetalle(OpcionesDeDetalle{.titulo = u"Avisos"_s, .volverA = u"Radar"_s}, {});
    avisos->setObjectName(u"AvisosPage"_s);
    return avisos;
}

// Nothing is fetched: `cargar` is not called, and the page count appears only when the opener
// already knew it.
QWidget *paginaSinFabrica(const Pdf &r) {
    QList<std::pair<QString, QString>> datos{{u"Documento"_s, r.titulo}};
    if (r.paginas)
        datos.append({u"Páginas"_s, QString::number(*r.paginas)});
    return paginaQueNombra(u"PdfPage"_s, r.titulo, datos, u"Normativa"_s);
}

QWidget *pieza(const CuerpoDelExpediente &r) {
    if (const auto &f = fabricaDe<CuerpoDelExpediente>())
        return f(r);
    return new Texto(r.idJuicio, Letra::manrope(14, {.color = &Colores::apagado}));
}

QFuture<void> abrirPagina(QWidget *contexto, QWidget *pagina, const Como &como) {
    // Replacing needs a navigator above `contexto`; when there is none, the page is opened the
    // ordinary way below.
    if (como.modo == Como::Modo::reemplazar)
        if (Navegador *n = Navegador::de(contexto))
            return n->reemplazar(pagina, como.desde);
    // Qualified because the abrir template of this namespace hides the one in tavia.
    return tavia::abrir(contexto, pagina, como.desde);
}

} // namespace tavia::rutas

namespace tavia {

// Each fabricaDe<R> is a separate static that nothing enumerates, so a new route type needs its
// own line here, or its factory would survive from one test into the next.
void paraPruebas::olvidarRutas() {
    using namespace rutas;
    raices() = {};
    fabricaDe<Norma>() = {};
    fabricaDe<Articulo>() = {};
    fabricaDe<Consulta>() = {};
    fabricaDe<Ficha>() = {};
    fabricaDe<Expediente>() = {};
    fabricaDe<Similares>() = {};
    fabricaDe<Versiones>() = {};
    fabricaDe<Redaccion>() = {};
    fabricaDe<Avisos>() = {};
    fabricaDe<Pdf>() = {};
    fabricaDe<CuerpoDelExpediente>() = {};
}

} // namespace tavia
