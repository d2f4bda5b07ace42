// The ruling card against the local fake: what opens, stepping, the favourite, the documents and
// closing the card while its requests are out.
#include "entorno.h"
#include "fichas_de_prueba.h"

#include "ficha_page.h"
#include "logica_de_la_ficha.h"
#include "piezas/detalle.h"
#include "piezas/navegacion.h"
#include "piezas/para_pruebas.h"
#include "piezas/parrafo.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "proxy/compendio.h"
#include "tema/letra.h"
#include "tema/tema.h"
#include "utilities/request_timeout.h"

#include <QFontMetricsF>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::ficha;
using prueba::Falla;

namespace {

const QString kTresVueltas = u"17281201500777"_s;

bool quieto() {
    return svc::RequestTimeout::temporizadoresVivos() == 0;
}

QStringList textos(const QWidget *w, const QString &nombre) {
    QStringList r;
    for (const Texto *t : w->findChildren<Texto *>(nombre))
        r << t->texto();
    return r;
}

} // namespace

class PruebaFichaPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loQueSeAbre();
    void seccionesSegunElTamano_data();
    void seccionesSegunElTamano();
    void alternarUnaSinId();
    void pasosConservanLaEtiqueta();
    void etiquetaLargaSeRecorta_data();
    void etiquetaLargaSeRecorta();
    void insigniaLargaTerminaEnElipsis_data();
    void insigniaLargaTerminaEnElipsis();
    void chevronGira_data();
    void chevronGira();
    void favorita();
    void documentoUnoALaVez();
    void avisoDelDocumento();
    void sinSentencia_data();
    void sinSentencia();
    void soloDeLaCorte();
    void errorAlAbrir();
    void cerrarMientrasCarga();
    void reconstruyeSoloAlCruzar();
    void ningunParrafoAnchoDeMas_data();
    void ningunParrafoAnchoDeMas();

private:
    // The card pushed over a root page with the back label "Compendio".
    FichaPage *abrir(const QString &id, const QStringList &ids = {}, QSize tamano = {390, 844}) {
        _nav = std::make_unique<Navegador>(new QWidget);
        _nav->resize(tamano);
        _nav->show();
        (void)rutas::abrir(_nav.get(), rutas::Ficha{id, ids, true}, {.desde = u"Compendio"_s});
        FichaPage *p = arriba();
        if (p)
            esperar(p);
        return p;
    }
    FichaPage *arriba() const {
        DeDonde *d = _nav->rutaActual();
        return d ? qobject_cast<FichaPage *>(d->pagina()) : nullptr;
    }
    void esperar(FichaPage *p) {
        QVERIFY(QTest::qWaitFor([p] { return p->quieta() && quieto(); }, 10000));
        QCoreApplication::processEvents();
    }
    std::unique_ptr<pruebas::Entorno> _e;
    std::unique_ptr<Navegador> _nav;
    const compendio::Compendio _compendio;
    QList<rutas::Pdf> _pdfs;
};

void PruebaFichaPage::init() {
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
    _pdfs.clear();
    rutas::instalar<rutas::Ficha>([this](const rutas::Ficha &r) -> QWidget * {
        return new FichaPage(
            r.idCausa,
            std::make_shared<compendio::CompendioCausa>(compendio::OpcionesDeCausa{r.soloRevisadas}), r.ids,
            _compendio);
    });
    rutas::instalar<rutas::Pdf>([this](const rutas::Pdf &r) -> QWidget * {
        _pdfs.append(r);
        return rutas::paginaSinFabrica(r);
    });
}

void PruebaFichaPage::cleanup() {
    _nav.reset();
    (void)QTest::qWaitFor(quieto, 10000);
    paraPruebas::olvidarRutas();
    _e.reset();
}

void PruebaFichaPage::loQueSeAbre() {
    FichaPage *p = abrir(kTresVueltas);
    QVERIFY(p && p->causa());
    QCOMPARE(p->cabecera()->etiqueta(), u"Compendio"_s);
    // Three vueltas, each headed; the second and third name the cassation that opened them.
    QCOMPARE(textos(p->cuerpo(), u"rotuloDeLaVuelta"_s),
             (QStringList{u"VUELTA 1"_s, u"VUELTA 2 · TRAS LA CASACIÓN DEL 21/09/2017"_s,
                          u"VUELTA 3 · TRAS LA CASACIÓN DEL 03/10/2019"_s}));
    const QList<Acordeon *> a = p->acordeones();
    QCOMPARE(a.size(), 7);
    // Only the current vuelta's instance ruling (its only one) starts open.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(p->abierta(i), i == 6);
    QCOMPARE(a.at(6)->alternador()->etiqueta(), u"Cerrar esta sentencia"_s);
    QCOMPARE(a.at(0)->alternador()->etiqueta(), u"Abrir esta sentencia"_s);
    // The case's own notice and the scan notice of the open scanned ruling.
    QVERIFY(p->cuerpo()->findChild<QWidget *>(u"avisoDeEscaneo"_s));
    QCOMPARE(p->cuerpo()->findChildren<QWidget *>(u"aviso"_s).size(), 1);
    // Opening the 2nd-vuelta instance ruling shows its 11 acts, 10 at first.
    a.at(3)->alternador()->pulsar();
    QCoreApplication::processEvents();
    QVERIFY(p->abierta(3));
    QVERIFY(p->abierta(6));
    QWidget *actos = p->cuerpo()->findChild<QWidget *>(u"actosImpugnados"_s);
    QVERIFY(actos);
    QCOMPARE(actos->findChild<Pulsable *>()->etiqueta(), u"Ver los 11"_s);
}

void PruebaFichaPage::seccionesSegunElTamano_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<bool>("dentro");
    QTest::newRow("teléfono") << QSize(390, 844) << false;
    QTest::newRow("tableta") << QSize(820, 1180) << true;
}

void PruebaFichaPage::seccionesSegunElTamano() {
    QFETCH(QSize, tamano);
    QFETCH(bool, dentro);
    FichaPage *p = abrir(kTresVueltas, {}, tamano);
    QVERIFY(p);
    Acordeon *abierta = p->acordeones().at(6);
    // On a phone the open ruling's sections follow its card; on a tablet they sit inside it.
    QCOMPARE(abierta->findChild<QWidget *>(u"resolucion"_s) != nullptr, dentro);
    QCOMPARE(abierta->findChild<QWidget *>(u"avisoDeEscaneo"_s) != nullptr, dentro);
    QVERIFY(p->cuerpo()->findChild<QWidget *>(u"resolucion"_s));
    // Closed rulings build no sections at all.
    QCOMPARE(p->cuerpo()->findChildren<QWidget *>(u"resolucion"_s).size(), 1);
    // An empty list of precedents is a dashed slot with "0"; an absent one shows no count.
    QCOMPARE(textos(p->cuerpo(), u"cuantasCitas"_s), QStringList{u"0"_s});
}

void PruebaFichaPage::alternarUnaSinId() {
    // Two rulings with the id 0: each has its own open state.
    FichaPage *p = abrir(u"09501201400088"_s);
    QVERIFY(p);
    QVERIFY(p->abierta(0));
    QVERIFY(p->abierta(1));
    p->alternar(0);
    QVERIFY(!p->abierta(0));
    QVERIFY(p->abierta(1));
    QCoreApplication::processEvents();
    // The open one without evidence lists says so only where the reading recorded it.
    QWidget *pruebas = p->cuerpo()->findChild<QWidget *>(u"pruebas"_s);
    QVERIFY(pruebas);
    QVERIFY(!pruebas->findChild<QWidget *>(u"noTiene"_s));
    p->alternar(1);
    p->alternar(0);
    QCoreApplication::processEvents();
    QCOMPARE(textos(p->cuerpo(), u"noTiene"_s),
             (QStringList{u"Esta sentencia no señala una norma decisiva."_s,
                          u"Esta sentencia no señala actos impugnados."_s,
                          u"Esta sentencia no enumera pruebas."_s}));
}

void PruebaFichaPage::pasosConservanLaEtiqueta() {
    const QStringList ids{u"09332201900123"_s, kTresVueltas, u"09501201400088"_s};
    FichaPage *p = abrir(kTresVueltas, ids);
    QVERIFY(p);
    QCOMPARE(p->cabecera()->posicion()->texto(), u"2 de 3"_s);
    QVERIFY(p->cabecera()->siguiente()->tieneAccion());
    p->cabecera()->siguiente()->pulsar();
    QVERIFY(QTest::qWaitFor([&] { return arriba() && arriba()->idCausa() == ids.at(2); }, 5000));
    FichaPage *ultima = arriba();
    esperar(ultima);
    QCOMPARE(_nav->paginas(), 2);
    QCOMPARE(ultima->cabecera()->etiqueta(), u"Compendio"_s);
    QCOMPARE(ultima->cabecera()->posicion()->texto(), u"3 de 3"_s);
    QVERIFY(!ultima->cabecera()->siguiente()->tieneAccion());
    QVERIFY(ultima->cabecera()->anterior()->tieneAccion());
    // One back leaves the whole walk.
    ultima->cabecera()->vuelta()->pulsar();
    QVERIFY(QTest::qWaitFor([&] { return _nav->paginas() == 1; }, 5000));
}

void PruebaFichaPage::etiquetaLargaSeRecorta_data() {
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("cabe");
    QTest::addColumn<QString>("dicha");
    QTest::newRow("corta") << u"Compendio"_s << true << u"Volver a Compendio"_s;
    QTest::newRow("larga") << u"Sentencias de la Corte Nacional sobre impuestos"_s << false
                           << u"Volver a Sentencias de la Corte Nacional sobre impuestos"_s;
    QTest::newRow("con artículo") << u"el expediente"_s << true << u"Volver al expediente"_s;
}

void PruebaFichaPage::etiquetaLargaSeRecorta() {
    QFETCH(QString, desde);
    QFETCH(bool, cabe);
    QFETCH(QString, dicha);
    _nav = std::make_unique<Navegador>(new QWidget);
    _nav->resize(390, 844);
    _nav->show();
    (void)rutas::abrir(_nav.get(), rutas::Ficha{kTresVueltas, {}, true}, {.desde = desde});
    FichaPage *p = arriba();
    QVERIFY(p);
    esperar(p);
    EnlaceDeVuelta *v = p->cabecera()->vuelta();
    // The label is cut to 110 px past the chevron; what it says to assistive technology is whole.
    QCOMPARE(v->etiqueta(), dicha);
    QVERIFY(v->width() <= 16 + 4 + 110 + 1);
    QCOMPARE(v->width() <
                 16 + 4 + QFontMetricsF(Letra::manrope(12, {.peso = 600}).fuente).horizontalAdvance(desde),
             !cabe);
}

// The entity badge of a case whose subject, entity and action make a long line: one line in the
// row, cut with "…" on a phone and on a tablet, whole where it fits.
void PruebaFichaPage::insigniaLargaTerminaEnElipsis_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<bool>("cabe");
    QTest::newRow("teléfono") << QSize(390, 844) << false;
    QTest::newRow("tableta") << QSize(820, 1180) << false;
    QTest::newRow("corta") << QSize(390, 844) << true;
}

void PruebaFichaPage::insigniaLargaTerminaEnElipsis() {
    QFETCH(QSize, tamano);
    QFETCH(bool, cabe);
    FichaPage *p = abrir(cabe ? kTresVueltas : u"17811202200045"_s, {}, tamano);
    QVERIFY(p && p->causa());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString entidad = entidadDeLasMarcas(*p->causa());
    QVERIFY(!entidad.isEmpty());
    Texto *insignia = nullptr;
    for (Texto *t : p->cuerpo()->findChildren<Texto *>())
        if (t->texto() == entidad && t->isVisible())
            insignia = t;
    QVERIFY(insignia);
    QCOMPARE(insignia->lineas(), 1);
    QCOMPARE(insignia->seSale(), !cabe);
    // The badge stays inside the row that holds it.
    QWidget *caja = insignia->parentWidget();
    QVERIFY(caja->parentWidget()->rect().contains(caja->geometry()));
    QVERIFY(insignia->height() >= insignia->heightForWidth(insignia->width()));
}

void PruebaFichaPage::chevronGira_data() {
    QTest::addColumn<bool>("menosMovimiento");
    QTest::newRow("con movimiento") << false;
    QTest::newRow("menos movimiento") << true;
}

void PruebaFichaPage::chevronGira() {
    QFETCH(bool, menosMovimiento);
    Tema &tema = Tema::instancia();
    const bool antes = tema.menosMovimiento();
    tema.seguir(tema.oscuro(), menosMovimiento);
    FichaPage *p = abrir(kTresVueltas);
    QVERIFY(p);
    p->alternar(0);
    const auto giro = [p] {
        return p->acordeones().at(0)->findChild<QWidget *>(u"chevron"_s)->property("giro");
    };
    // Only the toggled ruling's chevron turns, over 150 ms, or at once when asked for less motion.
    QCOMPARE(giro().toReal() == 180.0, menosMovimiento);
    QCOMPARE(p->acordeones().at(6)->findChild<QWidget *>(u"chevron"_s)->property("giro").toReal(), 180.0);
    QVERIFY(QTest::qWaitFor([&] { return giro().toReal() == 180.0; }, 5000));
    tema.seguir(tema.oscuro(), antes);
}

void PruebaFichaPage::favorita() {
    FichaPage *p = abrir(kTresVueltas, {}, {1280, 832});
    QVERIFY(p);
    QCOMPARE(p->esFavorita(), std::optional<bool>(false));
    QVERIFY(p->acciones()->favorito()->tieneAccion());
    p->acciones()->favorito()->pulsar();
    QVERIFY(p->cambiandoFavorita());
    QVERIFY(!p->acciones()->favorito()->tieneAccion());
    p->alternarFavorita(); // ignored while the first runs
    esperar(p);
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/favorito"_s).size(), 1);
    QCOMPARE(p->esFavorita(), std::optional<bool>(true));
    QVERIFY(!p->cambiandoFavorita());
    QCOMPARE(p->acciones()->favorito()->etiqueta(), u"Quitar de favoritos"_s);
    // A failed toggle keeps the mark and frees the button.
    _e->servicio().fallar(u"/api/compendio/favorito"_s, {Falla::error500});
    p->alternarFavorita();
    esperar(p);
    QCOMPARE(p->esFavorita(), std::optional<bool>(true));
    QVERIFY(p->acciones()->favorito()->tieneAccion());
    // Not yet known: no action.
    _e->servicio().fallar(u"/api/compendio/favoritos"_s, {Falla::error500});
    FichaPage *otra = abrir(u"09501201400088"_s);
    QCOMPARE(otra->esFavorita(), std::nullopt);
    QVERIFY(!otra->acciones()->favorito()->tieneAccion());
    otra->alternarFavorita();
    QVERIFY(!otra->cambiandoFavorita());
}

void PruebaFichaPage::documentoUnoALaVez() {
    FichaPage *p = abrir(kTresVueltas, {}, {1280, 832});
    QVERIFY(p);
    _e->servicio().fallar(u"/api/compendio/documento/7704"_s, {Falla::retraso, 300});
    p->abrirSentencia(3);
    QVERIFY(p->pidiendoPdf());
    // Every document button stays but does nothing.
    for (Acordeon *a : p->acordeones())
        if (a->documento())
            QVERIFY(!a->documento()->tieneAccion());
    p->abrirSentencia(0);
    QVERIFY(QTest::qWaitFor([&] { return _pdfs.size() == 1; }, 5000));
    QCOMPARE(_e->servicio().registro().size() > 0, true);
    QCOMPARE(_e->servicio().registroDe(u"/api/compendio/documento/7701"_s).size(), 0);
    QCOMPARE(_pdfs.at(0).titulo, u"Sentencia oficial de instancia"_s);
    // The viewer still shows: still busy.
    QVERIFY(p->pidiendoPdf());
    // The address the service gave starts with "/": fetched from the public site, on its host.
    _e->servicio().limpiarRegistro();
    bool hecho = false;
    std::optional<PdfDelServidor> pdf;
    QCoro::connect(_pdfs.at(0).cargar(), p, [&](std::optional<PdfDelServidor> r) {
        pdf = std::move(r);
        hecho = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return hecho; }, 5000));
    QVERIFY(pdf);
    const auto pedidas = _e->servicio().registro();
    QCOMPARE(pedidas.size(), 1);
    QCOMPARE(pedidas.at(0).base, prueba::Base::sitio);
    QCOMPARE(pedidas.at(0).ruta, u"/sentencias/2018/17281201500777-7704.pdf"_s);
    QVERIFY(!pedidas.at(0).cabecera("AuthToken"));
    // Closing the viewer frees the buttons.
    QVERIFY(_nav->cerrar());
    QVERIFY(QTest::qWaitFor([&] { return !p->pidiendoPdf(); }, 5000));
    QVERIFY(p->acordeones().at(0)->documento()->tieneAccion());
    // The report opens the viewer with its title; the card keeps no state for it.
    p->acciones()->resumen()->pulsar();
    QCOMPARE(_pdfs.last().titulo, u"Informe · 17281-2015-00777"_s);
    QVERIFY(!p->pidiendoPdf());
}

void PruebaFichaPage::avisoDelDocumento() {
    FichaPage *p = abrir(kTresVueltas, {}, {1280, 832});
    QVERIFY(p);
    // A failed lookup shows no notice and frees the buttons.
    _e->servicio().fallar(u"/api/compendio/documento/7707"_s, {Falla::error500});
    p->abrirSentencia(6);
    esperar(p);
    QVERIFY(!p->aviso());
    QVERIFY(!p->pidiendoPdf());
    QVERIFY(p->acordeones().at(6)->documento()->tieneAccion());
    QVERIFY(_pdfs.isEmpty());
    _e->servicio().fallar(u"/api/compendio/documento/7707"_s, {Falla::sobreConErrores});
    p->abrirSentencia(6);
    esperar(p);
    QVERIFY(p->aviso());
    QVERIFY(!p->pidiendoPdf());
    QVERIFY(_pdfs.isEmpty());
    // The next lookup clears it at once.
    _e->servicio().fallar(u"/api/compendio/documento/7707"_s, {Falla::retraso, 200});
    p->abrirSentencia(6);
    QVERIFY(!p->aviso());
    QVERIFY(QTest::qWaitFor([&] { return _pdfs.size() == 1; }, 5000));
}

void PruebaFichaPage::sinSentencia_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("expediente");
    QTest::newRow("con expediente") << u"17731202400452"_s << true;
    QTest::newRow("sin expediente") << u"17460202300019"_s << false;
}

void PruebaFichaPage::sinSentencia() {
    QFETCH(QString, id);
    QFETCH(bool, expediente);
    for (const QSize tamano : {QSize(390, 844), QSize(1280, 832)}) {
        FichaPage *p = abrir(id, {}, tamano);
        QVERIFY(p && p->causa());
        QCOMPARE(p->cuerpo()->findChild<QWidget *>(u"cuerpoDelExpediente"_s) != nullptr, expediente);
        QCOMPARE(p->acciones() == nullptr, expediente);
        QVERIFY(p->acordeones().isEmpty());
    }
}

void PruebaFichaPage::soloDeLaCorte() {
    FichaPage *p = abrir(u"1158-17-EP"_s);
    QVERIFY(p);
    QVERIFY(!p->cuerpo()->findChild<QWidget *>(u"ejes"_s));
    QVERIFY(!p->cuerpo()->findChild<QWidget *>(u"decision"_s));
    const QList<Acordeon *> a = p->acordeones();
    QCOMPARE(a.size(), 2);
    QCOMPARE(a.at(0)->titulo(), u"Resolución de la Corte Constitucional"_s);
    QCOMPARE(a.at(0)->documento()->etiqueta(), u"Sentencia de la Corte Constitucional en PDF"_s);
    QVERIFY(!a.at(1)->documento());
    QCOMPARE(p->cabecera()->etiqueta(), u"Compendio"_s);
    QVERIFY(!p->cabecera()->anterior());
}

void PruebaFichaPage::errorAlAbrir() {
    _e->servicio().fallar(u"/api/compendio/causa/"_s + kTresVueltas, {Falla::error500});
    FichaPage *p = abrir(kTresVueltas);
    QVERIFY(p);
    QCOMPARE(p->error(), std::optional<QString>(u"No se pudo abrir la causa."_s));
    QVERIFY(!p->causa());
    FichaPage *q = abrir(u"00000000000000"_s);
    QCOMPARE(q->error(), std::optional<QString>(u"No se pudo abrir la causa."_s));
}

void PruebaFichaPage::cerrarMientrasCarga() {
    _e->servicio().fallar(u"/api/compendio/causa/"_s + kTresVueltas, {Falla::retraso, 300});
    _e->servicio().fallar(u"/api/compendio/favoritos"_s, {Falla::retraso, 300});
    _nav = std::make_unique<Navegador>(new QWidget);
    _nav->show();
    (void)rutas::abrir(_nav.get(), rutas::Ficha{kTresVueltas, {}, true}, {.desde = u"Compendio"_s});
    QVERIFY(arriba());
    QVERIFY(_nav->cerrar());
    QVERIFY(QTest::qWaitFor(quieto, 10000));
    QTest::qWait(50);
    QCOMPARE(_nav->paginas(), 1);
}

void PruebaFichaPage::reconstruyeSoloAlCruzar() {
    FichaPage *p = abrir(kTresVueltas, {}, {1280, 832});
    QVERIFY(p);
    QVERIFY(p->cuerpo()->findChild<QWidget *>(u"alLado"_s));
    const int antes = p->construcciones();
    for (const int ancho : {1250, 1100, 1030, 950})
        _nav->resize(ancho, 832);
    QCoreApplication::processEvents();
    QCOMPARE(p->construcciones(), antes);
    _nav->resize(900, 832); // the side column goes under the header
    QCoreApplication::processEvents();
    QCOMPARE(p->construcciones(), antes + 1);
    QVERIFY(!p->cuerpo()->findChild<QWidget *>(u"alLado"_s));
    _nav->resize(760, 832); // no longer a tablet
    QCoreApplication::processEvents();
    QCOMPARE(p->construcciones(), antes + 2);
    QVERIFY(p->cuerpo()->findChild<QWidget *>(u"datosClave"_s));
}

void PruebaFichaPage::ningunParrafoAnchoDeMas_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("telefono") << QSize(390, 844);
    QTest::newRow("escritorio") << QSize(1280, 832);
}

// Opening a card whose open ruling reads many long grounds, to its first frame drawn, lays none of
// its paragraphs out at a width as wide as its text unwrapped, or wider: the parents' own size
// hints ask there, and the height there is the one the unwrapped text already gave. A ground's
// document is laid out at most once, to be drawn at the width it is shown at: the heights its
// parents ask at every other width, before and after the scroll bar shows, come from its text
// shaped apart, and so does its unwrapped size.
void PruebaFichaPage::ningunParrafoAnchoDeMas() {
    QFETCH(QSize, tamano);
    QHash<const Parrafo *, QList<qreal>> anchos;
    QSet<const Parrafo *> enteros;
    paraPruebas::verMaquetaciones([&](const Parrafo *p, qreal ancho) {
        if (ancho >= 0)
            anchos[p].append(ancho);
        else
            enteros.insert(p);
    });
    FichaPage *p = abrir(QString::fromLatin1(prueba::kCausaGrande), {}, tamano);
    QVERIFY(p && p->causa());
    QCoreApplication::processEvents();
    (void)_nav->grab();
    paraPruebas::verMaquetaciones({});
    const QList<Parrafo *> parrafos = p->cuerpo()->findChildren<Parrafo *>();
    QVERIFY(parrafos.size() > 50);
    int fundamentos = 0;
    for (const Parrafo *parrafo : parrafos) {
        const QString nombre = parrafo->texto().left(30);
        const QList<qreal> maquetado = anchos.value(parrafo);
        if (parrafo->texto().size() > 200) {
            ++fundamentos;
            QVERIFY2(!enteros.contains(parrafo), qPrintable(nombre));
            if (!maquetado.isEmpty() && maquetado != QList<qreal>{qreal(parrafo->width())})
                QFAIL(qPrintable(u"«%1…» maquetado a %2 px, y se muestra a %3"_s.arg(
                    nombre, QString::number(maquetado.first()), QString::number(parrafo->width()))));
        }
        const int entero = parrafo->sizeHint().width();
        for (const qreal ancho : maquetado)
            if (ancho >= entero && ancho != parrafo->width())
                QFAIL(qPrintable(u"«%1…» maquetado a %2 px, y entero pide %3"_s.arg(
                    nombre, QString::number(ancho), QString::number(entero))));
    }
    QVERIFY(fundamentos > 10);
}

QTEST_MAIN(PruebaFichaPage)
#include "prueba_ficha_page.moc"
