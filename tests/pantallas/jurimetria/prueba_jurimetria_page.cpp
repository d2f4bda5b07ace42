// What the statistics page shows and opens, against the local fake.
#include "entorno.h"

#include "bloques.h"
#include "causas_de_la_cifra.h"
#include "jurimetria_page.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_causa.h"
#include "piezas/navegacion.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "sesion/materia_preferida.h"
#include "sesion/para_pruebas.h"
#include "tema/letra.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::jurimetria;

namespace {

const QString kCausas = u"/api/compendio/causas"_s;

// The first number of a text as the user reads it ("1.418 causas", "830 de 1376 …").
qint64 primerNumero(const QString &texto) {
    static const QRegularExpression numero(u"\\d[\\d.]*"_s);
    const auto m = numero.match(texto);
    return m.hasMatch() ? m.captured().remove(u'.').toLongLong() : -1;
}

boost::json::object ultimoCuerpo(pruebas::Entorno &e) {
    return boost::json::parse(e.servicio().registroDe(kCausas).last().cuerpo.toStdString()).as_object();
}

} // namespace

class PruebaJurimetriaPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bloquesDeLaMateria_data();
    void bloquesDeLaMateria();
    void cadaCifraAbreSusCausas();
    void losBloquesGuardanSuEstado();
    void ningunaCausa();
    void cadaCifraCuentaSusCausas_data();
    void cadaCifraCuentaSusCausas();
    void cadaFilaYCeldaCuentaSusCausas_data() { cadaCifraCuentaSusCausas_data(); }
    void cadaFilaYCeldaCuentaSusCausas();
    void anchosDeLasCifras_data();
    void anchosDeLasCifras();
    void laMateriaTardiaDejaAlUsuarioDondeEsta();
    void lasFilasSiguenAlTamanoDeLaVentana();
    void laTendenciaNoCortaSusRotulos();
    void losEnlacesDeTodosGuardanElTeclado();

private:
    JurimetriaPage *abrir(const QString &materia) {
        elegirMateria(materia);
        _pagina = new JurimetriaPage(_jurimetria, _compendio);
        _nav = std::make_unique<Navegador>(_pagina);
        _nav->resize(1280, 832);
        _nav->show();
        esperar();
        return _pagina;
    }
    // The page of a subject, narrowed by a search when `acotada` is not empty.
    JurimetriaPage *abrirAcotada(const QString &materia, const QString &acotada) {
        JurimetriaPage *p = abrir(materia);
        if (!acotada.isEmpty()) {
            p->controlador()->buscar(acotada);
            esperar();
        }
        return p;
    }
    void esperar() {
        QVERIFY(QTest::qWaitFor(
            [this] {
                return !_pagina->controlador()->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0;
            },
            10000));
    }
    // Runs a tap and waits for the cases page it opens to ask its first page.
    CausasDeLaCifra *abrirCon(const std::function<void()> &tocar) {
        _e->servicio().limpiarRegistro();
        tocar();
        if (!QTest::qWaitFor(
                [this] { return _nav->paginas() == 2 && !_e->servicio().registroDe(kCausas).isEmpty(); },
                pruebas::kEspera))
            return nullptr;
        (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; },
                              pruebas::kEspera);
        QWidget *arriba = _nav->actual();
        auto *c = qobject_cast<CausasDeLaCifra *>(arriba);
        return c ? c : arriba->findChild<CausasDeLaCifra *>();
    }
    // Opens the cases behind a tap and pages them to the end: how many cases the figure has.
    qint64 causasDetras(const std::function<void()> &tocar) {
        CausasDeLaCifra *c = abrirCon(tocar);
        if (!c)
            return -1;
        auto quieto = [c] { return !c->cargando() && svc::RequestTimeout::temporizadoresVivos() == 0; };
        if (!QTest::qWaitFor(quieto, pruebas::kEspera))
            return -1;
        while (c->mas()) {
            c->mas()->pulsar();
            if (!QTest::qWaitFor(quieto, pruebas::kEspera))
                return -1;
        }
        const qint64 n = c->error().isEmpty() ? c->modelo()->rowCount() : -1;
        volver();
        return n;
    }
    void volver() {
        _nav->cerrar();
        QVERIFY(QTest::qWaitFor([this] { return _nav->paginas() == 1; }, pruebas::kEspera));
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _nav;
    JurimetriaPage *_pagina = nullptr;
    const Jurimetria _jurimetria;
    const compendio::Compendio _compendio;
};

void PruebaJurimetriaPage::init() {
    paraPruebas::reiniciarMateria();
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaJurimetriaPage::cleanup() {
    _nav.reset();
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, pruebas::kEspera);
    _e.reset();
    paraPruebas::reiniciarMateria();
}

void PruebaJurimetriaPage::bloquesDeLaMateria_data() {
    QTest::addColumn<QString>("materia");
    QTest::addColumn<int>("cifras");
    QTest::addColumn<QString>("tendencia");
    QTest::addColumn<bool>("tribunales");
    QTest::addColumn<bool>("casacion");
    QTest::addColumn<QString>("todosLosPonentes");
    QTest::newRow("laboral") << u"36"_s << 4 << u"Tendencia de fallos favorables · 2017–2023"_s << true
                             << true << u"Ver los 13 ponentes"_s;
    QTest::newRow("corte") << u"100"_s << 2 << u"Tendencia de aceptadas · 2015–2022"_s << false << false
                           << u"Ver los 13 ponentes"_s;
}

void PruebaJurimetriaPage::bloquesDeLaMateria() {
    QFETCH(QString, materia);
    QFETCH(int, cifras);
    QFETCH(QString, tendencia);
    QFETCH(bool, tribunales);
    QFETCH(bool, casacion);
    QFETCH(QString, todosLosPonentes);
    JurimetriaPage *p = abrir(materia);
    QCOMPARE(p->cifras()->cajas().size(), cifras);
    QVERIFY(p->tendencia()->isVisibleTo(p));
    QCOMPARE(p->tendencia()->bloque()->titulo(), tendencia);
    QCOMPARE(p->tribunales()->isVisibleTo(p), tribunales);
    QCOMPARE(p->casacion()->isVisibleTo(p), casacion);
    QVERIFY(p->mapaDePonentes()->isVisibleTo(p) && !p->ponentes()->isVisibleTo(p));
    QCOMPARE(p->mapaDePonentes()->tabla()->mapa().filas.size(), 10);
    QCOMPARE(p->mapaDePonentes()->todas()->enlace()->etiqueta(), todosLosPonentes);
    QVERIFY(p->mapaDeCriterio()->isVisibleTo(p));
    QVERIFY(p->error().isEmpty() && p->ningunaCausa().isEmpty());
    // Every year and value of the chart is a named target.
    for (Pulsable *b : p->tendencia()->grafico()->blancos())
        QVERIFY(!b->etiqueta().isEmpty() && b->focusPolicy() != Qt::NoFocus);
}

void PruebaJurimetriaPage::cadaCifraAbreSusCausas() {
    JurimetriaPage *p = abrir(u"36"_s);
    // A year of the trend: that year, over the page's filters.
    Pulsable *anio = p->tendencia()->grafico()->blancos().first();
    QCOMPARE(anio->etiqueta(), u"2017 · ver las 34 causas"_s);
    CausasDeLaCifra *c = abrirCon([anio] { anio->pulsar(); });
    QVERIFY(c);
    auto cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Anio").as_int64(), 2017);
    QCOMPARE(cuerpo.at("Materia").as_array().at(0).as_string(), "36");
    QCOMPARE(cuerpo.at("Desde").as_int64(), 0);
    QCOMPARE(cuerpo.at("Tope").as_int64(), 30);
    QVERIFY(!cuerpo.contains("Favoritas") && !cuerpo.contains("Texto"));
    QCOMPARE(c->vuelta()->texto(), u"Jurimetría"_s);
    volver();

    // A tribunal's base, and a cell of the rapporteurs' table.
    FilaDeBarras *tribunal = p->tribunales()->listas().first()->filas().first();
    QVERIFY(tribunal->base());
    QVERIFY(abrirCon([tribunal] { tribunal->base()->pulsar(); }));
    cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Judicatura").as_string(),
             tribunal->fila().abrirBase->extras.objeto().at("Judicatura").as_string());
    QCOMPARE(cuerpo.at("ResultadosDeLaDemanda").as_array().size(), 2u);
    volver();

    TablaDeCalor *tabla = p->mapaDePonentes()->tabla();
    tabla->irA(0, 0);
    QVERIFY(tabla->accessibleName().startsWith(u"Ver las "_s));
    QVERIFY(abrirCon([tabla] { tabla->activar(); }));
    cuerpo = ultimoCuerpo(*_e);
    QCOMPARE(cuerpo.at("Ponente").as_string(), tabla->mapa().filas.first().clave.toStdString());
    QVERIFY(cuerpo.at("EsSentencia").as_bool());
    volver();

    // A category's cell of the criteria table opens that category alone when it is a child.
    TablaDeCalor *criterio = p->mapaDeCriterio()->tabla();
    criterio->irA(0, -1);
    criterio->activar(); // opens the first row's children
    QVERIFY(criterio->mapa().filas.at(1).hija);
    criterio->irA(1, 0);
    QVERIFY(abrirCon([criterio] { criterio->activar(); }));
    QVERIFY(ultimoCuerpo(*_e).at("CategoriaSinRamas").as_bool());
}

void PruebaJurimetriaPage::losBloquesGuardanSuEstado() {
    JurimetriaPage *p = abrir(u"36"_s);
    BloqueDeCategorias *cats = p->categorias();
    const int cerradas = int(cats->lista()->filas().size());
    FilaDeBarras *madre = cats->lista()->filas().first();
    QVERIFY(madre->fila().clave);
    const QString clave = *madre->fila().clave;
    madre->pulsar();
    const int abiertas = int(cats->lista()->filas().size());
    QVERIFY(abiertas > cerradas);
    // More than ten tribunals at first instance: the first ten, then all of them.
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 10);
    const auto enlaces = p->tribunales()->findChildren<EnlaceCentrado *>();
    QCOMPARE(enlaces.size(), 1);
    QCOMPARE(enlaces.first()->etiqueta(), u"Ver los 12 tribunales"_s);
    enlaces.first()->pulsar();
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 12);

    // A new query hides the blocks while it runs, and they come back as the user left them. Every
    // labour case answers this one, so every tribunal is still there.
    p->controlador()->buscar(u"laboral"_s);
    QVERIFY(!cats->isVisibleTo(p));
    esperar();
    QVERIFY(cats->isVisibleTo(p));
    const auto filas = cats->lista()->filas();
    QVERIFY(std::any_of(filas.begin(), filas.end(), [&clave](FilaDeBarras *f) {
        return f->fila().clave == clave && f->fila().abierta.value_or(false);
    }));
    QCOMPARE(p->tribunales()->listas().first()->filas().size(), 12);
}

void PruebaJurimetriaPage::ningunaCausa() {
    JurimetriaPage *p = abrir(u"36"_s);
    p->controlador()->cambiarFiltros(p->controlador()->filtro().puestos.con({.categoria = u"vacaciones"_s}));
    esperar();
    QCOMPARE(p->controlador()->resultado()->comparables, 0);
    QCOMPARE(p->ningunaCausa(),
             u"Ninguna causa casa con estos filtros. El corpus todavía no está clasificado por categoría."_s);
    // The figures still show after the line; a block with nothing to show is left out, never a
    // skeleton that would stand there for ever.
    QVERIFY(p->cifras()->isVisibleTo(p));
    for (const Esqueleto *e : p->findChildren<Esqueleto *>())
        QVERIFY(!e->isVisibleTo(p));
    QVERIFY(p->findChild<BloqueDeCategorias *>() && !p->findChild<BloqueDeCategorias *>()->isVisibleTo(p));
}

void PruebaJurimetriaPage::cadaCifraCuentaSusCausas_data() {
    QTest::addColumn<QString>("materia");
    QTest::addColumn<QString>("acotada");
    QTest::newRow("laboral") << u"36"_s << QString();
    QTest::newRow("laboral con texto") << u"36"_s << u"despido"_s;
    QTest::newRow("corte") << u"100"_s << QString();
}

// The number a figure's list is titled with is the number of cases the list holds.
void PruebaJurimetriaPage::cadaCifraCuentaSusCausas() {
    QFETCH(QString, materia);
    QFETCH(QString, acotada);
    JurimetriaPage *p = abrirAcotada(materia, acotada);
    int vistas = 0;
    const auto cajas = p->cifras()->cajas();
    for (qsizetype i = 0; i < cajas.size(); ++i) {
        // The mean duration counts years, not cases.
        if (!cajas[i].apertura || cajas[i].rotulo == u"Duración"_s)
            continue;
        auto *caja = qobject_cast<Pulsable *>(p->cifras()->widgets().at(i));
        QVERIFY(caja);
        QCOMPARE(causasDetras([caja] { caja->pulsar(); }), primerNumero(cajas[i].apertura->subtitulo));
        ++vistas;
    }
    // The first and the last year of the trend.
    const auto blancos = p->tendencia()->grafico()->blancos();
    QList<Pulsable *> anios;
    for (Pulsable *b : blancos)
        if (b->etiqueta().contains(u" · ver las "_s) && !b->etiqueta().contains(u" en "_s))
            anios.append(b);
    QVERIFY(anios.size() >= 2);
    for (Pulsable *anio : {anios.first(), anios.last()}) {
        const QString etiqueta = anio->etiqueta();
        QCOMPARE(causasDetras([anio] { anio->pulsar(); }),
                 primerNumero(etiqueta.mid(etiqueta.indexOf(u"ver las"_s))));
        ++vistas;
    }
    // Every row of the global result.
    for (FilaDeBarras *fila : p->global()->lista()->filas()) {
        if (!fila->fila().abrir)
            continue;
        const qint64 cuantas = primerNumero(fila->fila().abrir->subtitulo);
        QCOMPARE(causasDetras([fila] { fila->pulsar(); }), cuantas);
        ++vistas;
    }
    QVERIFY(vistas >= 5);
}

// The rows of the rankings and the cells of the heat tables list as many cases as they count.
void PruebaJurimetriaPage::cadaFilaYCeldaCuentaSusCausas() {
    QFETCH(QString, materia);
    QFETCH(QString, acotada);
    JurimetriaPage *p = abrirAcotada(materia, acotada);
    int vistas = 0;
    auto cuenta = [&](const std::optional<Apertura> &a, qint64 cuantas) {
        if (!a)
            return;
        QCOMPARE(causasDetras([p, a] { p->abrirCifra(*a); }), cuantas);
        ++vistas;
    };
    auto porSuSubtitulo = [&](FilaDeBarras *f) {
        for (const auto &a : {f->fila().abrir, f->fila().abrirBase})
            if (a)
                cuenta(a, primerNumero(a->subtitulo));
    };

    // Categories, with the children of the first branch.
    BloqueDeCategorias *cats = p->categorias();
    for (FilaDeBarras *f : cats->lista()->filas())
        if (f->fila().clave) {
            f->pulsar();
            break;
        }
    for (FilaDeBarras *f : cats->lista()->filas())
        porSuSubtitulo(f);
    QVERIFY(!QTest::currentTestFailed());
    // The first and last tribunal of each stage, and the cassation results.
    if (p->tribunales()->isVisibleTo(p))
        for (ListaDeBarras *lista : p->tribunales()->listas()) {
            porSuSubtitulo(lista->filas().first());
            porSuSubtitulo(lista->filas().last());
        }
    if (p->casacion()->isVisibleTo(p))
        for (FilaDeBarras *f : p->casacion()->lista()->filas())
            porSuSubtitulo(f);
    QVERIFY(!QTest::currentTestFailed());

    // The first two rapporteurs, and the first branch of the criteria with its first child.
    const MapaDeCalor &ponentes = p->mapaDePonentes()->tabla()->mapa();
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ponentes.filas.size()); ++i)
        for (const auto &c : ponentes.filas[i].celdas)
            cuenta(c.apertura, c.cuantas);
    TablaDeCalor *criterio = p->mapaDeCriterio()->tabla();
    int rama = 0;
    while (rama < criterio->mapa().filas.size() && !criterio->mapa().filas[rama].abierta)
        ++rama;
    QVERIFY(rama < criterio->mapa().filas.size());
    criterio->irA(rama, -1);
    criterio->activar();
    QVERIFY(criterio->mapa().filas.value(rama + 1).hija);
    for (int i : {rama, rama + 1})
        for (const auto &c : criterio->mapa().filas[i].celdas)
            cuenta(c.apertura, c.cuantas);
    QVERIFY(vistas >= 10);
}

void PruebaJurimetriaPage::anchosDeLasCifras_data() {
    QTest::addColumn<int>("ancho");
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QList<int>>("porFila");
    const QByteArray cinco =
        R"({"Comparables": 1418, "ComparablesUnidad": "causas", "DuracionMediaAnios": 2.4,
        "Favorables": {"Porciento": 60.3, "Base": 1376, "Total": 1418, "Unidad": "causas"},
        "Aceptadas": {"Porciento": 36.3, "Base": 212, "Total": 212, "Unidad": "sentencias"},
        "SubenACasacion": {"Porciento": 31.6, "Base": 1733, "Total": 1733}})";
    const QByteArray tres = R"({"Comparables": 1418, "DuracionMediaAnios": 2.4,
        "Favorables": {"Porciento": 60.3, "Base": 1376, "Total": 1418, "Unidad": "causas"},
        "SubenACasacion": {"Aplica": false}})";
    const QByteArray una = R"({"Comparables": 7, "DuracionMedia": {"Aplica": false},
        "Favorables": {"Aplica": false}, "SubenACasacion": {"Aplica": false}})";
    QTest::newRow("cinco a 1024") << 1024 << cinco << QList<int>{5};
    QTest::newRow("cinco a 1023") << 1023 << cinco << QList<int>{2, 2, 1};
    QTest::newRow("cinco en telefono") << 390 << cinco << QList<int>{2, 2, 1};
    QTest::newRow("tres a 1000") << 1000 << tres << QList<int>{2, 1};
    QTest::newRow("una en telefono") << 390 << una << QList<int>{1};
}

// Boxes in a row share its width, 9 apart, as tall as the tallest; rows stand 9 apart and a last
// lone box spans the whole width.
void PruebaJurimetriaPage::anchosDeLasCifras() {
    QFETCH(int, ancho);
    QFETCH(QByteArray, respuesta);
    QFETCH(QList<int>, porFila);
    QWidget ventana;
    auto *cifras = new Cifras([](const Apertura &) {});
    columnaEn(&ventana)->addWidget(cifras);
    cifras->poner(JurimetriaObservatorio::fromJson(svc::Json::decode(respuesta)));
    ventana.resize(ancho, 800);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCoreApplication::processEvents();

    const QList<QWidget *> cajas = cifras->widgets();
    QCOMPARE(cajas.size(), std::accumulate(porFila.begin(), porFila.end(), 0));
    qsizetype i = 0;
    int arriba = 0;
    for (int n : porFila) {
        const QList<QWidget *> fila = cajas.mid(i, n);
        i += n;
        QCOMPARE(fila.first()->geometry().top(), arriba);
        QCOMPARE(fila.first()->geometry().left(), 0);
        QCOMPARE(fila.last()->geometry().right(), cifras->width() - 1);
        for (qsizetype k = 0; k < fila.size(); ++k) {
            const QRect g = fila[k]->geometry();
            QCOMPARE(g.top(), arriba);
            QCOMPARE(g.height(), fila.first()->height());
            QVERIFY2(std::abs(g.width() - fila.first()->width()) <= 1,
                     qPrintable(u"%1 frente a %2"_s.arg(g.width()).arg(fila.first()->width())));
            if (k > 0)
                QCOMPARE(g.left(), fila[k - 1]->geometry().right() + 1 + 9);
        }
        arriba = fila.first()->geometry().bottom() + 1 + 9;
    }
}

// The subject's facets and categories come after its figures: a focus and a scroll position the
// user reached before them are where they were after.
void PruebaJurimetriaPage::laMateriaTardiaDejaAlUsuarioDondeEsta() {
    QVERIFY(!_e->servicio().fallarSegun(u"/api/compendio/categorias"_s, u"retraso:800"_s));
    QVERIFY(!_e->servicio().fallarSegun(kCausas, u"retraso:800"_s)); // the facets
    elegirMateria(u"36"_s);
    _pagina = new JurimetriaPage(_jurimetria, _compendio);
    _nav = std::make_unique<Navegador>(_pagina);
    _nav->resize(1280, 832);
    _nav->show();
    _nav->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_nav.get()));
    const auto *c = _pagina->controlador();
    QVERIFY(QTest::qWaitFor([c] { return !c->cargando(); }, pruebas::kEspera));
    QVERIFY(c->categorias().isEmpty());

    QScrollBar *barra = _pagina->pagina()->vista()->verticalScrollBar();
    QVERIFY(QTest::qWaitFor([barra] { return barra->maximum() > 0; }, pruebas::kEspera));
    barra->setValue(barra->maximum() / 2);
    const int lugar = barra->value();
    FilaDeBarras *fila = _pagina->global()->lista()->filas().first();
    fila->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), fila);

    QVERIFY(QTest::qWaitFor(
        [c] {
            return !c->categorias().isEmpty() && !c->facetas().judicatura.isEmpty() &&
                   svc::RequestTimeout::temporizadoresVivos() == 0;
        },
        pruebas::kEspera));
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), fila);
    QCOMPARE(barra->value(), lugar);
}

void PruebaJurimetriaPage::lasFilasSiguenAlTamanoDeLaVentana() {
    // A bar row is one line on a wide window and two on a phone; crossing back and forth must leave
    // the rows 11 apart, not spread over the height they had in the other class.
    JurimetriaPage *p = abrir(u"36"_s);
    const auto filas = p->global()->lista()->filas();
    QVERIFY(filas.size() >= 2);
    auto separacion = [&] { return filas[1]->geometry().top() - filas[0]->geometry().bottom() - 1; };
    for (const int ancho : {390, 1280, 390, 1280}) {
        _nav->resize(ancho, 832);
        QVERIFY(QTest::qWaitFor(
            [&] { return filas[0]->height() == filas[0]->sizeHint().height() && separacion() == 11; },
            pruebas::kEspera));
        // Two lines on the phone, one elsewhere.
        QCOMPARE(filas[0]->height() > 20, ancho == 390);
    }
}

// A year at 100 %: its value label stands above the chart's box, where the block's 12 under the
// title leave room, and shows whole with its target and its ring; the box stays 184 high and 12
// under the title.
void PruebaJurimetriaPage::laTendenciaNoCortaSusRotulos() {
    JurimetriaObservatorio o;
    for (const auto &[anio, porciento] : {std::pair{2021, 100.0}, {2022, 50.0}, {2023, 100.0}}) {
        JurimetriaAnio a;
        a.anio = anio;
        a.favorables = {.porciento = porciento, .base = 10, .total = 10};
        a.subenACasacion.aplica = false;
        o.porAnio.append(a);
    }
    BloqueDeTendencia bloque([](const Apertura &) {});
    bloque.poner(o);
    bloque.resize(700, bloque.sizeHint().height());
    bloque.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bloque));
    GraficoDeTendencia *g = bloque.grafico();
    QCOMPARE(g->caja().height(), 184);
    const auto rotulo = bloque.bloque()->findChild<Rotulo *>();
    QVERIFY(rotulo);
    const int bajoElTitulo = rotulo->mapTo(&bloque, QPoint(0, rotulo->height())).y();
    QCOMPARE(g->mapTo(&bloque, g->caja().topLeft()).y() - bajoElTitulo, 12);
    int valores = 0;
    for (Pulsable *b : g->blancos()) {
        if (!b->etiqueta().contains(u" en "_s))
            continue;
        ++valores;
        QVERIFY2(g->rect().contains(b->geometry().intersected(QRect(0, 0, g->width(), INT_MAX))) &&
                     b->geometry().top() >= 0,
                 qPrintable(b->etiqueta()));
        // The ring round the value, whole inside the chart: its stroke (2 wide, inside its box) clear
        // of the text centred on the target.
        const QRectF anillo = b->cajaDelFoco().translated(b->pos());
        QVERIFY2(QRectF(g->rect()).contains(anillo), qPrintable(b->etiqueta()));
        const QString valor = b->etiqueta().contains(u"2022"_s) ? u"50%"_s : u"100%"_s;
        const qreal texto = QFontMetricsF(Letra::mono(9, {.peso = 700}).fuente).horizontalAdvance(valor);
        const qreal centro = QRectF(b->geometry()).center().x();
        QVERIFY2(anillo.adjusted(2, 0, -2, 0).left() <= centro - texto / 2 &&
                     anillo.adjusted(2, 0, -2, 0).right() >= centro - texto / 2 + texto - 0.5,
                 qPrintable(b->etiqueta()));
    }
    QCOMPARE(valores, 3);
}

// Each block's "Ver los N …" link, pressed by keyboard, shows all the rows, then the first ten again:
// the keyboard stays on that link, with its new words, in view, however far its rows moved it.
void PruebaJurimetriaPage::losEnlacesDeTodosGuardanElTeclado() {
    JurimetriaPage *p = abrir(u"36"_s);
    QApplication::setActiveWindow(_nav.get());
    const auto visibles = [p] {
        QList<EnlaceCentrado *> r;
        for (EnlaceCentrado *e : p->findChildren<EnlaceCentrado *>())
            if (e->isVisible() && e->etiqueta().startsWith(u"Ver "_s))
                r.append(e);
        return r;
    };
    const qsizetype n = visibles().size();
    QVERIFY(n >= 2);
    for (qsizetype i = 0; i < n; ++i) {
        QWidget *enlace = visibles().value(i);
        QVERIFY(enlace);
        enlace->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([enlace] { return enlace->visibleRegion() == QRegion(enlace->rect()); }));
        for (const QString &palabras : {u"Ver sólo l"_s, u"Ver l"_s}) {
            const QString antes = enlace->accessibleName();
            QTest::keyClick(enlace, Qt::Key_Space);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    auto *f = qobject_cast<EnlaceCentrado *>(QApplication::focusWidget());
                    return f && f->isVisible() && f->etiqueta().startsWith(palabras) &&
                           f->visibleRegion() == QRegion(f->rect());
                },
                pruebas::kEspera));
            QVERIFY2(QApplication::focusWidget()->accessibleName() != antes, qPrintable(antes));
            enlace = QApplication::focusWidget();
        }
    }
}

QTEST_MAIN(PruebaJurimetriaPage)
#include "prueba_jurimetria_page.moc"
