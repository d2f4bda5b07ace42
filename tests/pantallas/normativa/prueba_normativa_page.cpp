#include "entorno.h"
#include "lista_de_normativa.h"
#include "normativa_page.h"
#include "piezas/busqueda.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "proxy/normativa.h"
#include "tema/colores.h"
#include "utilities/request_timeout.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <boost/json.hpp>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace tavia::normativa;
using tavia::PdfDelServidor;

namespace {

// Waits until the page has no request running.
bool listo(const NormativaPage &p) {
    return QTest::qWaitFor([&] { return !p.cargando(); }, 10000);
}

int busquedas(prueba::ServicioDePrueba &s) {
    return int(s.registroDe(u"/api/normativa/buscar"_s).size());
}

// The norm client over the fake, with one norm record put in place of the service's.
class ConNorma : public NormativaApi {
public:
    explicit ConNorma(std::optional<QString> documento) : _documento(std::move(documento)) {}
    QCoro::Task<svc::ResponseModel<NormativaNorma>> norma(QString slug, OpcionesDeNorma) const override {
        svc::ResponseModel<NormativaNorma> r;
        NormativaNorma n;
        n.fila.norma = slug;
        n.fila.nombre = u"Ley de Caminos"_s;
        n.documentoUrl = _documento;
        r.data = n;
        co_return r;
    }

private:
    std::optional<QString> _documento;
};

// A window of the desktop's size around a page, shown and active, so that its rows are laid out
// and take the keyboard.
struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    tavia::Navegador *nav = new tavia::Navegador(new QWidget, w.get());
    explicit Ventana(QWidget *pagina) {
        auto *capa = new QVBoxLayout(w.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(nav);
        (void)nav->abrir(pagina);
        w->resize(1280, 832);
        w->show();
        w->activateWindow();
    }
};

// The page of norms in a shown window, filtered to scanned norms (every row has its PDF link),
// with the norm route caught instead of opened.
struct Escaneadas {
    std::optional<tavia::rutas::Norma> norma;
    NormativaPage *p = nullptr;
    std::optional<Ventana> v;

    explicit Escaneadas(const NormativaApi &api) {
        tavia::rutas::instalar<tavia::rutas::Norma>([this](const tavia::rutas::Norma &r) {
            norma = r;
            return new QWidget;
        });
        p = new NormativaPage(api, u"normas"_s);
        v.emplace(p);
    }
    Escaneadas(const Escaneadas &) = delete;
    Escaneadas &operator=(const Escaneadas &) = delete;

    // Whether the window took the keyboard and the filtered rows came.
    bool listas() {
        if (!QTest::qWaitForWindowActive(v->w.get()) || !listo(*p))
            return false;
        NormativaPage::Filtros f;
        f.marca = u"escaneo"_s;
        p->filtrar(f);
        return listo(*p) && p->filas()->modelo()->rowCount() > 0;
    }
};

// The centre of a row's piece of a class, in the list's viewport; none when the row has none.
std::optional<std::pair<int, QPoint>> pieza(ListaDeNormativa *lista, int fila, PiezaDeFila::Clase clase) {
    const QList<PiezaDeFila> piezas = lista->piezas(fila);
    for (int k = 0; k < piezas.size(); ++k)
        if (piezas[k].clase == clase)
            return std::pair{k, piezas[k].caja.center()};
    return std::nullopt;
}

constexpr qint64 kConsultaGrande = 4294967301LL;

bool parecidos(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

class PruebaNormativaPage : public QObject {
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
        tavia::paraPruebas::capturarAperturas({});
        _e.reset();
    }

    // Thirty rows a page; "more" appends the next page of the same query, and the count and the
    // link follow the newest page.
    void paginas() {
        NormativaPage p(_api, u"resoluciones"_s);
        QVERIFY(listo(p));
        QCOMPARE(p.normas()->filas.size(), 30);
        QCOMPARE(p.lineaDeCuenta(), u"131 resoluciones"_s);
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargar 30 resoluciones más"_s);
        p.enlaceMas()->pulsar();
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargando…"_s);
        QVERIFY(listo(p));
        QCOMPARE(p.normas()->filas.size(), 60);
        QCOMPARE(p.normas()->filas[30].norma, p.normas()->filas[30].norma);
        QSet<QString> distintas;
        for (const auto &f : p.normas()->filas)
            distintas.insert(f.norma);
        QCOMPARE(distintas.size(), 60);
        for (int i = 0; i < 3; ++i) {
            p.consultar(true);
            QVERIFY(listo(p));
        }
        QCOMPARE(p.normas()->filas.size(), 131);
        QVERIFY(!p.enlaceMas());
    }

    // The link taken from the keyboard stays where it is through the page it asked for: the same
    // control, still holding the focus, named for what it does at each moment, and it asks again.
    void masDesdeElTeclado() {
        NormativaPage p(_api, u"resoluciones"_s);
        p.resize(1280, 832);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(listo(p));
        tavia::Pulsable *enlace = p.enlaceMas();
        QVERIFY(enlace);
        enlace->setFocus(Qt::TabFocusReason);
        QTest::keyClick(enlace, Qt::Key_Return);
        QCOMPARE(p.enlaceMas(), enlace);
        QCOMPARE(enlace->etiqueta(), u"Cargando…"_s);
        QVERIFY(listo(p));
        QCOMPARE(p.normas()->filas.size(), 60);
        QCOMPARE(p.enlaceMas(), enlace);
        QVERIFY(enlace->hasFocus());
        QCOMPARE(enlace->etiqueta(), u"Cargar 30 resoluciones más"_s);
        QCOMPARE(p.textoDelEnlaceMas(), u"Cargar 30 resoluciones más"_s);
        QTest::keyClick(enlace, Qt::Key_Space);
        QVERIFY(listo(p));
        QCOMPARE(p.normas()->filas.size(), 90);
    }

    // A page that comes is appended: the list inserts its rows and never resets, so the rows on
    // screen keep their place and what was measured of them; a new query puts its rows anew.
    void masAgregaFilas() {
        NormativaPage p(_api, u"resoluciones"_s);
        QVERIFY(listo(p));
        ModeloDeNormativa *m = p.filas()->modelo();
        QCOMPARE(m->rowCount(), 30);
        QSignalSpy reinicios(m, &QAbstractItemModel::modelReset);
        QSignalSpy insertadas(m, &QAbstractItemModel::rowsInserted);
        p.enlaceMas()->pulsar();
        QVERIFY(listo(p));
        QCOMPARE(m->rowCount(), 60);
        QCOMPARE(reinicios.size(), 0);
        QCOMPARE(insertadas.size(), 1);
        QCOMPARE(insertadas[0][1].toInt(), 30);
        QCOMPARE(insertadas[0][2].toInt(), 59);
        for (int i = 0; i < m->rowCount(); ++i)
            QCOMPARE(m->norma(i).norma, p.normas()->filas[i].norma);
        p.caja()->controlador()->setText(u"aranceles"_s);
        p.buscar();
        QVERIFY(listo(p));
        QCOMPARE(reinicios.size(), 1);
        QCOMPARE(m->rowCount(), p.normas()->filas.size());
        p.cambiarDeDivision(u"consultas"_s);
        QVERIFY(listo(p));
        QVERIFY(m->sonConsultas());
        QCOMPARE(m->rowCount(), p.consultas()->filas.size());
    }

    // A tap runs the piece under it: the original PDF of a scanned norm (once while it is being
    // fetched), the norm anywhere else on its card, a cited norm on a consultation's card.
    void toques() {
        std::optional<tavia::rutas::Articulo> articulo;
        tavia::rutas::instalar<tavia::rutas::Articulo>([&](const tavia::rutas::Articulo &r) {
            articulo = r;
            return new QWidget;
        });
        Escaneadas e(_api);
        QVERIFY(e.listas());
        NormativaPage *p = e.p;
        std::optional<tavia::rutas::Norma> &norma = e.norma;
        ListaDeNormativa *lista = p->filas();
        const QString slug = lista->modelo()->norma(0).norma;
        QCOMPARE(lista->modelo()->data(lista->modelo()->index(0), Qt::AccessibleTextRole).toString(),
                 lista->modelo()->norma(0).nombre);
        QVERIFY(lista->modelo()
                    ->data(lista->modelo()->index(0), Qt::AccessibleDescriptionRole)
                    .toString()
                    .contains(u"Abrir el PDF original"_s));
        const auto pdf = pieza(lista, 0, PiezaDeFila::Clase::pdf);
        QVERIFY(pdf);
        lista->tocar(pdf->second);
        QVERIFY(p->abriendoElPdf(slug));
        lista->tocar(pdf->second);
        QVERIFY(!norma);
        QVERIFY(QTest::qWaitFor([&] { return !p->abriendoElPdf(slug); }, 5000));
        QCOMPARE(_e->servicio().registroDe(u"/api/normativa/norma/"_s + slug).size(), 1);
        const QRect fila = lista->piezas(0).first().caja;
        lista->tocar(fila.topLeft() + QPoint(20, 20));
        QVERIFY(QTest::qWaitFor([&] { return norma.has_value(); }, 2000));
        QCOMPARE(norma->slug, slug);
        // The row's name goes with it, to title the norm's page until the norm arrives.
        QCOMPARE(norma->nombre, std::optional(lista->modelo()->norma(0).nombre));

        p->cambiarDeDivision(u"consultas"_s);
        QVERIFY(listo(*p));
        QTest::qWait(50);
        std::optional<std::pair<int, PiezaDeFila>> cita;
        for (int i = 0; i < lista->modelo()->rowCount() && !cita; ++i)
            if (const auto k = pieza(lista, i, PiezaDeFila::Clase::cita))
                cita = std::pair{i, lista->piezas(i)[k->first]};
        QVERIFY(cita);
        norma.reset();
        lista->tocar(cita->second.caja.center());
        QVERIFY(QTest::qWaitFor([&] { return norma || articulo; }, 2000));
        QCOMPARE(norma ? norma->slug : articulo->slug, cita->second.norma);
    }

    // Consultations that match nothing, with the server's sentence for it blank, say so in ours.
    void consultasSinNadaConVacioEnBlanco() {
        _e->servicio().ruta(
            prueba::Base::api, "POST", u"/api/normativa/consultas"_s, [](const prueba::Peticion &) {
                return prueba::Respuesta::sobre(
                    boost::json::object{{"Filas", boost::json::array()}, {"Total", 0}, {"VacioEs", ""}});
            });
        NormativaPage p(_api, u"consultas"_s);
        QVERIFY(listo(p));
        QCOMPARE(p.nada(), u"Sin resultados para esa búsqueda."_s);
    }

    // A consultation whose id does not fit in 32 bits opens that consultation.
    void consultaDeIdGrande() {
        std::optional<tavia::rutas::Consulta> abierta;
        tavia::rutas::instalar<tavia::rutas::Consulta>([&](const tavia::rutas::Consulta &r) {
            abierta = r;
            return new QWidget;
        });
        _e->servicio().ruta(prueba::Base::api, "POST", u"/api/normativa/consultas"_s,
                            [](const prueba::Peticion &) {
                                boost::json::array filas;
                                filas.push_back(boost::json::object{{"Consulta", kConsultaGrande},
                                                                    {"Oficio", "917012024OCON000123"}});
                                return prueba::Respuesta::sobre(
                                    boost::json::object{{"Filas", std::move(filas)}, {"Total", 1}});
                            });
        auto *p = new NormativaPage(_api, u"consultas"_s);
        Ventana v(p);
        QVERIFY(QTest::qWaitForWindowExposed(v.w.get()));
        QVERIFY(listo(*p));
        ListaDeNormativa *lista = p->filas();
        QCOMPARE(lista->modelo()->rowCount(), 1);
        QTest::qWait(50);
        lista->tocar(lista->piezas(0).first().caja.topLeft() + QPoint(20, 20));
        QVERIFY(QTest::qWaitFor([&] { return abierta.has_value(); }, 2000));
        QCOMPARE(abierta->id, kConsultaGrande);
    }

    // From the keyboard, Tab goes through every row and every link in it, in reading order, with
    // the ring on the piece that holds the focus and its name for assistive technology; Enter
    // runs it, and past the last piece the focus leaves the list.
    void teclado() {
        Escaneadas e(_api);
        QVERIFY(e.listas());
        NormativaPage *p = e.p;
        ListaDeNormativa *lista = p->filas();
        const int n = lista->modelo()->rowCount();
        const QString slug = lista->modelo()->norma(0).norma;
        lista->setFocus(Qt::TabFocusReason);
        QVERIFY(lista->hasFocus());
        QCOMPARE(lista->currentIndex().row(), 0);
        QCOMPARE(lista->pieza(), 0);
        QVERIFY(lista->conAnillo());
        QTest::keyClick(lista, Qt::Key_Tab);
        QVERIFY(lista->hasFocus());
        QCOMPARE(lista->currentIndex().row(), 0);
        QCOMPARE(lista->piezas(0)[lista->pieza()].clase, PiezaDeFila::Clase::pdf);
        QCOMPARE(lista->accessibleName(), u"Abrir el PDF original"_s);

        // The ring is drawn around the link.
        QCoreApplication::processEvents();
        const QRect caja = lista->piezas(0)[lista->pieza()].caja;
        const QImage imagen = lista->viewport()->grab().toImage();
        const qreal escala = imagen.devicePixelRatio();
        const QColor anillo =
            imagen.pixelColor(QPoint(int((caja.left() + 1) * escala), int(caja.center().y() * escala)));
        QVERIFY2(parecidos(anillo, tavia::Colores::de().magenta), qPrintable(anillo.name()));

        QTest::keyClick(lista, Qt::Key_Backtab);
        QCOMPARE(lista->pieza(), 0);
        QCOMPARE(lista->accessibleName(), u"Resultados"_s);
        // After the last piece of a row, the next row; before the first, the previous row's last.
        if (n > 1) {
            QTest::keyClick(lista, Qt::Key_Tab);
            QTest::keyClick(lista, Qt::Key_Tab);
            QCOMPARE(lista->currentIndex().row(), 1);
            QCOMPARE(lista->pieza(), 0);
            QTest::keyClick(lista, Qt::Key_Backtab);
            QCOMPARE(lista->currentIndex().row(), 0);
            QCOMPARE(lista->piezas(0)[lista->pieza()].clase, PiezaDeFila::Clase::pdf);
        }
        lista->enfocar(n - 1, int(lista->piezas(n - 1).size()) - 1);
        QTest::keyClick(lista, Qt::Key_Tab);
        QVERIFY(!lista->hasFocus());

        lista->enfocar(0, 1);
        QTest::keyClick(lista, Qt::Key_Return);
        QVERIFY(p->abriendoElPdf(slug));
        QVERIFY(QTest::qWaitFor([&] { return !p->abriendoElPdf(slug); }, 5000));
        lista->enfocar(0, 0);
        QTest::keyClick(lista, Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return e.norma.has_value(); }, 2000));
        QCOMPARE(e.norma->slug, slug);
    }

    // A failed filter change keeps the rows of the previous query and shows the sentence, but
    // "more" is no longer offered: it would append the new query's page to the old rows.
    void masSoloDeLaMismaConsulta() {
        NormativaPage p(_api, u"resoluciones"_s);
        QVERIFY(listo(p));
        QVERIFY(p.enlaceMas());
        _e->servicio().fallar(u"/api/normativa/buscar"_s, {prueba::Falla::error500});
        NormativaPage::Filtros f = p.filtros();
        f.materia = u"Aduanero"_s;
        p.filtrar(f);
        QVERIFY(listo(p));
        QCOMPARE(p.error(), std::optional<QString>(u"No se pudo consultar la normativa en este momento."_s));
        QCOMPARE(p.normas()->filas.size(), 30);
        QVERIFY(!p.enlaceMas());
        // Nor does another division's word name the rows still on screen.
        const QString cuenta = p.lineaDeCuenta();
        QVERIFY(cuenta.endsWith(u"resoluciones"_s));
        p.findChild<tavia::Pulsable *>(u"division-tratados"_s)->pulsar();
        QVERIFY(listo(p));
        QCOMPARE(p.division(), u"tratados"_s);
        QCOMPARE(p.lineaDeCuenta(), cuenta);
        p.findChild<tavia::Pulsable *>(u"division-resoluciones"_s)->pulsar();
        QVERIFY(listo(p));
        const int antes = busquedas(_e->servicio());
        p.consultar(true); // even asked for, it starts the new query from its first page
        QVERIFY(listo(p));
        QCOMPARE(busquedas(_e->servicio()), antes + 1);
        const auto ultima = _e->servicio().registroDe(u"/api/normativa/buscar"_s).last();
        const auto cuerpo =
            boost::json::parse(std::string_view(ultima.cuerpo.constData(), size_t(ultima.cuerpo.size())));
        QCOMPARE(cuerpo.at("Desde").as_int64(), 0);
        _e->servicio().sinFallas();
        p.filtrar(f);
        QVERIFY(listo(p));
        for (const auto &fila : p.normas()->filas)
            QCOMPARE(fila.materia, std::optional<QString>(u"Aduanero"_s));
        QVERIFY(p.enlaceMas());
    }

    // A "more" overtaken by a new search never appends its rows.
    void masAdelantado() {
        NormativaPage p(_api, u"resoluciones"_s);
        QVERIFY(listo(p));
        p.consultar(true);
        p.caja()->controlador()->setText(u"aranceles"_s);
        p.buscar();
        QVERIFY(listo(p));
        QTest::qWait(100);
        QVERIFY(!p.normas()->filas.isEmpty());
        QCOMPARE(p.normas()->filas.size(), p.normas()->total < 30 ? p.normas()->total : 30);
        for (const auto &f : p.normas()->filas)
            QVERIFY2(f.nombre.contains(u"aranceles"_s, Qt::CaseInsensitive), qPrintable(f.nombre));
    }

    // Switching division drops type and issuing body, keeps the subject; the current division
    // again asks nothing.
    void divisiones() {
        NormativaPage p(_api, u"normas"_s);
        QVERIFY(listo(p));
        QVERIFY(p.chips().contains(u"Troncal"_s));
        NormativaPage::Filtros f;
        f.tipo = u"Código"_s;
        f.materia = u"Tributario"_s;
        p.filtrar(f);
        QVERIFY(listo(p));
        const int antes = busquedas(_e->servicio());
        p.cambiarDeDivision(u"normas"_s);
        QCOMPARE(busquedas(_e->servicio()), antes);
        p.findChild<tavia::Pulsable *>(u"division-tratados"_s)->pulsar();
        QVERIFY(listo(p));
        QCOMPARE(p.division(), u"tratados"_s);
        QVERIFY(!p.filtros().tipo);
        QCOMPARE(p.filtros().materia, std::optional<QString>(u"Tributario"_s));
        QVERIFY(!p.chips().contains(u"Troncal"_s));
        QCOMPARE(p.lineaDeCuenta(), u"0 tratados"_s);
        QCOMPARE(p.nada(), u"Sin resultados para esa búsqueda."_s);
    }

    void cuenta_data() {
        QTest::addColumn<QString>("division");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("linea");
        QTest::newRow("una resolución") << u"resoluciones"_s << u"comprobantes"_s << u"1 resolución"_s;
        QTest::newRow("un tratado") << u"tratados"_s << QString() << u"1 tratado"_s;
        QTest::newRow("consultas") << u"consultas"_s << QString() << u"12 consultas absueltas"_s;
    }
    void cuenta() {
        QFETCH(QString, division);
        QFETCH(QString, texto);
        QFETCH(QString, linea);
        NormativaPage p(_api, division);
        QVERIFY(listo(p));
        p.caja()->controlador()->setText(texto);
        p.buscar();
        QVERIFY(listo(p));
        QVERIFY2(p.lineaDeCuenta().startsWith(linea), qPrintable(p.lineaDeCuenta()));
    }

    // Two taps on "Abrir el PDF original" fetch the norm once and open one viewer.
    void pdfUnaVez() {
        tavia::Navegador nav(new QWidget);
        auto *p = new NormativaPage(_api, u"normas"_s);
        QVERIFY(listo(*p));
        (void)nav.abrir(p);
        NormativaFila fila;
        fila.norma = u"ley-de-caminos"_s;
        fila.nombre = u"Ley de Caminos"_s;
        fila.deEscaneo = true;
        p->abrirElPdf(fila);
        QVERIFY(p->abriendoElPdf(u"ley-de-caminos"_s));
        p->abrirElPdf(fila);
        QVERIFY(QTest::qWaitFor([&] { return nav.paginas() > 2; }, 5000));
        QTest::qWait(200);
        QCOMPARE(nav.paginas(), 3);
        QCOMPARE(_e->servicio().registroDe(u"/api/normativa/norma/ley-de-caminos"_s).size(), 1);
        QVERIFY(!p->abriendoElPdf(u"ley-de-caminos"_s));
    }

    // Without a document the row's source opens in the browser, but only an http or https one.
    void origen_data() {
        QTest::addColumn<QString>("origen");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << u"https://www.registroficial.gob.ec/item/449"_s << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("archivo") << u"file:///etc/passwd"_s << false;
        QTest::newRow("vacío") << u"  "_s << false;
    }
    void origen() {
        QFETCH(QString, origen);
        QFETCH(bool, abre);
        QList<QUrl> abiertas;
        tavia::paraPruebas::capturarAperturas([&](const QUrl &u) { abiertas.append(u); });
        ConNorma api(std::nullopt);
        NormativaPage p(api, u"normas"_s);
        QVERIFY(listo(p));
        NormativaFila fila;
        fila.norma = u"ley-organica-de-comunicacion-2013"_s;
        fila.origen = origen;
        p.abrirElPdf(fila);
        QTest::qWait(50);
        QCOMPARE(abiertas.size(), abre ? 1 : 0);
    }

    // The document's address: relative ones are joined to the site, absolute ones are fetched
    // as given when they are http(s) without user info; neither carries session or identity.
    void direccionDelDocumento_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("pedida");
        QTest::newRow("relativa") << u"documentos/normativa/codigo-civil.pdf"_s
                                  << u"/documentos/normativa/codigo-civil.pdf"_s;
        QTest::newRow("con dos barras") << u"//otro.ejemplo/documentos/normativa/codigo-civil.pdf"_s
                                        << u"/otro.ejemplo/documentos/normativa/codigo-civil.pdf"_s;
        QTest::newRow("absoluta") << u"{sitio}/documentos/registro-oficial/506.pdf?pagina=3"_s
                                  << u"/documentos/registro-oficial/506.pdf"_s;
        QTest::newRow("con usuario") << u"http://ana:clave@127.0.0.1:1/x.pdf"_s << QString();
    }
    void direccionDelDocumento() {
        QFETCH(QString, documento);
        QFETCH(QString, pedida);
        documento.replace(u"{sitio}"_s, _e->servicio().baseSitio());
        std::optional<tavia::rutas::Pdf> abierto;
        tavia::rutas::instalar<tavia::rutas::Pdf>([&](const tavia::rutas::Pdf &r) {
            abierto = r;
            return new QWidget;
        });
        tavia::Navegador nav(new QWidget);
        ConNorma api(documento);
        auto *p = new NormativaPage(api, u"normas"_s);
        (void)nav.abrir(p);
        QVERIFY(listo(*p));
        NormativaFila fila;
        fila.norma = u"ley-de-caminos"_s;
        fila.nombre = u"Ley de Caminos"_s;
        p->abrirElPdf(fila);
        QVERIFY(QTest::qWaitFor([&] { return abierto.has_value(); }, 5000));
        QCOMPARE(abierto->titulo, u"Ley de Caminos"_s);
        _e->servicio().limpiarRegistro();
        const auto pdf = pruebas::esperar(abierto->cargar());
        const auto registro = _e->servicio().registro();
        if (pedida.isEmpty()) {
            QVERIFY(!pdf);
            QVERIFY(registro.isEmpty());
            return;
        }
        QCOMPARE(registro.size(), 1);
        QCOMPARE(registro[0].base, prueba::Base::sitio);
        QCOMPARE(registro[0].ruta, pedida);
        QVERIFY(!registro[0].cabecera("AuthToken") && !registro[0].cabecera("ClientId") &&
                !registro[0].cabecera("ClientSecret") && !registro[0].cabecera("CurrentOrganizationId"));
    }
};

QTEST_MAIN(PruebaNormativaPage)
#include "prueba_normativa_page.moc"
