// The case result row: what it shows of a case, its two layouts, and the list it lives in.
#include "piezas/fila_de_causa.h"
#include "tema/colores.h"

#include <QAbstractItemModelTester>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace tavia;
using compendio::CausaFila;
using compendio::CausaResolucion;
using compendio::ResultadoDeEtapa;

// Checks the result row from its plain functions up to a list on screen. The first tests feed a
// case built by `causa` to the functions that derive label, date, pills and affinity, and compare
// plain values. Then a bare model is watched through its signals, and a shown list is tapped and
// typed at. The last two tests put 400 cases in a scrolling page and compare the heights the list
// uses with those a separate delegate computes. Test data travels from a `_data` slot to its test
// as meta types, so the optional string has to be declared as one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// `fecha` must be ISO text; without an offset Qt reads it as local time, so the calendar day
// compared later is the one written here. `casoElTexto` marks the resolution whose text matched.
CausaResolucion resolucion(const QString &etapa, qint64 vuelta, const QString &fecha,
                           bool casoElTexto = false) {
    return {.etapa = etapa,
            .vuelta = vuelta,
            .fecha = QDateTime::fromString(fecha, Qt::ISODate),
            .casoElTexto = casoElTexto,
            .decisionDeLaCorte = std::nullopt};
}

// A complete case that each test then alters in the fields it looks at. The stage results and the
// reason for being listed stay unset, so the pills fall back on the demand's result and the
// cassation state given here.
CausaFila causa(const QString &id) {
    CausaFila c;
    c.causa = id;
    c.materia = u"Laboral"_s;
    c.tribunalCorto = u"CNJ Laboral"_s;
    c.actor = u"Carlos Vera"_s;
    c.demandado = u"Exportadora del Pacífico S.A."_s;
    c.categorias = {u"Despido intempestivo"_s, u"Visto bueno"_s};
    c.resultadoDeLaDemanda = u"acepta-demanda"_s;
    c.estadoDeCasacion = u"en plazo"_s;
    c.resoluciones = {resolucion(u"instancia"_s, 1, u"2021-03-02T10:00:00"_s)};
    return c;
}

// 400 cases; case i says why it is listed `razones(i)` times over (0: not at all).
QList<CausaFila> cuatrocientas(const std::function<int(int)> &razones) {
    QList<CausaFila> filas;
    for (int i = 0; i < 400; ++i) {
        CausaFila c = causa(QString::number(i));
        // A count of 0 leaves the reason unset rather than empty. Larger counts repeat the
        // sentence, so the card needs more lines and grows taller.
        if (const int veces = razones(i))
            c.porQueAparece =
                u"el despido se produjo sin el visto bueno del inspector del trabajo "_s.repeated(veces);
        filas.append(c);
    }
    return filas;
}

// Borrowed pointers: the model is a child of the window and the page is reparented to it by the
// layout, so none of them may be used once the window is gone.
struct ListaEnPagina {
    ModeloDeCausas *modelo;
    ListaDeCausas *lista;
    ListaConBuscadorFijo *pagina;
};

// The rows under a pinned search block, filling a phone-sized window `w` (not yet shown).
ListaEnPagina listaEnUnTelefono(QWidget &w, const QList<CausaFila> &filas, QWidget *cabecera) {
    // The same size as the phone row of `disposicionPorClase_data`, so the list takes the phone
    // layout.
    w.resize(390, 844);
    auto *modelo = new ModeloDeCausas(&w);
    modelo->poner(filas, {});
    auto *lista = new ListaDeCausas(modelo);
    auto *pagina = new ListaConBuscadorFijo(nullptr, cabecera, new QWidget, lista);
    auto *capa = new QVBoxLayout(&w);
    // Without margins the page gets the whole window, and the rows in view are those that fit in
    // its 844 pixels.
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pagina);
    return {modelo, lista, pagina};
}

// The height of the card for `causa` on its own at the list's width.
int altoPropio(const CausaFila &causa, const ListaDeCausas *lista) {
    // A model and delegate of its own keep the list's estimates and stored heights out of the
    // answer. Both models stay at their default settings; one that changes the height would have
    // to be set here too.
    ModeloDeCausas sola;
    sola.poner({causa}, {});
    DelegadoDeCausa d;
    d.setTelefono(lista->delegado()->telefono());
    QStyleOptionViewItem o;
    // Only the width matters going in, since the height is what is asked for. The list must
    // already have its final width, or the text would wrap differently here.
    o.rect = QRect(0, 0, lista->viewport()->width(), 0);
    return d.sizeHint(o, sola.index(0)).height();
}

// Dividers become "|" in their place, so one comparison covers the texts, their order and where
// the rounds are parted.
QStringList textosDe(const QList<CapsulaDeFila> &capsulas) {
    QStringList r;
    for (const auto &k : capsulas)
        r.append(k.clase == CapsulaDeFila::Clase::divisor ? u"|"_s : k.aspecto.texto);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// `_data` where there is one.
class PruebaFilaDeCausa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void etiquetaYFecha_data();
    void etiquetaYFecha();
    void capsulas_data();
    void capsulas();
    void coloresDeLasCapsulas_data();
    void coloresDeLasCapsulas();
    void afinidad_data();
    void afinidad();
    void modeloAgregaYMarcaEnSuSitio();
    void disposicionPorClase_data();
    void disposicionPorClase();
    void listaLargaMideAlVer();
    void listaLargaLlegaMedidaAlPrimerCuadro();
};

void PruebaFilaDeCausa::etiquetaYFecha_data() {
    QTest::addColumn<QList<CausaResolucion>>("resoluciones");
    QTest::addColumn<QString>("materia");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("fecha");
    // Nothing to take a stage from: no label, and the date is the case's own, which the test sets
    // to 2020-01-01.
    QTest::newRow("sin resoluciones")
        << QList<CausaResolucion>{} << u"Laboral"_s << QString() << u"2020-01-01"_s;
    // The appeal is older but carries the text match, so it wins over the later cassation for both
    // label and date.
    QTest::newRow("la que casó el texto, no la última")
        << QList{resolucion(u"apelación"_s, 1, u"2021-05-04T00:00:00"_s, true),
                 resolucion(u"casación"_s, 1, u"2022-06-14T00:00:00"_s)}
        << u"Laboral"_s << u"APELACIÓN · LABORAL · CNJ Laboral"_s << u"2021-05-04"_s;
    // "Apelación" and "apelación" differ only in case, so the subject is left out instead of being
    // said twice.
    QTest::newRow("materia igual a la etapa")
        << QList{resolucion(u"apelación"_s, 1, u"2021-05-04T00:00:00"_s)} << u"Apelación"_s
        << u"APELACIÓN · CNJ Laboral"_s << u"2021-05-04"_s;
}

void PruebaFilaDeCausa::etiquetaYFecha() {
    QFETCH(QList<CausaResolucion>, resoluciones);
    QFETCH(QString, materia);
    QFETCH(QString, etiqueta);
    QFETCH(QString, fecha);
    CausaFila c = causa(u"1"_s);
    c.resoluciones = resoluciones;
    c.materia = materia;
    // Earlier than every date in the rows, so a wrong fallback to it cannot pass for a
    // resolution's date.
    c.fechaUltima = QDateTime::fromString(u"2020-01-01T00:00:00"_s, Qt::ISODate);
    const auto e = etiquetaDeEtapa(c);
    // A missing label is compared as an empty string, which lets the column be a plain QString.
    QCOMPARE(e ? e->texto : QString(), etiqueta);
    const auto ref = resolucionDeReferencia(c);
    // Two fallbacks in one: no reference resolution, or one without a date, both lead to the
    // case's last date.
    const auto d = ref && ref->fecha ? ref->fecha : c.fechaUltima;
    QCOMPARE(d->date().toString(Qt::ISODate), fecha);
}

void PruebaFilaDeCausa::capsulas_data() {
    QTest::addColumn<QList<ResultadoDeEtapa>>("porEtapa");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QStringList>("esperadas");
    // No result code here: this test looks at texts only, and colours have their own.
    const auto e = [](const QString &etapa, qint64 vuelta, const QString &res) {
        return ResultadoDeEtapa{.etapa = etapa, .vuelta = vuelta, .resultado = res, .codigo = std::nullopt};
    };
    // With no stages the demand's code is shown with its first letter raised, followed by the
    // bubble for the cassation state.
    QTest::newRow("sin resultados por etapa: demanda y burbuja")
        << QList<ResultadoDeEtapa>{} << u"en plazo"_s
        << QStringList{u"Acepta-demanda"_s, u"En plazo de casación"_s};
    // The bubble depends on the last round. Round 1 has a cassation result but round 2 does not,
    // so "pendiente" still shows, after the divider and the second round's pill.
    QTest::newRow("dos vueltas, casación solo en la primera")
        << QList{e(u"instancia"_s, 1, u"Acepta"_s), e(u"casación"_s, 1, u"Casa"_s),
                 e(u"instancia"_s, 2, u"Niega"_s)}
        << u"pendiente"_s << QStringList{u"Acepta"_s, u"Casa"_s, u"|"_s, u"Niega"_s, u"Casación pendiente"_s};
    // Here the last round does have its cassation result, so the same "pendiente" adds nothing.
    QTest::newRow("casación en la última vuelta")
        << QList{e(u"instancia"_s, 1, u"Acepta"_s), e(u"casación"_s, 1, u"No casa"_s)} << u"pendiente"_s
        << QStringList{u"Acepta"_s, u"No casa"_s};
    QTest::newRow("la Corte Constitucional calla la burbuja")
        << QList{e(u"constitucional"_s, 1, u"Acepta la acción"_s)} << u"en plazo"_s
        << QStringList{u"Acepta la acción"_s};
    // A state with no wording of its own gives no bubble, not one with the raw word.
    QTest::newRow("estado sin texto")
        << QList<ResultadoDeEtapa>{} << u"resuelta"_s << QStringList{u"Acepta-demanda"_s};
}

void PruebaFilaDeCausa::capsulas() {
    QFETCH(QList<ResultadoDeEtapa>, porEtapa);
    QFETCH(QString, estado);
    QFETCH(QStringList, esperadas);
    CausaFila c = causa(u"1"_s);
    c.resultadosPorEtapa = porEtapa;
    c.estadoDeCasacion = estado;
    // The demand's result stays "acepta-demanda" in every row, so the rows with stages also prove
    // that stage pills replace it.
    QCOMPARE(textosDe(capsulasDe(c, compendio::Rotulos::porDefecto())), esperadas);
}

// A stage's pill is coloured by the stage's result code, the demand's pill by the demand's result
// (a code, or a sentence), never by the label alone.
void PruebaFilaDeCausa::coloresDeLasCapsulas_data() {
    QTest::addColumn<QList<ResultadoDeEtapa>>("porEtapa");
    QTest::addColumn<std::optional<QString>>("demanda");
    QTest::addColumn<QColor>("color");
    const Colores &c = Colores::claro();
    // All three stage rows share one label and differ only in code, so the expected colour can
    // come from nowhere else.
    const auto e = [](const QString &codigo) {
        return QList{ResultadoDeEtapa{
            .etapa = u"instancia"_s, .vuelta = 1, .resultado = u"Se confirma el acto"_s, .codigo = codigo}};
    };
    QTest::newRow("etapa que niega") << e(u"niega-demanda"_s) << std::optional<QString>() << c.rojo;
    QTest::newRow("etapa que acepta") << e(u"acepta-demanda"_s) << std::optional<QString>() << c.verde;
    QTest::newRow("etapa sin fondo") << e(u"sin-fondo"_s) << std::optional<QString>() << c.texto;
    QTest::newRow("demanda sin fondo")
        << QList<ResultadoDeEtapa>{} << std::optional(u"sin-fondo"_s) << c.texto;
    QTest::newRow("demanda que niega")
        << QList<ResultadoDeEtapa>{} << std::optional(u"niega-demanda"_s) << c.rojo;
}

void PruebaFilaDeCausa::coloresDeLasCapsulas() {
    QFETCH(QList<ResultadoDeEtapa>, porEtapa);
    QFETCH(std::optional<QString>, demanda);
    QFETCH(QColor, color);
    CausaFila c = causa(u"1"_s);
    c.resultadosPorEtapa = porEtapa;
    c.resultadoDeLaDemanda = demanda;
    // With no state there is no bubble, leaving the pill under test as the first one.
    c.estadoDeCasacion.reset();
    const QList<CapsulaDeFila> capsulas = capsulasDe(c, compendio::Rotulos::porDefecto());
    QVERIFY(!capsulas.isEmpty());
    // The colour is resolved in the light palette because the expected values were taken from it.
    QCOMPARE(capsulas.first().aspecto.colorDeTexto.en(Colores::claro()), color);
}

void PruebaFilaDeCausa::afinidad_data() {
    QTest::addColumn<double>("afinidad");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("fraccion");
    // The ring takes the rounded percentage, not the raw figure: 0.875 is 87.5 %, shown as 88, and
    // the ring fills to 0.88.
    QTest::newRow("normal") << 0.875 << u"88"_s << 0.88;
    // Only the ring is clamped to 0..1. The text keeps what came in: 1.3 reads 130 over a full
    // ring, and -0.2 reads -20 over an empty one.
    QTest::newRow("por encima de uno") << 1.3 << u"130"_s << 1.0;
    QTest::newRow("negativa") << -0.2 << u"-20"_s << 0.0;
}

void PruebaFilaDeCausa::afinidad() {
    QFETCH(double, afinidad);
    QFETCH(QString, texto);
    QFETCH(double, fraccion);
    QCOMPARE(porcentajeDeAfinidad(afinidad), texto);
    QCOMPARE(fraccionDelAnillo(afinidad), fraccion);
}

void PruebaFilaDeCausa::modeloAgregaYMarcaEnSuSitio() {
    ModeloDeCausas modelo;
    // Stays attached for the whole test and fails it if the model's signals and its contents
    // disagree at any step.
    QAbstractItemModelTester probador(&modelo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    modelo.poner({causa(u"a"_s), causa(u"b"_s)}, {});
    // The spies start after the first `poner`, so the filling of the model is not counted.
    QSignalSpy reinicios(&modelo, &QAbstractItemModel::modelReset);
    QSignalSpy insertadas(&modelo, &QAbstractItemModel::rowsInserted);
    QSignalSpy cambiadas(&modelo, &QAbstractItemModel::dataChanged);

    modelo.agregar({causa(u"c"_s)}, {});
    QCOMPARE(reinicios.size(), 0);
    QCOMPARE(insertadas.size(), 1);
    // Argument 1 of rowsInserted is the first new row: 2, right after "a" and "b". A reset instead
    // would lose the view's position.
    QCOMPARE(insertadas[0][1].toInt(), 2);
    QCOMPARE(modelo.ids(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // Not yet known is a state apart from not a favourite.
    QCOMPARE(modelo.favorita(0), std::nullopt);

    // Knowing the favourites repaints every row once; a later star only its own row.
    modelo.ponerFavoritas(QSet<QString>{u"b"_s});
    // One signal per row, three in all, "a" and "c" included: they go from unknown to not a
    // favourite.
    QCOMPARE(cambiadas.size(), 3);
    cambiadas.clear();
    modelo.ponerFavoritas(QSet<QString>{u"b"_s, u"c"_s});
    QCOMPARE(cambiadas.size(), 1);
    // "b" was already starred, so only "c", at row 2, has changed.
    QCOMPARE(cambiadas[0][0].toModelIndex().row(), 2);
    QCOMPARE(reinicios.size(), 0);
}

void PruebaFilaDeCausa::disposicionPorClase_data() {
    QTest::addColumn<QSize>("ventana");
    QTest::addColumn<bool>("telefono");
    QTest::newRow("teléfono") << QSize(390, 844) << true;
    QTest::newRow("tableta vertical") << QSize(820, 1180) << false;
    QTest::newRow("escritorio") << QSize(1280, 832) << false;
}

void PruebaFilaDeCausa::disposicionPorClase() {
    QFETCH(QSize, ventana);
    QFETCH(bool, telefono);
    QWidget w;
    w.resize(ventana);
    ModeloDeCausas modelo;
    // Stars are asked for in every layout, so their absence on a phone is due to the layout and
    // not to the model.
    modelo.setConEstrella(true);
    CausaFila c = causa(u"09332201900123"_s);
    c.entidad = u"IESS"_s;
    modelo.poner({c, causa(u"2"_s)}, {});
    // An empty set still counts as knowing the favourites, and gives the star its "Marcar como
    // favorita" name.
    modelo.ponerFavoritas(QSet<QString>{});
    auto *lista = new ListaDeCausas(&modelo, &w);
    lista->setGeometry(0, 0, ventana.width() - 32, 600);
    QStringList abiertas, alternadas;
    lista->setAlAbrir([&](int fila) { abiertas.append(modelo.causa(fila).causa); });
    lista->setAlAlternar([&](const QString &id) { alternadas.append(id); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(lista->delegado()->telefono(), telefono);

    const QModelIndex primera = modelo.index(0);
    const QRect fila = lista->visualRect(primera);
    const auto estrella = lista->delegado()->cajaDeLaEstrella(primera, fila.width());
    // Phones have no star; elsewhere a tap on it toggles and does not open the case.
    QCOMPARE(estrella.has_value(), !telefono);
    if (estrella) {
        // The star's box is relative to its row, so it is moved by the row's corner to reach the
        // list's coordinates.
        lista->tocar(estrella->translated(fila.topLeft()).center().toPoint());
        QCOMPARE(alternadas, QStringList{u"09332201900123"_s});
        QVERIFY(abiertas.isEmpty());
    }
    lista->tocar(fila.center());
    QCOMPARE(abiertas, QStringList{u"09332201900123"_s});

    // The keyboard: Enter opens the current case; a letter presses nothing; Tab goes on from the
    // case to its star, which Enter presses.
    lista->setFocus();
    // The second case is made current so that what the keyboard opens cannot be confused with the
    // first, already tapped.
    lista->setCurrentIndex(modelo.index(1));
    QTest::keyClick(lista, Qt::Key_Return);
    QCOMPARE(abiertas.last(), u"2"_s);
    QTest::keyClick(lista, Qt::Key_F);
    // The single entry is the earlier tap on the star; the letter must not add another.
    QCOMPARE(alternadas.size(), estrella ? 1 : 0);
    QTest::keyClick(lista, Qt::Key_Tab);
    // Piece 0 is the case itself and 1 its star. On a phone there is no second piece, so Tab
    // leaves it at 0.
    QCOMPARE(lista->pieza(), estrella ? 1 : 0);
    if (estrella) {
        QCOMPARE(lista->accessibleName(), u"Marcar como favorita"_s);
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(alternadas, (QStringList{u"09332201900123"_s, u"2"_s}));
        // Still the tapped case and the one opened with Enter: pressing the star opened nothing.
        QCOMPARE(abiertas.size(), 2);
    }
    QVERIFY(!lista->accessibleDescription().contains(u"; F "_s));
}

// A long list shows without laying out every card: a row takes an estimate until it comes into
// view, the rows in view have their own heights, and one measured as it comes in at the top of the
// page does not move what is under it.
void PruebaFilaDeCausa::listaLargaMideAlVer() {
    // Every third card says at some length why it is there: it is taller than the first one.
    const QList<CausaFila> filas = cuatrocientas([](int i) { return i % 3 == 1 ? 1 + i % 4 : 0; });
    QWidget w;
    auto *cabecera = new QWidget;
    cabecera->setFixedHeight(120);
    const auto [modelo, lista, pagina] = listaEnUnTelefono(w, filas, cabecera);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // It is the page that scrolls. The list stands inside it at full height, under the search
    // block.
    QScrollBar *barra = pagina->vista()->verticalScrollBar();
    QWidget *ventanilla = pagina->vista()->viewport();

    // Row 0 has no reason and row 1 has it twice (1 + 1 % 4); row 301 also has it twice, so it
    // must end up taller than a bare card.
    const auto propia = [&](int fila) { return altoPropio(filas[fila], lista); };
    // Goes through the list's viewport to the page's, since a row's own rectangle ignores both the
    // scroll and the 120 pixels of header.
    const auto arribaDe = [&](int fila) {
        return lista->viewport()->mapTo(ventanilla, lista->visualRect(modelo->index(fila)).topLeft()).y();
    };
    const auto comprobarLasVistas = [&] {
        // Lets pending layout and measuring finish before any height is read.
        QCoreApplication::processEvents();
        int vistas = 0;
        for (int i = 0; i < modelo->rowCount(); ++i) {
            const int y = arribaDe(i);
            const int alto = lista->visualRect(modelo->index(i)).height();
            if (y + alto <= 0 || y >= ventanilla->height())
                continue;
            ++vistas;
            QVERIFY2(alto == propia(i), qPrintable(QStringLiteral("fila %1 y %2 alto %3 propia %4 valor %5")
                                                       .arg(i)
                                                       .arg(y)
                                                       .arg(alto)
                                                       .arg(propia(i))
                                                       .arg(barra->value())));
        }
        // Without this the loop would also pass with no row in view.
        QVERIFY(vistas > 1);
        // QRect's bottom is top + height - 1, hence the 1. The list must end with its last row
        // even while most heights are estimates.
        QCOMPARE(lista->height(), lista->visualRect(modelo->index(modelo->rowCount() - 1)).bottom() + 1);
    };

    comprobarLasVistas();
    // A failed check inside the lambda returns only from the lambda, so the test has to stop
    // itself.
    if (QTest::currentTestFailed())
        return;
    // Far below, a taller card still has the estimate.
    QVERIFY(lista->visualRect(modelo->index(301)).height() < propia(301));

    // A jump to the middle, then steps up: each card that comes in at the top is measured, and the
    // card in the middle of the page moves by the step and no more.
    barra->setValue(barra->maximum() / 2);
    comprobarLasVistas();
    if (QTest::currentTestFailed())
        return;
    // 30 steps of 40 pixels make 1200, more than the window's height, so new cards keep coming in
    // at the top.
    for (int paso = 0; paso < 30; ++paso) {
        const int fila =
            lista->indexAt(lista->viewport()->mapFrom(ventanilla, ventanilla->rect().center())).row();
        QVERIFY(fila >= 0);
        const int antes = arribaDe(fila);
        // The value is read anew each time, because a card measured above the view may have
        // changed it.
        barra->setValue(barra->value() - 40);
        QCoreApplication::processEvents();
        // Scrolling up 40 moves the card down 40, from 300 to 340 say. If a card above grew by 25
        // uncompensated, it would land on 365.
        QCOMPARE(arribaDe(fila), antes + 40);
    }
    comprobarLasVistas();
}

// The rows the window opens on are measured before its first paint: a paint that found them only
// estimated would measure them, move what is under them and paint the window again.
void PruebaFilaDeCausa::listaLargaLlegaMedidaAlPrimerCuadro() {
    // Odd cases carry the reason once and even ones not at all, so neighbouring cards have
    // different heights.
    const QList<CausaFila> filas = cuatrocientas([](int i) { return i % 2; });
    QWidget w;
    const auto [modelo, lista, pagina] = listaEnUnTelefono(w, filas, new QWidget);

    // Runs `f` at the first paint event, before the widget handles it. `f` is emptied before the
    // call, so it runs once and its emptiness tells that the paint has come. Returning false lets
    // painting go on.
    struct AlPrimerCuadro : QObject {
        std::function<void()> f;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint && f)
                std::exchange(f, {})();
            return false;
        }
    } alPrimerCuadro;
    // Findings are gathered during the event and checked afterwards, since a QVERIFY in the
    // callback would only leave the callback.
    QStringList estimadas;
    int vistas = 0;
    alPrimerCuadro.f = [&] {
        QWidget *ventanilla = pagina->vista()->viewport();
        for (int i = 0; i < modelo->rowCount(); ++i) {
            const QRect fila = lista->visualRect(modelo->index(i));
            const int y = lista->viewport()->mapTo(ventanilla, fila.topLeft()).y();
            if (y + fila.height() <= 0 || y >= ventanilla->height())
                continue;
            ++vistas;
            if (fila.height() != altoPropio(filas[i], lista))
                estimadas.append(QString::number(i));
        }
    };
    // Installed before `show`, or the first paint could be missed.
    lista->viewport()->installEventFilter(&alPrimerCuadro);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // An exposed window may not have painted yet, so wait until the filter has used up `f`.
    QTRY_VERIFY(!alPrimerCuadro.f);
    QVERIFY(vistas > 1);
    // Comparing the list instead of its size makes a failure name the rows that were still
    // estimates.
    QCOMPARE(estimadas, QStringList{});
}

QTEST_MAIN(PruebaFilaDeCausa)
#include "prueba_fila_de_causa.moc"
