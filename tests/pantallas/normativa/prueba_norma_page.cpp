#include "a_mano.h"
#include "articulo_page.h"
#include "consulta_page.h"
#include "entorno.h"
#include "indice_de_articulos.h"
#include "lo_que_declaro_la_corte.h"
#include "norma_page.h"
#include "piezas/busqueda.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "proxy/normativa.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPromise>
#include <QScrollArea>
#include <QTest>

#include <qcoro/qcorofuture.h>

#include <boost/json.hpp>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;

Q_DECLARE_METATYPE(tavia::normativa::ConsultaFicha)

namespace {

// The legislation client over the fake, except the search inside a norm: each answer waits
// until the test releases it, so the order in which answers arrive is the test's.
class BusquedaAMano : public NormativaApi {
public:
    struct Pendiente {
        QString texto;
        qint64 desde = 0;
        std::shared_ptr<QPromise<svc::ResponseModel<Articulado>>> promesa;
    };

    QCoro::Task<svc::ResponseModel<Articulado>> buscarEnNorma(QString, QString texto,
                                                              qint64 desde) const override {
        return pruebas::aguardar<Articulado>(pendientes, texto, desde);
    }

    // Answers the pending search for `texto` with one article whose epigraph is that text.
    void responder(const QString &texto, qint64 total = 1, std::optional<qint64> siguiente = std::nullopt) {
        for (qsizetype i = 0; i < pendientes.size(); ++i) {
            if (pendientes[i].texto != texto)
                continue;
            Articulado a;
            a.total = total;
            a.siguiente = siguiente;
            ArticuloDelIndice fila;
            fila.id = 900000 + pendientes[i].desde + i;
            fila.numero = u"1"_s;
            fila.epigrafe = texto;
            a.articulos.append(fila);
            pruebas::entregar(pendientes, i, a);
            return;
        }
        QFAIL("no search is pending for that text");
    }

    mutable QList<Pendiente> pendientes;
};

Pronunciamiento pronunciamiento(const QString &sentencia, bool entera = false) {
    Pronunciamiento p;
    p.sentencia = sentencia;
    p.normaEntera = entera;
    p.es = u"Lo que dijo la Corte en "_s + sentencia + u'.';
    return p;
}

// The legislation client over the fake, except the index: each page waits until the test answers
// it with fifty rows of its own.
class IndiceAMano : public NormativaApi {
public:
    struct Pendiente {
        qint64 desde = 0;
        std::shared_ptr<QPromise<svc::ResponseModel<Articulado>>> promesa;
    };

    QCoro::Task<svc::ResponseModel<Articulado>> articulado(QString, qint64 desde) const override {
        return pruebas::aguardar<Articulado>(pendientes, desde);
    }

    // `ultima`: the index's last page, after which there is no other.
    void responder(qint64 desde, bool ultima = false) {
        for (qsizetype i = 0; i < pendientes.size(); ++i) {
            if (pendientes[i].desde != desde)
                continue;
            Articulado a;
            a.total = ultima ? desde + 50 : 500;
            a.siguiente = ultima ? std::nullopt : std::optional<qint64>(desde + 50);
            for (qint64 n = desde + 1; n <= desde + 50; ++n) {
                ArticuloDelIndice fila;
                fila.id = 800000 + n;
                fila.numero = QString::number(n);
                a.articulos.append(fila);
            }
            pruebas::entregar(pendientes, i, a);
            return;
        }
        QFAIL("no index page is pending from that offset");
    }

    mutable QList<Pendiente> pendientes;
};

// The legislation client that answers one given consultation, and no count for its thread.
class ConsultaDada : public NormativaApi {
public:
    explicit ConsultaDada(ConsultaFicha ficha) : _ficha(std::move(ficha)) {}

    QCoro::Task<svc::ResponseModel<ConsultaFicha>> consulta(qint64) const override {
        svc::ResponseModel<ConsultaFicha> r;
        r.data = _ficha;
        co_return r;
    }
    QCoro::Task<svc::ResponseModel<ConsultasResultado>> consultas(std::optional<QString>, qint64,
                                                                  FiltrosDeConsultas) const override {
        co_return svc::ResponseModel<ConsultasResultado>{};
    }

private:
    ConsultaFicha _ficha;
};

// Every text the widget draws, its runs' paragraphs included.
QStringList textosDe(const QWidget *w) {
    QStringList r;
    for (const auto *t : w->findChildren<tavia::Texto *>())
        r.append(t->texto());
    for (const auto *t : w->findChildren<tavia::TextoConTramos *>())
        r.append(t->texto());
    return r;
}

// Whether `caja` (in `w`'s coordinates) shows whole in the view of every scroll area over `w`.
bool aLaVista(const QWidget *w, const QRect &caja) {
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget())
        if (const auto *area = qobject_cast<const QScrollArea *>(a);
            area && area->widget() && area->widget()->isAncestorOf(w) &&
            !area->viewport()->rect().contains(
                QRect(w->mapTo(area->viewport(), caja.topLeft()), caja.size())))
            return false;
    return true;
}

bool cargada(const NormaPage &p) {
    return QTest::qWaitFor([&] { return p.articulado() || p.errorDelArticulado() || p.error(); }, 10000);
}

// The fake's index of every norm answers with these rows and the rest of its page as given.
void indiceDado(prueba::ServicioDePrueba &s, boost::json::array filas, boost::json::object resto = {}) {
    resto["Articulos"] = std::move(filas);
    s.ruta(prueba::Base::api, "GET", u"/api/normativa/norma/{slug}/articulado"_s,
           [resto](const prueba::Peticion &) { return prueba::Respuesta::sobre(resto); });
}

// The legislation client over the fake whose articles have one more with their number, given
// without an id.
class ArticuloConHermanoSinId : public NormativaApi {
public:
    QCoro::Task<svc::ResponseModel<Articulo>> articulo(QString slug, QString numero,
                                                       std::optional<QString> al) const override {
        auto r = co_await NormativaApi::articulo(slug, numero, al);
        if (r.data) {
            r.data->cuantosConEseNumero = 2;
            Hermano h;
            h.epigrafe = u"Del otro artículo nueve"_s;
            h.posicion = 2;
            r.data->hermanos = {h};
        }
        co_return r;
    }
};

// The legislation client over the fake whose articles come without their norm and number.
class ArticuloSinNorma : public NormativaApi {
public:
    QCoro::Task<svc::ResponseModel<Articulo>> articulo(QString slug, QString numero,
                                                       std::optional<QString> al) const override {
        auto r = co_await NormativaApi::articulo(slug, numero, al);
        if (r.data) {
            r.data->norma.clear();
            r.data->numero.clear();
        }
        co_return r;
    }
};

// The fake's consultation search answers with one consultation whose id does not fit in 32 bits.
constexpr qint64 kConsultaGrande = 4294967301LL;
void consultaGrande(prueba::ServicioDePrueba &s) {
    s.ruta(prueba::Base::api, "POST", u"/api/normativa/consultas"_s, [](const prueba::Peticion &) {
        boost::json::array filas;
        filas.push_back(boost::json::object{
            {"Consulta", kConsultaGrande}, {"Oficio", "917012024OCON000123"}, {"Referencia", "Retenciones"}});
        return prueba::Respuesta::sobre(boost::json::object{{"Filas", std::move(filas)}, {"Total", 1}});
    });
}

} // namespace

class PruebaNormaPage : public QObject {
    Q_OBJECT

    std::unique_ptr<pruebas::Entorno> _e;
    const NormativaApi _api{};

private Q_SLOTS:
    void init() {
        _e = std::make_unique<pruebas::Entorno>();
        _e->iniciarSesion();
    }
    void cleanup() {
        // Nothing may be left waiting on the fake when it goes.
        QVERIFY(QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 5000));
        tavia::paraPruebas::olvidarRutas();
        _e.reset();
    }

    // Fifty articles a page; the link asks once however often it is tapped, and a resize after
    // many pages keeps every row.
    void indiceDeCincuentaEnCincuenta() {
        NormaPage p(u"codigo-civil"_s, std::nullopt, _api);
        p.resize(1180, 820);
        QVERIFY(cargada(p));
        QCOMPARE(p.modelo().rowCount(), 50);
        QCOMPARE(p.rotuloDelIndice(), u"ARTICULADO · 2.424"_s);
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargar más artículos"_s);
        const QString ruta = u"/api/normativa/norma/codigo-civil/articulado"_s;
        p.enlaceMas()->pulsar();
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargando…"_s);
        p.masArticulado();
        QVERIFY(QTest::qWaitFor([&] { return !p.cargandoMas(); }, 10000));
        QCOMPARE(p.modelo().rowCount(), 100);
        const auto registro = _e->servicio().registroDe(ruta);
        QCOMPARE(registro.size(), 2);
        QCOMPARE(registro.last().consulta, u"desde=50&tope=50"_s);
        QCOMPARE(p.modelo().articulo(50).comoSeCita(), u"Art. 51"_s);
        p.resize(390, 844);
        QCOMPARE(p.modelo().rowCount(), 100);
    }

    // A next page asked for before the index was loaded again belongs to the old rows: it is not
    // appended to the new ones.
    void masSoloDelIndiceMostrado() {
        IndiceAMano api;
        NormaPage p(u"codigo-civil"_s, std::nullopt, api);
        QVERIFY(QTest::qWaitFor([&] { return api.pendientes.size() == 1; }, 10000));
        api.responder(0);
        QVERIFY(QTest::qWaitFor([&] { return p.modelo().rowCount() == 50; }, 5000));
        p.masArticulado();
        QCOMPARE(api.pendientes.size(), 1);
        p.cargar();
        QVERIFY(QTest::qWaitFor([&] { return api.pendientes.size() == 2; }, 10000));
        api.responder(0);
        QVERIFY(QTest::qWaitFor([&] { return !p.cargandoMas(); }, 5000));
        api.responder(50);
        QTest::qWait(50);
        QCOMPARE(p.modelo().rowCount(), 50);
        QCOMPARE(p.modelo().articulo(49).comoSeCita(), u"Art. 50"_s);
        // The reloaded index goes on from where its own rows end.
        p.masArticulado();
        QCOMPARE(api.pendientes.size(), 1);
        api.responder(50);
        QVERIFY(QTest::qWaitFor([&] { return p.modelo().rowCount() == 100; }, 5000));
    }

    // "Cargar más artículos" pressed from the keyboard, far down the page: the link made anew under
    // the rows it brought keeps the keyboard, with its ring, in view; when that page was the last
    // the link goes, and the keyboard is on the first row it brought, in view.
    void elTecladoTrasCargarMas_data() {
        QTest::addColumn<bool>("ultima");
        QTest::newRow("hay más") << false;
        QTest::newRow("la última página") << true;
    }
    void elTecladoTrasCargarMas() {
        QFETCH(bool, ultima);
        IndiceAMano api;
        NormaPage p(u"codigo-civil"_s, std::nullopt, api);
        p.resize(1180, 820);
        p.show();
        QApplication::setActiveWindow(&p);
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QVERIFY(QTest::qWaitFor([&] { return api.pendientes.size() == 1; }, 10000));
        api.responder(0);
        QVERIFY(
            QTest::qWaitFor([&] { return p.ficha() && p.enlaceMas() && p.enlaceMas()->isVisible(); }, 10000));
        tavia::Pulsable *mas = p.enlaceMas();
        p.pantalla()->cuerpo()->vista()->ensureWidgetVisible(mas);
        mas->setFocus(Qt::TabFocusReason);
        const QWidget *contenido = p.pantalla()->cuerpo()->vista()->widget();
        const int donde = mas->mapTo(contenido, QPoint()).y();
        QTest::keyClick(mas, Qt::Key_Return);
        QVERIFY(p.cargandoMas());
        api.responder(50, ultima);
        QVERIFY(QTest::qWaitFor([&] { return !p.cargandoMas(); }, 5000));
        QCOMPARE(p.modelo().rowCount(), 100);
        if (ultima) {
            QVERIFY(!p.enlaceMas());
            IndiceDeArticulos *lista = p.lista();
            QCOMPARE(QApplication::focusWidget(), lista);
            QCOMPARE(lista->currentIndex().row(), 50);
            QVERIFY(aLaVista(lista->viewport(), lista->visualRect(lista->currentIndex())));
        } else {
            // Made anew, it shows, and takes the keyboard, a turn of the loop later.
            QVERIFY(p.enlaceMas());
            QTRY_COMPARE(QApplication::focusWidget(), p.enlaceMas());
            QVERIFY(p.enlaceMas()->conAnillo());
            // Laid out under the rows the page brought, and only then in view.
            QTRY_VERIFY(p.enlaceMas()->mapTo(contenido, QPoint()).y() > donde + 1000);
            QTRY_VERIFY(aLaVista(p.enlaceMas(), p.enlaceMas()->rect()));
        }
    }

    // The last page takes the link away.
    void sinMasAlFinal() {
        NormaPage p(u"ley-de-regimen-tributario-interno"_s, std::nullopt, _api);
        QVERIFY(cargada(p));
        QCOMPARE(p.modelo().rowCount(), 8);
        QVERIFY(!p.enlaceMas());
    }

    // Only the latest search inside the norm is shown: a slow answer for "a" that arrives after
    // the one for "ab" is dropped, and nothing arrives once the box has been emptied.
    void soloLaUltimaBusqueda() {
        BusquedaAMano api;
        NormaPage p(u"codigo-civil"_s, std::nullopt, api);
        QVERIFY(cargada(p));
        p.caja()->controlador()->setText(u"a"_s);
        p.buscarDentro();
        p.caja()->controlador()->setText(u"ab"_s);
        p.buscarDentro();
        QCOMPARE(api.pendientes.size(), 2);
        api.responder(u"ab"_s);
        QVERIFY(QTest::qWaitFor([&] { return p.hallados().has_value(); }, 5000));
        api.responder(u"a"_s);
        QTest::qWait(50);
        QCOMPARE(p.buscado(), u"ab"_s);
        QCOMPARE(p.modelo().articulo(0).epigrafe, std::optional<QString>(u"ab"_s));
        QVERIFY(!p.buscando());

        p.caja()->controlador()->setText(u"abc"_s);
        p.buscarDentro();
        p.caja()->controlador()->clear();
        QVERIFY(!p.hallados());
        api.responder(u"abc"_s);
        QTest::qWait(50);
        QVERIFY(!p.hallados());
        QCOMPARE(p.modelo().rowCount(), 50);
        QVERIFY(!p.buscando());
    }

    // "Cargar más" on results continues the searched text, whatever the box holds since.
    void masDeLaBusqueda() {
        BusquedaAMano api;
        NormaPage p(u"codigo-civil"_s, std::nullopt, api);
        QVERIFY(cargada(p));
        p.caja()->controlador()->setText(u"buena fe"_s);
        p.buscarDentro();
        api.responder(u"buena fe"_s, 120, 50);
        QVERIFY(QTest::qWaitFor([&] { return p.hallados().has_value(); }, 5000));
        QCOMPARE(p.rotuloDelIndice(), u"EN ESTA NORMA · 120"_s);
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargar más"_s);
        p.caja()->controlador()->setText(u"prescripción"_s);
        p.enlaceMas()->pulsar();
        QCOMPARE(api.pendientes.size(), 1);
        QCOMPARE(api.pendientes[0].texto, u"buena fe"_s);
        QCOMPARE(api.pendientes[0].desde, 50);
        api.responder(u"buena fe"_s, 120, 100);
        QVERIFY(QTest::qWaitFor([&] { return p.modelo().rowCount() == 2; }, 5000));
    }

    // A search against the fake finds the articles and, cleared, gives the index back.
    // A search that fails says so above the list, and shows no other search's results; emptying
    // the box takes the notice away.
    void busquedaFallida_data() {
        QTest::addColumn<bool>("sinRed");
        QTest::newRow("aviso del servicio") << false;
        QTest::newRow("error 500") << true;
    }
    void busquedaFallida() {
        QFETCH(bool, sinRed);
        NormaPage p(u"codigo-civil"_s, std::nullopt, _api);
        QVERIFY(cargada(p));
        p.caja()->controlador()->setText(u"hipoteca"_s);
        p.buscarDentro();
        QVERIFY(QTest::qWaitFor([&] { return p.hallados().has_value(); }, 10000));
        _e->servicio().fallar(u"/api/normativa/norma/codigo-civil/buscar"_s,
                              {sinRed ? prueba::Falla::error500 : prueba::Falla::sobreConErrores});
        p.caja()->controlador()->setText(u"prenda"_s);
        p.buscarDentro();
        QVERIFY(QTest::qWaitFor([&] { return p.errorDeBusqueda().has_value(); }, 10000));
        QVERIFY(!p.hallados());
        QVERIFY(!p.errorDeBusqueda()->isEmpty());
        _e->servicio().sinFallas();
        p.caja()->controlador()->setText(QString());
        QVERIFY(!p.errorDeBusqueda());
    }

    void buscarEnElServicio() {
        NormaPage p(u"codigo-civil"_s, std::nullopt, _api);
        QVERIFY(cargada(p));
        p.caja()->controlador()->setText(u"  hipoteca "_s);
        p.buscarDentro();
        QVERIFY(QTest::qWaitFor([&] { return p.hallados().has_value(); }, 10000));
        QVERIFY(p.modelo().rowCount() > 0);
        QVERIFY(p.modelo().articulo(0).fragmento.has_value());
        QCOMPARE(_e->servicio().registroDe(u"/api/normativa/norma/codigo-civil/buscar"_s).last().consulta,
                 u"texto=hipoteca&desde=0&tope=50"_s);
        p.caja()->controlador()->setText(u"   "_s);
        QVERIFY(!p.hallados());
        QCOMPARE(p.modelo().rowCount(), 50);
    }

    // "Ver el PDF oficial" from the keyboard: the keyboard stays on the button while the document
    // opens, and is on it again when the viewer closes.
    void verElPdfDesdeElTeclado() {
        tavia::rutas::instalar<tavia::rutas::Pdf>(
            [](const tavia::rutas::Pdf &r) -> QWidget * { return tavia::rutas::paginaSinFabrica(r); });
        tavia::Navegador nav(new QWidget);
        nav.resize(390, 844);
        nav.show();
        QApplication::setActiveWindow(&nav);
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        auto *p = new NormaPage(u"codigo-del-trabajo"_s, u"Código del Trabajo"_s, _api);
        (void)nav.abrir(p);
        QVERIFY(cargada(*p));
        QWidget *boton = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (boton = p->pantalla()->findChild<QWidget *>(u"ver-pdf"_s)) && boton->isVisible(); },
            5000));
        boton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(boton, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return nav.paginas() == 3; }, 5000));
        (void)nav.cerrar();
        QTRY_VERIFY(!p->abriendo());
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"ver-pdf"_s);
        QVERIFY(p->pantalla()->isAncestorOf(QApplication::focusWidget()));
    }

    // An article row opens the article page by id, with the norm and the number, back to "la norma".
    void filaAbreElArticulo() {
        std::optional<tavia::rutas::Articulo> abierto;
        tavia::rutas::instalar<tavia::rutas::Articulo>([&](const tavia::rutas::Articulo &r) {
            abierto = r;
            return new QWidget;
        });
        tavia::Navegador nav(new QWidget);
        auto *p = new NormaPage(u"codigo-del-trabajo"_s, u"Código del Trabajo"_s, _api);
        (void)nav.abrir(p);
        QVERIFY(cargada(*p));
        p->lista()->abrir(5);
        QVERIFY(abierto);
        QCOMPARE(abierto->slug, u"codigo-del-trabajo"_s);
        QCOMPARE(abierto->numero, u"188"_s);
        QVERIFY(abierto->id.has_value());
        QCOMPARE(nav.rutaActual()->desde(), std::optional<QString>(u"la norma"_s));
    }

    // Rows that come without an id, or with the same one as another, each show their own text,
    // and a row without an id opens its article by number.
    void filasSinId() {
        std::optional<tavia::rutas::Articulo> abierto;
        tavia::rutas::instalar<tavia::rutas::Articulo>([&](const tavia::rutas::Articulo &r) {
            abierto = r;
            return new QWidget;
        });
        boost::json::array filas;
        filas.push_back(boost::json::object{{"Numero", "1"}, {"Epigrafe", "Objeto"}});
        filas.push_back(boost::json::object{
            {"Numero", "2"},
            {"Epigrafe", "De los plazos procesales y de la forma de contarlos cuando el último día es "
                         "inhábil o feriado nacional"}});
        indiceDado(_e->servicio(), std::move(filas), {{"Total", 2}});
        tavia::Navegador nav(new QWidget);
        auto *p = new NormaPage(u"codigo-civil"_s, std::nullopt, _api);
        (void)nav.abrir(p);
        QVERIFY(cargada(*p));
        QCOMPARE(p->modelo().rowCount(), 2);
        const DelegadoDeArticulo *d = p->lista()->delegado();
        QCOMPARE(d->maqueta(p->modelo().articulo(0), 300).lineasDeTexto, 1);
        QVERIFY(d->maqueta(p->modelo().articulo(1), 300).lineasDeTexto > 1);
        p->lista()->abrir(1);
        QVERIFY(abierto);
        QVERIFY(!abierto->id);
        QCOMPARE(abierto->numero, u"2"_s);
    }

    // An index whose sentence for an empty index comes blank still shows its rows.
    void indiceConVacioEnBlanco() {
        boost::json::array filas;
        filas.push_back(boost::json::object{{"Id", 1}, {"Numero", "1"}, {"Epigrafe", "Objeto"}});
        indiceDado(_e->servicio(), std::move(filas), {{"Total", 1}, {"VacioEs", " "}});
        NormaPage p(u"codigo-civil"_s, std::nullopt, _api);
        p.resize(1180, 820);
        QVERIFY(cargada(p));
        QVERIFY(p.lista()->isVisibleTo(&p));
    }

    // The same article in the index and in a search's results is measured with the passage each
    // list gives it, also when a list is given new rows.
    void elPasajeDeCadaLista() {
        ModeloDeArticulos indice;
        ModeloDeArticulos hallados;
        ArticuloDelIndice a;
        a.id = 7;
        a.numero = u"7"_s;
        a.epigrafe = u"Plazos"_s;
        indice.poner({a});
        ArticuloDelIndice b = a;
        b.fragmento = u"…el plazo de noventa días para interponer la acción de protección, contado desde "
                      u"la notificación del acto que se impugna…"_s;
        hallados.poner({b});
        IndiceDeArticulos lista;
        lista.setModel(&indice);
        QCOMPARE(lista.delegado()->maqueta(a, 300).lineasDeFragmento, 0);
        lista.setModel(&hallados);
        const int largas = lista.delegado()->maqueta(b, 300).lineasDeFragmento;
        QVERIFY(largas > 1);
        ArticuloDelIndice c = a;
        c.fragmento = u"…noventa días…"_s;
        hallados.poner({c});
        QCOMPARE(lista.delegado()->maqueta(c, 300).lineasDeFragmento, 1);
    }

    // The row puts the citation beside its text while there is room for it and 160 more.
    void filaEstrecha() {
        DelegadoDeArticulo d;
        ArticuloDelIndice a;
        a.id = 1;
        a.etiqueta = u"Disposición Transitoria Vigésima Primera"_s;
        a.epigrafe = u"Régimen de transición"_s;
        QVERIFY(d.maqueta(a, 900).alLado);
        const MaquetaDeArticulo estrecha = d.maqueta(a, 300);
        QVERIFY(!estrecha.alLado);
        QVERIFY(estrecha.alto > d.maqueta(a, 900).alto);
    }

    // The rows' total height is the sum of the rows' heights at any width: a page appended adds its
    // rows to what was summed, at the list's width and at the others asked; a new list is summed
    // anew.
    void altoDelIndice() {
        const QStringList epigrafes{u"Objeto"_s, u"De los plazos procesales y de la forma de contarlos"_s,
                                    u"Domicilio"_s,
                                    u"Obligaciones en general y sus efectos entre las partes contratantes y "
                                    u"frente a terceros"_s};
        QList<ArticuloDelIndice> todos;
        for (int i = 1; i <= 130; ++i) {
            ArticuloDelIndice a;
            a.id = i;
            a.numero = QString::number(i);
            a.epigrafe = epigrafes[i % epigrafes.size()];
            if (i % 7 == 0)
                a.fragmento = u"…el plazo de noventa días, contado desde la notificación…"_s;
            todos.append(a);
        }
        ModeloDeArticulos modelo;
        IndiceDeArticulos lista;
        lista.setModel(&modelo);
        const auto suma = [&](int ancho) {
            int total = 0;
            for (int i = 0; i < modelo.rowCount(); ++i)
                total += lista.delegado()->maqueta(modelo.articulo(i), ancho).alto + 2 * lista.spacing();
            return total;
        };
        const auto comprobar = [&] {
            for (const int ancho : {700, 300, 520})
                QCOMPARE(lista.heightForWidth(ancho), suma(ancho));
        };
        lista.delegado()->setAncho(700);
        modelo.poner(todos.mid(0, 50));
        comprobar();
        modelo.agregar(todos.mid(50, 50));
        comprobar();
        lista.delegado()->setAncho(300);
        modelo.agregar(todos.mid(100, 30));
        comprobar();
        modelo.poner(todos.mid(20, 10));
        comprobar();
    }

    // Declarations: those on the whole norm first; three until asked; the pill only with its wording.
    void declaraciones_data() {
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<QString>("enlace");
        QTest::newRow("tres") << 3 << QString();
        QTest::newRow("cuatro") << 4 << u"Ver más (1)"_s;
        QTest::newRow("seis") << 6 << u"Ver más (3)"_s;
    }
    void declaraciones() {
        QFETCH(int, cuantas);
        QFETCH(QString, enlace);
        QList<Pronunciamiento> lista;
        for (int i = 1; i < cuantas; ++i)
            lista.append(pronunciamiento(u"No. %1"_s.arg(i)));
        lista.append(pronunciamiento(u"Sobre toda la norma"_s, true));
        LoQueDeclaroLaCorte card(lista, u"la norma"_s);
        QCOMPARE(card.enOrden().first().sentencia, std::optional<QString>(u"Sobre toda la norma"_s));
        QCOMPARE(card.mostrados(), std::min(3, cuantas));
        if (enlace.isEmpty()) {
            QVERIFY(!card.enlaceMas());
            return;
        }
        QCOMPARE(card.enlaceMas()->etiqueta(), enlace);
        card.enlaceMas()->pulsar();
        QCOMPARE(card.mostrados(), cuantas);
        QCOMPARE(card.enlaceMas()->etiqueta(), u"Ver menos"_s);
        card.enlaceMas()->pulsar();
        QCOMPARE(card.mostrados(), 3);
    }

    void sinDeclaracionesNoHayTarjeta() {
        LoQueDeclaroLaCorte card({}, u"la norma"_s);
        QVERIFY(card.isHidden());
    }

    // The link opens the ruling card when it has the case and the proceeding, else the document
    // in the viewer, else nothing.
    void verLaSentencia() {
        std::optional<tavia::rutas::Ficha> ficha;
        std::optional<tavia::rutas::Pdf> pdf;
        tavia::rutas::instalar<tavia::rutas::Ficha>([&](const tavia::rutas::Ficha &r) {
            ficha = r;
            return new QWidget;
        });
        tavia::rutas::instalar<tavia::rutas::Pdf>([&](const tavia::rutas::Pdf &r) {
            pdf = r;
            return new QWidget;
        });
        Pronunciamiento conCausa = pronunciamiento(u"No. 1"_s);
        conCausa.causa = u"17981-2015-00028"_s;
        conCausa.actuacion = 771402;
        Pronunciamiento sinActuacion = pronunciamiento(u"No. 2"_s);
        sinActuacion.causa = u"17981-2015-00029"_s;
        sinActuacion.documento =
            _e->servicio().baseSitio() + u"/documentos/corte/sentencia-1158-17-ep-21.pdf"_s;
        Pronunciamiento sinNada = pronunciamiento(u"No. 3"_s);
        tavia::Navegador nav(new QWidget);
        auto *card = new LoQueDeclaroLaCorte({conCausa, sinActuacion, sinNada}, u"Art. 188"_s);
        (void)nav.abrir(card);
        QCOMPARE(card->enlaces().size(), 3);
        QVERIFY(!card->enlaces()[2]);
        card->enlaces()[0]->pulsar();
        QVERIFY(ficha);
        QCOMPARE(ficha->idCausa, u"17981-2015-00028"_s);
        QVERIFY(ficha->ids.isEmpty());
        QVERIFY(!ficha->soloRevisadas);
        QCOMPARE(nav.rutaActual()->desde(), std::optional<QString>(u"Art. 188"_s));
        nav.cerrar();
        card->enlaces()[1]->pulsar();
        QVERIFY(pdf);
        QCOMPARE(pdf->titulo, u"Sentencia No. 2"_s);
        const auto documento = pruebas::esperar(pdf->cargar());
        QVERIFY(documento);
        const auto pedida = _e->servicio().registro().last();
        QCOMPARE(pedida.ruta, u"/documentos/corte/sentencia-1158-17-ep-21.pdf"_s);
        QVERIFY(!pedida.cabecera("authorization"));
    }

    // The norm page puts the Court's declarations of the norm under its index.
    void normaConDeclaraciones() {
        NormaPage p(u"codigo-del-trabajo"_s, std::nullopt, _api);
        QVERIFY(cargada(p));
        QVERIFY(p.declaraciones());
        QCOMPARE(p.declaraciones()->enOrden().size(), 5);
        QVERIFY(p.declaraciones()->enOrden().first().normaEntera);
        QCOMPARE(p.declaraciones()->mostrados(), 3);
    }

    // At a date: the wording found, its box and the link to today's wording, pushed with the
    // page's own back label.
    // The versions of an article that could not be read offer to ask again, instead of a
    // placeholder that waits forever.
    void versionesQueNoLlegan() {
        tavia::Navegador nav(new QWidget);
        const QString ruta =
            u"/api/normativa/norma/codigo-organico-general-de-procesos/articulo/332/versiones"_s;
        _e->servicio().fallar(ruta, {prueba::Falla::error500});
        auto *p = new ArticuloPage(std::nullopt, u"codigo-organico-general-de-procesos"_s, u"332"_s,
                                   std::nullopt, _api);
        (void)nav.abrir(p, u"Asistente IA"_s);
        QVERIFY(QTest::qWaitFor([&] { return p->reintentarVersiones() != nullptr; }, 10000));
        QVERIFY(!p->linea());
        _e->servicio().sinFallas();
        p->reintentarVersiones()->pulsar();
        QVERIFY(QTest::qWaitFor([&] { return p->linea().has_value(); }, 10000));
        QVERIFY(!p->reintentarVersiones());
    }

    void articuloALaFecha() {
        std::optional<tavia::rutas::Articulo> abierto;
        tavia::rutas::instalar<tavia::rutas::Articulo>([&](const tavia::rutas::Articulo &r) {
            abierto = r;
            return new QWidget;
        });
        tavia::Navegador nav(new QWidget);
        auto *p = new ArticuloPage(std::nullopt, u"codigo-organico-general-de-procesos"_s, u"332"_s,
                                   u"2017-03-01"_s, _api);
        (void)nav.abrir(p, u"Asistente IA"_s);
        QCOMPARE(p->titulo(), u"332"_s);
        QVERIFY(QTest::qWaitFor([&] { return p->articulo().has_value(); }, 10000));
        QCOMPARE(p->titulo(), u"Art. 332"_s);
        QVERIFY(p->articulo()->aLaFecha->encontrada());
        QCOMPARE(p->textoMostrado(), p->articulo()->aLaFecha->texto->trimmed());
        QVERIFY(p->textoMostrado() != p->articulo()->texto->trimmed());
        QVERIFY(!p->redaccionDeHoy());
        QVERIFY(p->enlaceDeHoy());
        p->enlaceDeHoy()->pulsar();
        QVERIFY(abierto);
        QCOMPARE(abierto->numero, u"332"_s);
        QVERIFY(!abierto->al);
        QCOMPARE(nav.rutaActual()->desde(), std::optional<QString>(u"Asistente IA"_s));
        QVERIFY(QTest::qWaitFor([&] { return p->linea().has_value() && p->consultas().has_value(); }, 10000));
    }

    // A date before the article existed: no wording found, the gold box without link, and the
    // article's own text.
    void articuloAntesDeExistir() {
        ArticuloPage p(std::nullopt, u"codigo-organico-general-de-procesos"_s, u"332"_s, u"2001-01-01"_s,
                       _api);
        QVERIFY(QTest::qWaitFor([&] { return p.articulo().has_value(); }, 10000));
        QVERIFY(!p.articulo()->aLaFecha->encontrada());
        QVERIFY(!p.enlaceDeHoy());
        QCOMPARE(p.textoMostrado(), p.articulo()->texto->trimmed());
        QVERIFY(QTest::qWaitFor([&] { return p.consultas().has_value(); }, 10000));
    }

    // Without a date: today's wording, whose reforming norm is named once its name arrives and
    // opens that norm.
    void reformadoPor() {
        std::optional<tavia::rutas::Norma> abierta;
        tavia::rutas::instalar<tavia::rutas::Norma>([&](const tavia::rutas::Norma &r) {
            abierta = r;
            return new QWidget;
        });
        tavia::Navegador nav(new QWidget);
        auto *p = new ArticuloPage(std::nullopt, u"codigo-organico-general-de-procesos"_s, u"332"_s,
                                   std::nullopt, _api);
        (void)nav.abrir(p, u"el fallo"_s);
        QVERIFY(QTest::qWaitFor([&] { return p->redaccionDeHoy() && p->redaccionDeHoy()->enlace(); }, 10000));
        QCOMPARE(
            p->redaccionDeHoy()->reformadaPor(),
            std::optional<QString>(u"Ley Orgánica Reformatoria del Código Orgánico General de Procesos"_s));
        p->redaccionDeHoy()->enlace()->pulsar();
        QVERIFY(abierta);
        QCOMPARE(abierta->slug, u"ley-organica-reformatoria-del-codigo-organico-general-de-procesos"_s);
        QCOMPARE(nav.rutaActual()->desde(), std::optional<QString>(u"el fallo"_s));
        QVERIFY(QTest::qWaitFor([&] { return p->linea().has_value() && p->consultas().has_value(); }, 10000));
    }

    // Opened by id the title waits for the article; its consultations are the first five of the
    // article's, with the server's total.
    void articuloPorIdConConsultas() {
        const auto indice = pruebas::esperar(_api.articulado(u"ley-de-regimen-tributario-interno"_s));
        QVERIFY(indice.data);
        const qint64 id = indice.data->articulos[1].id;
        ArticuloPage p(id, QString(), QString(), std::nullopt, _api);
        QCOMPARE(p.titulo(), QString());
        QVERIFY(QTest::qWaitFor([&] { return p.consultas().has_value(); }, 10000));
        QCOMPARE(p.titulo(), u"Art. 9"_s);
        QCOMPARE(p.consultas()->size(), ArticuloPage::kConsultas);
        QVERIFY(p.totalDeConsultas() > ArticuloPage::kConsultas);
        const auto pedido = _e->servicio().registroDe(u"/api/normativa/consultas"_s).last();
        QVERIFY(pedido.cuerpo.contains("\"Articulo\":\"9\""));
        QVERIFY(QTest::qWaitFor([&] { return p.linea().has_value(); }, 10000));
    }

    // An article whose answer leaves out its norm and number is still the one asked for: its
    // wordings and consultations are asked for it, and its heading opens its norm.
    void articuloSinNormaNiNumero() {
        std::optional<tavia::rutas::Norma> norma;
        tavia::rutas::instalar<tavia::rutas::Norma>([&](const tavia::rutas::Norma &r) {
            norma = r;
            return new QWidget;
        });
        const ArticuloSinNorma api;
        const QString slug = u"ley-de-regimen-tributario-interno"_s;
        ArticuloPage p(std::nullopt, slug, u"9"_s, std::nullopt, api);
        QVERIFY(QTest::qWaitFor([&] { return p.consultas().has_value() && p.linea().has_value(); }, 10000));
        QCOMPARE(
            _e->servicio().registroDe(u"/api/normativa/norma/"_s + slug + u"/articulo/9/versiones"_s).size(),
            1);
        QVERIFY(_e->servicio()
                    .registroDe(u"/api/normativa/consultas"_s)
                    .last()
                    .cuerpo.contains("\"Articulo\":\"9\""));
        auto *enlace = p.findChild<tavia::Pulsable *>(u"norma"_s);
        QVERIFY(enlace);
        enlace->pulsar();
        QVERIFY(norma);
        QCOMPARE(norma->slug, slug);
    }

    // Opened with the name of the list's row, the page is titled by it while the norm loads and when
    // it cannot be loaded.
    void tituloDeLaFila() {
        _e->servicio().fallar(u"/api/normativa/norma/codigo-civil"_s, {prueba::Falla::error500});
        NormaPage p(u"codigo-civil"_s, u"Código Civil"_s, _api);
        p.resize(1180, 820);
        QCOMPARE(p.pantalla()->cabecera()->titulo()->texto(), u"Código Civil"_s);
        QVERIFY(QTest::qWaitFor([&] { return p.error().has_value(); }, 10000));
        QCOMPARE(p.pantalla()->cabecera()->titulo()->texto(), u"Código Civil"_s);
    }

    // Another article with the same number that came without an id opens by the norm and the number,
    // never as article 0.
    void hermanoSinId() {
        std::optional<tavia::rutas::Articulo> abierto;
        tavia::rutas::instalar<tavia::rutas::Articulo>([&](const tavia::rutas::Articulo &r) {
            abierto = r;
            return new QWidget;
        });
        const ArticuloConHermanoSinId api;
        tavia::Navegador nav(new QWidget);
        auto *p =
            new ArticuloPage(std::nullopt, u"ley-de-regimen-tributario-interno"_s, u"9"_s, std::nullopt, api);
        (void)nav.abrir(p);
        QVERIFY(QTest::qWaitFor([&] { return p->consultas().has_value() && p->linea().has_value(); }, 10000));
        tavia::Pulsable *hermano = nullptr;
        for (auto *w : p->findChildren<tavia::Pulsable *>())
            if (w->etiqueta().endsWith(u"Del otro artículo nueve"_s))
                hermano = w;
        QVERIFY(hermano);
        hermano->pulsar();
        QVERIFY(abierto);
        QVERIFY(!abierto->id);
        QCOMPARE(abierto->slug, u"ley-de-regimen-tributario-interno"_s);
        QCOMPARE(abierto->numero, u"9"_s);
    }

    // A consultation on the article whose id does not fit in 32 bits opens that consultation.
    void consultaDeIdGrande() {
        std::optional<tavia::rutas::Consulta> abierta;
        tavia::rutas::instalar<tavia::rutas::Consulta>([&](const tavia::rutas::Consulta &r) {
            abierta = r;
            return new QWidget;
        });
        consultaGrande(_e->servicio());
        tavia::Navegador nav(new QWidget);
        auto *p = new ArticuloPage(std::nullopt, u"ley-de-regimen-tributario-interno"_s, u"9"_s, std::nullopt,
                                   _api);
        (void)nav.abrir(p);
        QVERIFY(QTest::qWaitFor([&] { return p->consultas().has_value(); }, 10000));
        tavia::Pulsable *fila = nullptr;
        for (auto *c : p->findChildren<tavia::Pulsable *>())
            if (c->objectName().startsWith(u"consulta-"_s))
                fila = c;
        QVERIFY(fila);
        fila->pulsar();
        QVERIFY(abierta);
        QCOMPARE(abierta->id, kConsultaGrande);
    }

    // The consultation: its sections, the thread's count, and the extract opened at its page.
    void consulta() {
        std::optional<tavia::rutas::Pdf> pdf;
        tavia::rutas::instalar<tavia::rutas::Pdf>([&](const tavia::rutas::Pdf &r) {
            pdf = r;
            return new QWidget;
        });
        tavia::Navegador nav(new QWidget);
        auto *p = new ConsultaPage(922, _api);
        (void)nav.abrir(p, u"el artículo"_s);
        QVERIFY(QTest::qWaitFor([&] { return !p->cargando(); }, 10000));
        QVERIFY(p->consulta());
        QVERIFY(p->extracto());
        p->extracto()->pulsar();
        QVERIFY(pdf);
        QCOMPARE(pdf->pagina, std::optional<int>(41));
        QVERIFY(pdf->titulo.startsWith(u"Extracto publicado por el "_s));
        QCOMPARE(nav.rutaActual()->desde(), std::optional<QString>(u"la consulta"_s));
        const auto documento = pruebas::esperar(pdf->cargar());
        QVERIFY(documento);
        const auto pedidas = _e->servicio().registroDe(u"/"_s + *p->consulta()->origenPdf);
        QCOMPARE(pedidas.size(), 1);
        QVERIFY(!pedidas[0].cabecera("authorization"));
    }

    // The sections as the consultation gives them: fallbacks for what it lacks, the entity that
    // answered named throughout, skeletons for an empty question and answer, and the legal-basis
    // card only when it has something of its own to show.
    void seccionesDeLaConsulta_data() {
        QTest::addColumn<ConsultaFicha>("ficha");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        QTest::addColumn<QList<int>>("esqueletos");
        QTest::addColumn<bool>("extracto");

        ConsultaFicha anonima;
        anonima.fila.consulta = 1;
        anonima.antecedentes = u"  La compañía importó maquinaria en 2019.  "_s;
        anonima.pregunta = u"   "_s;
        QTest::newRow("sin referencia, consultante, pregunta ni absolución")
            << anonima
            << QStringList{u"Consulta absuelta"_s, u"Consultante no identificado"_s,
                           u"1 párrafo · el caso que contó"_s}
            << QStringList{u"BASE JURÍDICA"_s, u"SEGUIR EL HILO"_s} << QList<int>{2, 3} << false;

        ConsultaFicha aduana;
        aduana.fila.consulta = 2;
        aduana.fila.referencia = u"Clasificación arancelaria de repuestos"_s;
        aduana.fila.consultante = u"Importadora Andina S.A."_s;
        aduana.fila.entidad = u"SENAE"_s;
        aduana.antecedentes = u"Uno.\n\n  Dos.\n   \nTres."_s;
        aduana.pregunta = u"¿Qué partida corresponde?"_s;
        aduana.absolucion = u"La partida 8431."_s;
        aduana.baseJuridica = u"Art. 125 del Código Orgánico de la Producción"_s;
        aduana.origenPdf = u"documentos/senae/extractos-2021.pdf"_s;
        aduana.origenPagina = 7;
        QTest::newRow("otra entidad, con base y extracto")
            << aduana
            << QStringList{u"Clasificación arancelaria de repuestos"_s,
                           u"Importadora Andina S.A."_s,
                           u"3 párrafos · el caso que contó"_s,
                           u"Dos cosas distintas: lo que escribió el SENAE, y lo que de ahí se pudo resolver."_s,
                           u"LO QUE CITÓ EL SENAE"_s,
                           u"«Art. 125 del Código Orgánico de la Producción»"_s,
                           u"Abrir el extracto publicado por el SENAE"_s}
            << QStringList{u"no consta"_s, u"Consulta absuelta"_s} << QList<int>{} << true;

        ConsultaFicha hiloSolo;
        hiloSolo.fila.consulta = 3;
        hiloSolo.norma = u"ley-de-regimen-tributario-interno"_s;
        hiloSolo.articulo = u"9"_s;
        hiloSolo.pregunta = u"¿Está exento?"_s;
        hiloSolo.absolucion = u"Sí."_s;
        QTest::newRow("artículo nombrado sin nada más: sin tarjeta de base")
            << hiloSolo << QStringList{u"no consta"_s}
            << QStringList{u"BASE JURÍDICA"_s, u"SEGUIR EL HILO"_s,
                           u"Abrir el extracto publicado por el SRI"_s}
            << QList<int>{} << false;
    }
    void seccionesDeLaConsulta() {
        QFETCH(ConsultaFicha, ficha);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        QFETCH(QList<int>, esqueletos);
        QFETCH(bool, extracto);
        const ConsultaDada api(ficha);
        ConsultaPage p(ficha.fila.consulta, api);
        QVERIFY(QTest::qWaitFor([&] { return !p.cargando(); }, 5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList textos = textosDe(&p);
        for (const QString &t : presentes)
            QVERIFY2(textos.contains(t), qPrintable(t));
        for (const QString &t : ausentes)
            QVERIFY2(!textos.contains(t), qPrintable(t));
        QList<int> lineas;
        for (const auto *e : p.findChildren<tavia::Esqueleto *>())
            lineas.append(e->lineas());
        std::sort(lineas.begin(), lineas.end());
        QCOMPARE(lineas, esqueletos);
        QCOMPARE(p.extracto() != nullptr, extracto);
    }

    void parrafos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cuantos");
        QTest::newRow("una línea") << u"La compañía pidió."_s << 1;
        QTest::newRow("tres con blancos") << u"Uno.\n\n  Dos.\n   \nTres."_s << 3;
        QTest::newRow("vacío") << u"  \n "_s << 0;
    }
    void parrafos() {
        QFETCH(QString, texto);
        QFETCH(int, cuantos);
        QCOMPARE(ConsultaPage::parrafosDe(texto), cuantos);
    }

    // The thread box carries the count of consultations on the named article once it arrives.
    void hiloConCuenta() {
        ConsultaPage p(917, _api);
        QVERIFY(QTest::qWaitFor([&] { return p.cuantas().has_value(); }, 10000));
        QVERIFY(p.hilo());
        QVERIFY2(p.lineaDelHilo().endsWith(u" · "_s + QString::number(*p.cuantas())),
                 qPrintable(p.lineaDelHilo()));
        QVERIFY(*p.cuantas() > 5);
    }
};

QTEST_MAIN(PruebaNormaPage)
#include "prueba_norma_page.moc"
