// Every list of rows the program shows (a norm's articles, the norms, Compendio's results, a case's
// similar cases, the cases behind a figure, the radar board and the chat's history), against the
// fake service and with more rows than the window shows: a click opens the row it was pressed on,
// wherever the row stands in the view, and never moves the view; a press carried off its row opens
// nothing, even when the rows are read again under it; and a sentence typed after a click, or
// after a row opened and closed again, changes none of the user's data.
#include "causas_de_la_cifra.h"
#include "chat_page.h"
#include "compendio.h"
#include "controlador_del_compendio.h"
#include "historial_del_chat.h"
#include "indice_de_articulos.h"
#include "jurimetria_page.h"
#include "lista_de_normativa.h"
#include "norma_page.h"
#include "normativa_page.h"
#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"
#include "piezas/navegacion.h"
#include "piezas/rutas.h"
#include "principal.h"
#include "programa_en_marcha.h"
#include "proxy/clientes.h"
#include "radar_page.h"
#include "servicio.h"
#include "similares_page.h"
#include "tarjetas_del_radar.h"
#include "turno_del_chat.h"
#include "utilities/request_timeout.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using tavia::Destino;
using tavia::FilasDeLista;

namespace {

const QString kAna = u"ana.torres@torresasociados.ec"_s;

// The program signed in as Ana at a desktop's size, with what it opens from a list written down by
// the record's id: the pages its routes build, and the conversation the chat turns to.
struct Programa : pruebas::ProgramaEnMarcha {
    QStringList abiertos;
    tavia::chat::ChatPage *chat = nullptr;

    Programa() : ProgramaEnMarcha(true, QSize(1280, 832)) {
        grabar<tavia::rutas::Norma>([](const tavia::rutas::Norma &r) { return r.slug; });
        grabar<tavia::rutas::Articulo>(
            [](const tavia::rutas::Articulo &r) { return r.id ? QString::number(*r.id) : r.numero; });
        grabar<tavia::rutas::Consulta>([](const tavia::rutas::Consulta &r) { return QString::number(r.id); });
        grabar<tavia::rutas::Ficha>([](const tavia::rutas::Ficha &r) { return r.idCausa; });
        grabar<tavia::rutas::Expediente>([](const tavia::rutas::Expediente &r) { return r.idJuicio; });
    }
    template <typename R> void grabar(std::function<QString(const R &)> id) {
        auto &fabrica = tavia::rutas::fabricaDe<R>();
        fabrica = [original = fabrica, id, this](const R &r) -> QWidget * {
            abiertos.append(id(r));
            return original ? original(r) : new QWidget;
        };
    }
    // What was opened since `desde` opened records: the pages, and a conversation turned to.
    QStringList abiertosDesde(qsizetype desde, const std::optional<qint64> &conversacion) const {
        QStringList r = abiertos.mid(desde);
        if (chat && chat->turno().idConversacion() != conversacion && chat->turno().idConversacion())
            r.append(QString::number(*chat->turno().idConversacion()));
        return r;
    }
    std::optional<qint64> conversacion() const {
        return chat ? chat->turno().idConversacion() : std::nullopt;
    }
};

// The requests a press started have ended, and what they changed is laid out.
void aquietar() {
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, pruebas::kEspera);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

template <typename T> T *paginaDe(tavia::Navegador *pila) {
    if (auto *t = qobject_cast<T *>(pila->raiz()))
        return t;
    return pila->raiz()->findChild<T *>();
}

// Ana's history made longer than the window, from copies of her first conversation.
void masConversaciones(Programa &p, int cuantas) {
    (void)pruebas::esperar(tavia::Clientes{}.chat.conversaciones()); // the fake reads its fixtures
    auto &lista =
        p.e.servicio().estado(u"chat"_s)["Conversaciones"].as_object()[kAna.toStdString()].as_array();
    const boost::json::object modelo = lista.at(0).as_object();
    for (int k = 0; k < cuantas; ++k) {
        boost::json::object c = modelo;
        c["IdConversacion"] = 9000 + k;
        c["Titulo"] = prueba::texto(u"Consulta de prueba "_s + QString::number(k));
        c["Fijada"] = false;
        c["_haceDias"] = 1 + k;
        auto &turnos = c["Turnos"].as_array();
        for (std::size_t t = 0; t < turnos.size(); ++t)
            turnos[t].as_object()["IdConversacionTurno"] = 90000 + 10 * k + int(t);
        lista.push_back(c);
    }
}

// A list of the program, shown and with its rows: the page that holds it and the stack that page
// is on, and where the rows stand to be read again.
struct Lista {
    QWidget *pagina = nullptr;
    tavia::Navegador *pila = nullptr;
    int paginas = 0; // on `pila` while the list shows
};

// Opens the list named `cual` in `p`.
Lista abrirLaLista(Programa &p, const QString &cual) {
    Lista l;
    if (cual == u"artículos"_s) {
        p.principal()->ir(Destino::normativa);
        l.pila = p.pila(Destino::normativa);
        (void)tavia::rutas::abrir(l.pila->raiz(),
                                  tavia::rutas::Norma{u"codigo-organico-general-de-procesos"_s},
                                  {.desde = u"Normativa"_s});
        auto *norma = qobject_cast<tavia::normativa::NormaPage *>(l.pila->actual());
        if (norma && QTest::qWaitFor([norma] { return norma->articulado().has_value(); }, pruebas::kEspera))
            l.pagina = norma;
    } else if (cual == u"normas"_s) {
        p.principal()->ir(Destino::normativa);
        l.pila = p.pila(Destino::normativa);
        auto *normativa = paginaDe<tavia::normativa::NormativaPage>(l.pila);
        if (QTest::qWaitFor([normativa] { return !normativa->cargando() && normativa->filas()->isVisible(); },
                            pruebas::kEspera))
            l.pagina = normativa;
    } else if (cual == u"compendio"_s || cual == u"similares"_s) {
        p.principal()->ir(Destino::compendio);
        l.pila = p.pila(Destino::compendio);
        auto *compendio = paginaDe<tavia::CompendioPage>(l.pila);
        const auto *c = compendio->controlador();
        if (!QTest::qWaitFor([c] { return !c->ocupada() && c->lista().resultado && c->favoritas(); },
                             pruebas::kEspera))
            return l;
        l.pagina = compendio;
        if (cual == u"similares"_s) {
            (void)tavia::rutas::abrir(l.pila->raiz(), tavia::rutas::Similares{u"09332201900123"_s},
                                      {.desde = u"Compendio"_s});
            auto *similares = qobject_cast<tavia::SimilaresPage *>(l.pila->actual());
            l.pagina =
                similares && QTest::qWaitFor([similares] { return !similares->cargando(); }, pruebas::kEspera)
                    ? similares
                    : nullptr;
        }
    } else if (cual == u"cifra"_s) {
        p.principal()->ir(Destino::jurimetria);
        l.pila = p.pila(Destino::jurimetria);
        auto *jurimetria = paginaDe<tavia::JurimetriaPage>(l.pila);
        if (!QTest::qWaitFor([jurimetria] { return !jurimetria->esperando(); }, pruebas::kEspera))
            return l;
        jurimetria->abrirCifra({u"Año 2021"_s, u"Causas"_s, {}});
        auto *cifra = qobject_cast<tavia::CausasDeLaCifra *>(l.pila->actual());
        if (cifra &&
            QTest::qWaitFor([cifra] { return !cifra->cargando() && cifra->modelo()->rowCount() > 0; },
                            pruebas::kEspera))
            l.pagina = cifra;
    } else if (cual == u"radar"_s) {
        p.principal()->ir(Destino::radar);
        l.pila = p.pila(Destino::radar);
        auto *radar = paginaDe<tavia::radar::RadarPage>(l.pila);
        if (QTest::qWaitFor(
                [radar] { return radar->controlador().tablero() && radar->causas()->isVisible(); },
                pruebas::kEspera))
            l.pagina = radar;
    } else if (cual == u"historial"_s) {
        masConversaciones(p, 30);
        p.principal()->ir(Destino::chat);
        l.pila = p.pila(Destino::chat);
        p.chat = paginaDe<tavia::chat::ChatPage>(l.pila);
        tavia::chat::ChatPage *chat = p.chat;
        if (QTest::qWaitFor([chat] { return chat->turno().conversaciones().size() > 30; }, pruebas::kEspera))
            l.pagina = chat->historial();
    }
    aquietar();
    if (l.pila)
        l.paginas = l.pila->paginas();
    return l;
}

// Back to the list after what a press opened, with nothing open in the chat.
void volver(Programa &p, const Lista &l) {
    while (l.pila->paginas() > l.paginas && l.pila->cerrar())
        aquietar();
    if (p.chat && p.chat->turno().idConversacion())
        p.chat->turno().nueva();
    aquietar();
}

// The scroll area that moves a list of `pagina`.
QScrollArea *areaDe(QWidget *w) {
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(a))
            return area;
    return nullptr;
}

// The list of `pagina` whose rows the pointer meets at `enLaVentana`, as the window sends a click
// there; none when something else stands there (a strip pinned over the rows, the page's gaps).
FilasDeLista *listaEn(QWidget *pagina, const QPoint &enLaVentana) {
    QWidget *w = pagina->window()->childAt(enLaVentana);
    auto *lista = w ? qobject_cast<FilasDeLista *>(w->parentWidget()) : nullptr;
    return lista && w == lista->viewport() && pagina->isAncestorOf(lista) ? lista : nullptr;
}

// A place a click would open a row at: the list there, the point in its viewport, and the row.
struct Lugar {
    FilasDeLista *lista = nullptr;
    QPoint punto;
    int fila = -1;
    QString id() const { return lista->model()->index(fila, 0).data(Qt::UserRole).toString(); }
};

// The first place from `y` on (window coordinates, going by `paso`) where a row of a list of
// `pagina` shows and a click lands on the row itself, not on one of its buttons; 12 px into the
// rows from their left.
std::optional<Lugar> lugarDesde(QWidget *pagina, int y, int paso, int hasta) {
    QWidget *ventana = pagina->window();
    for (; paso > 0 ? y <= hasta : y >= hasta; y += paso) {
        for (FilasDeLista *l : pagina->findChildren<FilasDeLista *>()) {
            if (!l->isVisible())
                continue;
            const int x = l->viewport()->mapTo(ventana, QPoint(12, 0)).x();
            if (listaEn(pagina, QPoint(x, y)) != l)
                continue;
            const QPoint punto = l->viewport()->mapFrom(ventana, QPoint(x, y));
            const QModelIndex i = l->indexAt(punto);
            if (i.isValid() && l->blancoEn(i.row(), punto) == 0)
                return Lugar{l, punto, i.row()};
        }
    }
    return std::nullopt;
}

// The page scrolled to the middle of its rows: rows cut by both edges of the view.
QScrollArea *alMedio(QWidget *pagina) {
    FilasDeLista *primera = pagina->findChild<FilasDeLista *>();
    QScrollArea *area = primera ? areaDe(primera) : nullptr;
    if (!area)
        return nullptr;
    QScrollBar *barra = area->verticalScrollBar();
    barra->setValue(barra->maximum() / 2 + 37);
    QCoreApplication::processEvents();
    return area;
}

// Where a click lands: at the top edge of what the page's view shows of its rows, in its middle,
// and at its bottom edge.
std::optional<Lugar> lugar(QWidget *pagina, QScrollArea *area, const QString &donde) {
    const QRect vista(area->viewport()->mapTo(pagina->window(), QPoint()), area->viewport()->size());
    if (donde == u"arriba"_s)
        return lugarDesde(pagina, vista.top(), 1, vista.bottom());
    if (donde == u"abajo"_s)
        return lugarDesde(pagina, vista.bottom(), -1, vista.top());
    return lugarDesde(pagina, vista.center().y(), 1, vista.bottom());
}

// The keyboard nowhere in the list, and no row of it current, as before a first click.
void sinTeclado(QWidget *pagina) {
    for (FilasDeLista *l : pagina->findChildren<FilasDeLista *>()) {
        l->setCurrentIndex(QModelIndex());
        if (l->hasFocus())
            l->clearFocus();
    }
}

// The rows of `lista` read again through a reset of its model: the same records where they were,
// and for the lists that tell a reset apart from a new read of the same rows, one more after them.
void leerOtraVez(FilasDeLista *lista) {
    using namespace tavia;
    QAbstractItemModel *m = lista->model();
    if (auto *a = qobject_cast<normativa::ModeloDeArticulos *>(m)) {
        const auto copia = a->articulado();
        a->setArticulado(copia);
    } else if (auto *n = qobject_cast<normativa::ModeloDeNormativa *>(m)) {
        QList<normativa::NormativaFila> filas;
        for (int i = 0; i < n->rowCount(); ++i)
            filas.append(n->norma(i));
        n->poner(filas);
    } else if (auto *c = qobject_cast<ModeloDeCausas *>(m)) {
        QList<compendio::CausaFila> filas;
        QMap<QString, compendio::Rotulos> rotulos;
        for (int i = 0; i < c->rowCount(); ++i) {
            filas.append(c->causa(i));
            if (filas.last().idMateria)
                rotulos.insert(*filas.last().idMateria, c->rotulos(i));
        }
        c->poner(filas, rotulos);
    } else if (auto *r = qobject_cast<radar::ModeloDelRadar *>(m)) {
        QList<radar::RadarCausa> causas;
        for (int i = 0; i < r->rowCount(); ++i)
            causas.append(r->causa(i));
        causas.append(causas.last());
        causas.last().idJuicio = u"17230202600001"_s;
        r->poner(causas, r->hoy(), r->puedeDejar());
    } else if (auto *h = qobject_cast<chat::ModeloDelHistorial *>(m)) {
        QList<chat::EntradaDelHistorial> entradas = h->entradas();
        entradas.append(entradas.last());
        entradas.last().conversacion.id = 99999;
        h->poner(entradas);
    }
}

// The requests that change what the user keeps: following, silencing, unfollowing a case,
// a favourite, a conversation's title, pin or existence.
QStringList cambiosEnElServicio(const prueba::ServicioDePrueba &s) {
    static const QRegularExpression conversacion(u"^/api/chat/conversaciones/\\d+$"_s);
    QStringList r;
    for (const prueba::PeticionRegistrada &x : s.registro()) {
        const bool radar = x.ruta == u"/api/radar/dejar"_s || x.ruta == u"/api/radar/silenciar"_s ||
                           x.ruta == u"/api/radar/reactivar"_s || x.ruta == u"/api/radar/seguir"_s;
        const bool favorito = x.ruta == u"/api/compendio/favorito"_s;
        const bool chat =
            (x.metodo == "PATCH" || x.metodo == "DELETE") && conversacion.match(x.ruta).hasMatch();
        if (radar || favorito || chat)
            r.append(QString::fromLatin1(x.metodo) + u' ' + x.ruta);
    }
    return r;
}

// Types `texto` and Enter as a person does, each key where the keyboard is when it comes.
void escribir(const QString &texto) {
    for (const QChar c : texto) {
        QCoreApplication::processEvents();
        QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(w, c.toLatin1());
    }
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                    Qt::Key_Return);
}

} // namespace

class PruebaListas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cadaLista_data();
    void unClicAbreLaFilaPulsada_data() { cadaLista_data(); }
    void unClicAbreLaFilaPulsada();
    void unaPulsacionLlevadaFueraNoAbreNada_data() { cadaLista_data(); }
    void unaPulsacionLlevadaFueraNoAbreNada();
    void unaFraseNoCambiaNada_data();
    void unaFraseNoCambiaNada();
};

void PruebaListas::cadaLista_data() {
    QTest::addColumn<QString>("cual");
    for (const QString &cual : {u"artículos"_s, u"normas"_s, u"compendio"_s, u"similares"_s, u"cifra"_s,
                                u"radar"_s, u"historial"_s})
        QTest::newRow(qPrintable(cual)) << cual;
}

void PruebaListas::unClicAbreLaFilaPulsada() {
    QFETCH(QString, cual);
    Programa p;
    QTRY_VERIFY(p.principal());
    const Lista l = abrirLaLista(p, cual);
    QVERIFY(l.pagina);
    // What the list tells assistive technology names no letter as a key.
    static const QRegularExpression letra(u"(^|[\\s;,])[A-Z] \\w"_s);
    const QString teclas = l.pagina->findChild<FilasDeLista *>()->accessibleDescription();
    QVERIFY2(teclas.contains(u"Intro"_s) && !letra.match(teclas).hasMatch(), qPrintable(teclas));
    for (const QString &donde : {u"arriba"_s, u"medio"_s, u"abajo"_s}) {
        QScrollArea *area = alMedio(l.pagina);
        QVERIFY(area);
        QVERIFY2(area->verticalScrollBar()->maximum() > 0, "the rows fit in the view");
        sinTeclado(l.pagina);
        const auto en = lugar(l.pagina, area, donde);
        QVERIFY2(en, qPrintable(donde));
        const int desplazado = area->verticalScrollBar()->value();
        const QString pulsada = en->id();
        QVERIFY(!pulsada.isEmpty());
        const qsizetype antes = p.abiertos.size();
        const auto conversacion = p.conversacion();
        QTest::mouseClick(en->lista->viewport(), Qt::LeftButton, {}, en->punto);
        QCOMPARE(area->verticalScrollBar()->value(), desplazado);
        QTRY_VERIFY2(!p.abiertosDesde(antes, conversacion).isEmpty(), qPrintable(donde));
        QCOMPARE(p.abiertosDesde(antes, conversacion), QStringList{pulsada});
        aquietar();
        volver(p, l);
    }
}

void PruebaListas::unaPulsacionLlevadaFueraNoAbreNada() {
    QFETCH(QString, cual);
    Programa p;
    QTRY_VERIFY(p.principal());
    const Lista l = abrirLaLista(p, cual);
    QVERIFY(l.pagina);
    // Released on another row, then back on the row pressed.
    for (const bool deVuelta : {false, true}) {
        QScrollArea *area = alMedio(l.pagina);
        QVERIFY(area);
        sinTeclado(l.pagina);
        const auto en = lugar(l.pagina, area, u"medio"_s);
        QVERIFY(en);
        const QString pulsada = en->id();
        // The next record down the view.
        const QPoint enLaVentana = en->lista->viewport()->mapTo(l.pagina->window(), en->punto);
        std::optional<Lugar> otra;
        for (int y = enLaVentana.y() + 1; !otra && y < l.pagina->window()->height(); ++y)
            if (const auto x = lugarDesde(l.pagina, y, 1, y); x && x->id() != pulsada)
                otra = x;
        QVERIFY(otra);
        const QPoint fuera = otra->lista->viewport()->mapTo(l.pagina->window(), otra->punto);
        const qsizetype antes = p.abiertos.size();
        const auto conversacion = p.conversacion();

        QTest::mousePress(en->lista->viewport(), Qt::LeftButton, {}, en->punto);
        QCoreApplication::processEvents();
        leerOtraVez(en->lista);
        QCoreApplication::processEvents();
        QTest::mouseMove(en->lista->viewport(), en->punto + QPoint(4, 2));
        QTest::mouseMove(en->lista->viewport(), en->lista->viewport()->mapFrom(l.pagina->window(), fuera));
        if (deVuelta)
            QTest::mouseMove(en->lista->viewport(), en->punto);
        QTest::mouseRelease(en->lista->viewport(), Qt::LeftButton, {},
                            deVuelta ? en->punto : en->lista->viewport()->mapFrom(l.pagina->window(), fuera));
        aquietar();
        QCOMPARE(p.abiertosDesde(antes, conversacion), deVuelta ? QStringList{pulsada} : QStringList{});
        volver(p, l);
    }
}

// After a click (on a card's bell, on a star, on a row) and after a row opened and closed with
// Esc, a sentence typed and sent with Enter goes where the keyboard is and changes nothing of what
// the user keeps, with the service slow to answer what the click asked.
void PruebaListas::unaFraseNoCambiaNada_data() {
    QTest::addColumn<QString>("cual");
    QTest::addColumn<int>("pieza");     // what the first click presses: the row (0) or a button
    QTest::addColumn<QString>("lenta"); // a path the service answers late
    QTest::newRow("artículos") << u"artículos"_s << 0 << QString();
    QTest::newRow("normas") << u"normas"_s << 0 << QString();
    QTest::newRow("compendio: la estrella") << u"compendio"_s << 1 << u"/api/compendio/favorito"_s;
    QTest::newRow("similares") << u"similares"_s << 0 << QString();
    QTest::newRow("cifra") << u"cifra"_s << 0 << QString();
    QTest::newRow("radar: la campana") << u"radar"_s << 1 << u"/api/radar/tablero"_s;
    QTest::newRow("historial") << u"historial"_s << 0 << u"/api/chat/conversaciones"_s;
}

void PruebaListas::unaFraseNoCambiaNada() {
    QFETCH(QString, cual);
    QFETCH(int, pieza);
    QFETCH(QString, lenta);
    Programa p;
    QTRY_VERIFY(p.principal());
    const Lista l = abrirLaLista(p, cual);
    QVERIFY(l.pagina);
    if (!lenta.isEmpty())
        p.e.servicio().fallar(lenta, {prueba::Falla::retraso, 400});
    const QString frase = u"Quiero revisar la demanda de fondo omitente vendedor fallecio antes de firmar"_s;
    for (const bool conEsc : {false, true}) {
        QScrollArea *area = alMedio(l.pagina);
        QVERIFY(area);
        const auto en = lugar(l.pagina, area, u"medio"_s);
        QVERIFY(en);
        QPoint punto = en->punto;
        if (!conEsc && pieza > 0) {
            const QList<tavia::BlancoDeFila> blancos = en->lista->blancos(en->fila);
            QVERIFY(blancos.size() > pieza);
            punto = blancos[pieza].caja.center();
        }
        QTest::mouseClick(en->lista->viewport(), Qt::LeftButton, {}, punto);
        aquietar();
        if (conEsc) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : l.pagina->window(),
                            Qt::Key_Escape);
            aquietar();
        }
        // Only what comes after the click counts.
        p.e.servicio().limpiarRegistro();
        escribir(frase);
        aquietar();
        QCOMPARE(cambiosEnElServicio(p.e.servicio()), QStringList());
        volver(p, l);
    }
}

QTEST_MAIN(PruebaListas)
#include "prueba_listas.moc"
