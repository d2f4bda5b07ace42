#include "historial_del_chat.h"

#include "piezas/accesible.h"
#include "piezas/ir_arriba.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "piezas/zona_seleccionable.h"
#include "pinturas.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

// Records what the panel sends and answers as told.
class ChatDePrueba : public Chat {
public:
    struct Cambio {
        qint64 id = 0;
        std::optional<QString> titulo;
        std::optional<bool> fijada;
    };
    mutable QList<Cambio> cambios;
    mutable QList<qint64> borradas;
    bool acepta = true;

    QCoro::Task<bool> cambiar(qint64 id, std::optional<QString> titulo,
                              std::optional<bool> fijada) const override {
        cambios.append({id, titulo, fijada});
        co_return acepta;
    }
    QCoro::Task<bool> borrar(qint64 id) const override {
        borradas.append(id);
        co_return acepta;
    }
};

ChatConversacion conversacion(qint64 id, const QString &titulo, ChatCuando cuando, int minutos,
                              bool fijada = false) {
    ChatConversacion c;
    c.id = id;
    c.titulo = titulo;
    c.cuando = cuando;
    c.actividad = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).addSecs(-60 * minutos);
    c.creacion = QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addSecs(60 * id);
    c.fijada = fijada;
    return c;
}

// Two of today, one of this week, one older, one pinned of this week.
QList<ChatConversacion> lasDeSiempre() {
    return {conversacion(1, u"Zona franca"_s, ChatCuando::hoy, 5),
            conversacion(2, u"Ética profesional"_s, ChatCuando::hoy, 50),
            conversacion(3, u"alimentos"_s, ChatCuando::semana, 3000),
            conversacion(4, u"Despido"_s, ChatCuando::antes, 20000),
            conversacion(5, u"Fijada"_s, ChatCuando::semana, 2000, true)};
}

// The panel in a window of its own with the keyboard, as the keyboard tests need it.
bool enVentanaActiva(HistorialDelChat &h) {
    h.resize(320, 900);
    h.show();
    QApplication::setActiveWindow(&h);
    return QTest::qWaitForWindowActive(&h);
}

// The conversation the keyboard is on in the list; 0 when the list has not the keyboard.
qint64 enLaLista(const HistorialDelChat &h) {
    const ListaDelHistorial *l = h.conversaciones();
    if (QApplication::focusWidget() != l || !l->currentIndex().isValid())
        return 0;
    return l->currentIndex().data(Qt::UserRole).toLongLong();
}

// Many conversations of a firm, spread over the age groups, every tenth pinned.
QList<ChatConversacion> muchas(int n) {
    QList<ChatConversacion> r;
    r.reserve(n);
    for (int k = 1; k <= n; ++k)
        r.append(conversacion(k, u"Consulta %1"_s.arg(k), ChatCuando(k % 3), k, k % 10 == 0));
    return r;
}

void olvidarLasPreferencias() {
    QSettings ajustes;
    ajustes.remove(u"tavia.chat.orden"_s);
    ajustes.remove(u"tavia.chat.agrupado"_s);
}

} // namespace

class PruebaHistorial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The program's own names: the settings store keeps its file under them.
        QCoreApplication::setOrganizationName(u"TavIA"_s);
        QCoreApplication::setApplicationName(u"TavIA"_s);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _carpeta.path());
    }
    void init() { olvidarLasPreferencias(); }

    // The cut never leaves half a character: not half a surrogate pair, not a letter without its
    // combining accent.
    void elCorteDelTitulo_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        const QString a199(199, u'a');
        QTest::newRow("corto") << u"Despido"_s << u"Despido"_s;
        QTest::newRow("250 letras") << QString(250, u'x') << QString(200, u'x');
        QTest::newRow("emoji partido") << a199 + u"😀 y más"_s << a199;
        QTest::newRow("emoji entero") << QString(198, u'a') + u"😀 y más"_s << QString(198, u'a') + u"😀"_s;
        QTest::newRow("tilde combinada") << a199 + u"e\u0301 más"_s << a199;
    }
    void elCorteDelTitulo() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(cortarElTitulo(texto), esperado);
    }

    void laLista_data() {
        QTest::addColumn<QString>("orden");
        QTest::addColumn<QString>("agrupado");
        QTest::addColumn<QList<ChatConversacion>>("conversaciones");
        QTest::addColumn<QStringList>("lista");
        QTest::addColumn<QList<int>>("espacios");
        const QList<ChatConversacion> todas = lasDeSiempre();
        QTest::newRow("actividad por fecha")
            << u"actividad"_s << u"fecha"_s << todas << QStringList{u"# Fijadas"_s,
                                                                    u"Fijada"_s,
                                                                    u"# Hoy"_s,
                                                                    u"Zona franca"_s,
                                                                    u"Ética profesional"_s,
                                                                    u"# Esta semana"_s,
                                                                    u"alimentos"_s,
                                                                    u"# Anteriores"_s,
                                                                    u"Despido"_s}
            << QList<int>{8, 12, 12, 12};
        // Code by code: "Ética" after "Zona"; within each group.
        QTest::newRow("título por fecha")
            << u"titulo"_s << u"fecha"_s << todas << QStringList{u"# Fijadas"_s,
                                                                 u"Fijada"_s,
                                                                 u"# Hoy"_s,
                                                                 u"Zona franca"_s,
                                                                 u"Ética profesional"_s,
                                                                 u"# Esta semana"_s,
                                                                 u"alimentos"_s,
                                                                 u"# Anteriores"_s,
                                                                 u"Despido"_s}
            << QList<int>{8, 12, 12, 12};
        QTest::newRow("título sin agrupar")
            << u"titulo"_s << u"ninguno"_s << todas
            << QStringList{u"# Fijadas"_s, u"Fijada"_s,      u"alimentos"_s,
                           u"Despido"_s,   u"Zona franca"_s, u"Ética profesional"_s}
            << QList<int>{8};
        QTest::newRow("creación sin agrupar")
            << u"creacion"_s << u"ninguno"_s << todas
            << QStringList{u"# Fijadas"_s,         u"Fijada"_s,     u"Despido"_s, u"alimentos"_s,
                           u"Ética profesional"_s, u"Zona franca"_s}
            << QList<int>{8};
        // Nothing pinned, nothing of today: "Esta semana" leads, 8 under the controls; a group
        // whose only conversation is pinned has no header.
        QTest::newRow("sin hoy ni fijadas")
            << u"actividad"_s << u"fecha"_s << QList<ChatConversacion>{todas[2], todas[3]}
            << QStringList{u"# Esta semana"_s, u"alimentos"_s, u"# Anteriores"_s, u"Despido"_s}
            << QList<int>{8, 12};
        QTest::newRow("grupo solo fijado")
            << u"actividad"_s << u"fecha"_s << QList<ChatConversacion>{todas[0], todas[4]}
            << QStringList{u"# Fijadas"_s, u"Fijada"_s, u"# Hoy"_s, u"Zona franca"_s} << QList<int>{8, 12};
    }
    void laLista() {
        QFETCH(QString, orden);
        QFETCH(QString, agrupado);
        QFETCH(QList<ChatConversacion>, conversaciones);
        QFETCH(QStringList, lista);
        QFETCH(QList<int>, espacios);
        {
            QSettings ajustes;
            ajustes.setValue(u"tavia.chat.orden"_s, orden);
            ajustes.setValue(u"tavia.chat.agrupado"_s, agrupado);
        }
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = conversaciones});
        QCOMPARE(h.lista(), lista);
        QCOMPARE(h.espaciosDeLosEncabezados(), espacios);
    }

    // A stored text that names no value keeps the default; a choice is stored and shown.
    void lasPreferencias() {
        {
            QSettings ajustes;
            ajustes.setValue(u"tavia.chat.orden"_s, u"fecha"_s);
        }
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QCOMPARE(h.orden(), OrdenDelHistorial::actividad);
        QCOMPARE(h.agrupado(), AgrupadoDelHistorial::fecha);
        QCOMPARE(h.botonDeOrden()->etiqueta(), u"Ordenar por"_s);
        h.botonDeOrden()->pulsar();
        QCOMPARE(h.opcionesDelMenu().size(), 3);
        h.botonDeAgrupado()->pulsar(); // opening one closes the other
        QCOMPARE(h.opcionesDelMenu().size(), 2);
        h.opcionesDelMenu().at(1)->pulsar();
        QVERIFY(h.opcionesDelMenu().isEmpty());
        QCOMPARE(h.agrupado(), AgrupadoDelHistorial::ninguno);
        QCOMPARE(QSettings().value(u"tavia.chat.agrupado"_s).toString(), u"ninguno"_s);
        QVERIFY(!h.lista().contains(u"# Hoy"_s));
    }

    // At the column's default width on the desktop, with or without a scroll bar beside the list,
    // each button shows its whole label; at the tablet's, the order labels and "Fecha" while the
    // list needs no scroll bar. What does not fit ends with an ellipsis.
    void losRotulosCaben_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("conversaciones");
        QTest::addColumn<QStringList>("cortados"); // labels that may be cut
        QTest::newRow("escritorio") << 250 << 5 << QStringList{};
        QTest::newRow("escritorio, con barra") << 250 << 200 << QStringList{};
        QTest::newRow("tableta") << 210 << 5 << QStringList{u"Sin agrupar"_s};
    }
    void losRotulosCaben() {
        QFETCH(int, ancho);
        QFETCH(int, conversaciones);
        QFETCH(QStringList, cortados);
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = muchas(conversaciones)});
        h.resize(ancho, 700);
        h.show();
        const auto entero = [&](Texto *t) {
            const QFontMetricsF m(t->estilo().fuente);
            QVERIFY2(cortados.contains(t->texto()) || !t->seSale(),
                     qPrintable(t->texto() + u" necesita "_s +
                                QString::number(m.horizontalAdvance(t->texto())) + u" y tiene "_s +
                                QString::number(t->width())));
        };
        for (const OrdenDelHistorial o :
             {OrdenDelHistorial::actividad, OrdenDelHistorial::creacion, OrdenDelHistorial::titulo})
            for (const AgrupadoDelHistorial a :
                 {AgrupadoDelHistorial::fecha, AgrupadoDelHistorial::ninguno}) {
                h.elegir(o);
                h.elegir(a);
                QCoreApplication::processEvents();
                QCOMPARE(h.desplazable()->verticalScrollBar()->isVisible(), conversaciones > 5);
                entero(h.rotuloDeOrden());
                entero(h.rotuloDeAgrupado());
            }
    }

    void elAvatarYLaMarca() {
        ChatDePrueba api;
        QList<ChatConversacion> cs = lasDeSiempre();
        cs[0].enCurso = true;
        cs[0].sinLeer = true;
        cs[1].sinLeer = true;
        HistorialDelChat h(api, {.conversaciones = cs, .actual = 1, .nombre = QString()});
        QCOMPARE(h.inicial(), u"?"_s);
        h.poner({.conversaciones = cs, .nombre = u"ángela Ruiz"_s});
        QCOMPARE(h.inicial(), u"Á"_s);
        QCOMPARE(h.marca(1), u"curso"_s);
        QCOMPARE(h.marca(2), u"sinLeer"_s);
        QCOMPARE(h.marca(3), QString());
        // A screen reader hears the title with its state, and the row's keys.
        const ModeloDelHistorial *m = h.conversaciones()->modelo();
        const QModelIndex zona = m->index(m->filaDe(1));
        QCOMPARE(zona.data(Qt::AccessibleTextRole).toString(), u"Zona franca · respondiendo"_s);
        const QModelIndex fijada = m->index(m->filaDe(5));
        QCOMPARE(fijada.data(Qt::AccessibleTextRole).toString(), u"Fijada · fijada"_s);
        for (const QModelIndex &i : {zona, fijada}) {
            const QString teclas = i.data(Qt::AccessibleDescriptionRole).toString();
            for (const QString &dicha :
                 {u"Intro"_s, u"Tab"_s, u"tecla de menú"_s, u"F2 la renombra"_s, u"Supr"_s})
                QVERIFY2(teclas.contains(dicha), qPrintable(teclas));
        }
    }

    // Blank sends nothing; 250 pasted characters go cut to 200; a refused rename puts the old title
    // back; the list is reloaded after every request.
    void renombrar_data() {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<bool>("acepta");
        QTest::addColumn<QString>("enviado"); // "" when nothing goes
        QTest::addColumn<QString>("queda");
        QTest::newRow("en blanco") << u"   "_s << true << QString() << u"Zona franca"_s;
        QTest::newRow("igual") << u" Zona franca "_s << true << QString() << u"Zona franca"_s;
        QTest::newRow("250 pegados") << QString(250, u'n') << true << QString(200, u'n')
                                     << QString(200, u'n');
        QTest::newRow("rechazado") << u"Zona franca de Manta"_s << false << u"Zona franca de Manta"_s
                                   << u"Zona franca"_s;
    }
    void renombrar() {
        QFETCH(QString, escrito);
        QFETCH(bool, acepta);
        QFETCH(QString, enviado);
        QFETCH(QString, queda);
        ChatDePrueba api;
        api.acepta = acepta;
        int recargas = 0;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre(), .alRefrescar = [&] { ++recargas; }});
        h.show();
        h.accionar(1, AccionDeConversacion::opciones);
        FilaDeConversacion *f = h.fila(1);
        QVERIFY(f->menuAbierto());
        f->entradasDelMenu().at(1)->pulsar();
        QVERIFY(f->editando());
        QVERIFY(!f->menuAbierto());
        f->editor()->clear();
        f->editor()->insert(escrito); // as a paste does
        QVERIFY(f->editor()->text().size() <= kLargoDelTitulo);
        f->guardar()->pulsar();
        QVERIFY(!f->editando());
        if (enviado.isEmpty()) {
            QVERIFY(api.cambios.isEmpty());
            QCOMPARE(recargas, 0);
        } else {
            QCOMPARE(api.cambios.size(), 1);
            QCOMPARE(api.cambios[0].titulo, std::optional<QString>(enviado));
            QCOMPARE(recargas, 1);
        }
        QCOMPARE(f->tituloEditado(), queda);
    }

    void fijar() {
        ChatDePrueba api;
        int recargas = 0;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre(), .alRefrescar = [&] { ++recargas; }});
        h.accionar(5, AccionDeConversacion::opciones);
        QCOMPARE(h.fila(5)->entradasDelMenu().at(0)->etiqueta(), u"Desfijar"_s);
        h.fila(5)->entradasDelMenu().at(0)->pulsar();
        QVERIFY(!h.fila(5)->menuAbierto());
        QCOMPARE(api.cambios.size(), 1);
        QCOMPARE(api.cambios[0].fijada, std::optional<bool>(false));
        QCOMPARE(recargas, 1);
    }

    void borrar_data() {
        QTest::addColumn<bool>("acepta");
        QTest::newRow("borrada") << true;
        QTest::newRow("rechazada") << false;
    }
    void borrar() {
        QFETCH(bool, acepta);
        ChatDePrueba api;
        api.acepta = acepta;
        QList<qint64> borradas;
        int recargas = 0;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre(),
                                 .alRefrescar = [&] { ++recargas; },
                                 .alBorrar = [&](qint64 id) { borradas.append(id); }});
        h.accionar(2, AccionDeConversacion::opciones);
        FilaDeConversacion *f = h.fila(2);
        f->entradasDelMenu().at(2)->pulsar();
        QVERIFY(f->confirmando());
        QCOMPARE(f->pregunta()->texto(), u"¿Eliminar «Ética profesional»?"_s);
        f->cancelar()->pulsar();
        QVERIFY(!f->confirmando());
        QVERIFY(api.borradas.isEmpty());
        h.accionar(2, AccionDeConversacion::opciones);
        f->entradasDelMenu().at(2)->pulsar();
        f->eliminar()->pulsar();
        QVERIFY(!f->confirmando());
        QCOMPARE(api.borradas, QList<qint64>{2});
        QCOMPARE(borradas, acepta ? QList<qint64>{2} : QList<qint64>{});
        QCOMPARE(recargas, acepta ? 0 : 1);
    }

    // A row is one stop of the list, and its options the next; its parts, once open, come right
    // after the list for Tab, in the rows' order, and Shift+Tab goes back to the list.
    void lasPartesDeUnaFilaSeRecorrenEnOrden() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        ListaDelHistorial *lista = h.conversaciones();
        const auto tab = [](bool atras = false) {
            QTest::keyClick(QApplication::focusWidget(), atras ? Qt::Key_Backtab : Qt::Key_Tab,
                            atras ? Qt::ShiftModifier : Qt::NoModifier);
        };

        lista->enfocar(1);
        QTest::keyClick(lista, Qt::Key_Menu);
        FilaDeConversacion *f = h.fila(1);
        QVERIFY(f->menuAbierto());
        const QList<Pulsable *> entradas = f->entradasDelMenu();
        QCOMPARE(entradas.size(), 3);
        QCOMPARE(QApplication::focusWidget(), entradas[0]); // the menu takes the keyboard
        for (Pulsable *p : entradas.mid(1)) {
            tab();
            QCOMPARE(QApplication::focusWidget(), p);
        }
        tab();
        QVERIFY(!f->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget() != lista);
        entradas[0]->setFocus(Qt::TabFocusReason);
        tab(true);
        QCOMPARE(enLaLista(h), 1);

        // Renaming from the keyboard: the editor takes the focus, and hands it back to the row.
        entradas[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entradas[1], Qt::Key_Return);
        QVERIFY(f->editando());
        QTRY_COMPARE(QApplication::focusWidget(), f->editor());
        QTest::keyClick(f->editor(), Qt::Key_Return);
        QVERIFY(!f->editando());
        QCOMPARE(enLaLista(h), 1);

        // The confirmation of a row asked by its key, its menu never opened: the keyboard goes to
        // "Cancelar", and Tab from the list walks delete and cancel.
        // "Ética profesional", then "alimentos" past its header.
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Down);
        QCOMPARE(enLaLista(h), 3);
        QTest::keyClick(lista, Qt::Key_Delete);
        FilaDeConversacion *g = h.fila(3);
        QVERIFY(g->confirmando());
        QCOMPARE(QApplication::focusWidget(), g->cancelar());
        lista->setFocus(Qt::TabFocusReason);
        tab();
        QCOMPARE(enLaLista(h), 3);
        QCOMPARE(lista->pieza(), 1);
        QCOMPARE(lista->accessibleName(), u"Opciones de «"_s + g->conversacion().titulo + u"»"_s);
        tab();
        QCOMPARE(QApplication::focusWidget(), g->eliminar());
        tab();
        QCOMPARE(QApplication::focusWidget(), g->cancelar());
    }

    // Each key of a row runs its action on the row the keyboard is on, and the arrows step over
    // the headers.
    void lasTeclasDeUnaFila_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("hace");
        QTest::newRow("Intro") << int(Qt::Key_Return) << u"abre"_s;
        QTest::newRow("Espacio") << int(Qt::Key_Space) << u"abre"_s;
        QTest::newRow("tecla de menú") << int(Qt::Key_Menu) << u"menú"_s;
        QTest::newRow("F2") << int(Qt::Key_F2) << u"renombra"_s;
        QTest::newRow("Supr") << int(Qt::Key_Delete) << u"confirma"_s;
        // Letters are typed in sentences: none acts on the row.
        for (const int letra : {int(Qt::Key_O), int(Qt::Key_F), int(Qt::Key_R)})
            QTest::addRow("letra %c", char(letra)) << letra << u"nada"_s;
    }
    void lasTeclasDeUnaFila() {
        QFETCH(int, tecla);
        QFETCH(QString, hace);
        ChatDePrueba api;
        QList<qint64> abiertas;
        HistorialDelChat h(
            api, {.conversaciones = lasDeSiempre(), .alAbrir = [&](qint64 id) { abiertas.append(id); }});
        QVERIFY(enVentanaActiva(h));
        ListaDelHistorial *lista = h.conversaciones();
        lista->setFocus(Qt::TabFocusReason);
        QCOMPARE(enLaLista(h), 5); // the first conversation, under the "Fijadas" header
        QTest::keyClick(lista, Qt::Key_Down);
        QCOMPARE(enLaLista(h), 1); // over the "Hoy" header
        QTest::keyClick(lista, Qt::Key_End);
        QTest::keyClick(lista, Qt::Key_Up);
        QTest::keyClick(lista, Qt::Key_Up);
        QCOMPARE(enLaLista(h), 2);
        QTest::keyClick(lista, Qt::Key(tecla));
        FilaDeConversacion *f = h.fila(2);
        QCOMPARE(abiertas, hace == u"abre"_s ? QList<qint64>{2} : QList<qint64>{});
        QCOMPARE(f->menuAbierto(), hace == u"menú"_s);
        QVERIFY(api.cambios.isEmpty() && api.borradas.isEmpty());
        QCOMPARE(f->editando(), hace == u"renombra"_s);
        QCOMPARE(f->confirmando(), hace == u"confirma"_s);
    }

    // A row's menu shows from the keyboard (the menu key, which the system sends first as a
    // context-menu event and then as the key; Shift+F10; Enter on the row's options) and by a
    // right-click, never the menu of the text selection around the list. From the keyboard it takes
    // the keyboard on its first entry, with its ring, and the arrows go round its entries.
    void elMenuDeLaFila_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("tecla de menú") << u"tecla"_s;
        QTest::newRow("Mayús+F10") << u"f10"_s;
        QTest::newRow("Intro en sus opciones") << u"opciones"_s;
        QTest::newRow("clic derecho") << u"derecho"_s;
    }
    void elMenuDeLaFila() {
        QFETCH(QString, como);
        ChatDePrueba api;
        ZonaSeleccionable zona(new HistorialDelChat(api, {.conversaciones = lasDeSiempre()}));
        auto *h = zona.findChild<HistorialDelChat *>();
        zona.resize(320, 900);
        zona.show();
        QApplication::setActiveWindow(&zona);
        QVERIFY(QTest::qWaitForWindowActive(&zona));
        ListaDelHistorial *lista = h->conversaciones();
        lista->enfocar(2);
        // Any menu that shows is closed at once: a menu shown in its place fails the test instead of
        // holding it in the menu's own loop.
        QStringList emergentes;
        QTimer cerrar;
        cerrar.setInterval(0);
        connect(&cerrar, &QTimer::timeout, &zona, [&emergentes] {
            if (QWidget *m = QApplication::activePopupWidget()) {
                emergentes.append(QString::fromLatin1(m->metaObject()->className()));
                m->close();
            }
        });
        cerrar.start();
        if (como == u"tecla"_s) {
            QContextMenuEvent evento(QContextMenuEvent::Keyboard, QPoint(), lista->mapToGlobal(QPoint()));
            QApplication::sendEvent(lista, &evento);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        } else if (como == u"f10"_s) {
            QTest::keyClick(lista, Qt::Key_F10, Qt::ShiftModifier);
        } else if (como == u"opciones"_s) {
            QTest::keyClick(lista, Qt::Key_Tab);
            QTest::keyClick(lista, Qt::Key_Return);
        } else {
            // The window follows a right press with the context-menu event.
            const QPoint punto =
                lista->visualRect(lista->modelo()->index(lista->modelo()->filaDe(2))).center();
            QTest::mousePress(lista->viewport(), Qt::RightButton, {}, punto);
            QContextMenuEvent evento(QContextMenuEvent::Mouse, punto, lista->viewport()->mapToGlobal(punto));
            QApplication::sendEvent(lista->viewport(), &evento);
            QTest::mouseRelease(lista->viewport(), Qt::RightButton, {}, punto);
        }
        QTest::qWait(0);
        QCOMPARE(emergentes, QStringList());
        FilaDeConversacion *f = h->fila(2);
        QVERIFY(f->menuAbierto());
        if (como == u"derecho"_s)
            return;
        const QList<Pulsable *> entradas = f->entradasDelMenu();
        QCOMPARE(QApplication::focusWidget(), entradas[0]);
        QVERIFY(entradas[0]->conAnillo());
        for (const auto &[tecla, entrada] :
             {std::pair{Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 2}, {Qt::Key_Down, 0}}) {
            QTest::keyClick(QApplication::focusWidget(), tecla);
            QCOMPARE(QApplication::focusWidget(), entradas[entrada]);
        }
        QCOMPARE(lista->currentIndex().data(Qt::UserRole).toLongLong(), 2);
        QVERIFY(f->menuAbierto());
        QVERIFY(api.cambios.isEmpty());
    }

    // A tap on a row's title opens it, on its three dots shows its menu; the parts that open
    // stand under their row and push the rows after it down, and go when closed.
    void tocarUnaFilaYSusPartes() {
        ChatDePrueba api;
        QList<qint64> abiertas;
        HistorialDelChat h(
            api, {.conversaciones = lasDeSiempre(), .alAbrir = [&](qint64 id) { abiertas.append(id); }});
        QVERIFY(enVentanaActiva(h));
        ListaDelHistorial *lista = h.conversaciones();
        const ModeloDelHistorial *m = lista->modelo();
        const auto caja = [&](qint64 id) { return lista->visualRect(m->index(m->filaDe(id))); };
        const QRect zona = caja(1);
        QCOMPARE(zona.height(), ListaDelHistorial::kAltoDeFila);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(40, zona.center().y()));
        QCOMPARE(abiertas, QList<qint64>{1});
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          QPoint(zona.right() - 10, zona.center().y()));
        FilaDeConversacion *f = h.fila(1);
        QVERIFY(f->menuAbierto());
        QCOMPARE(abiertas.size(), 1);
        QTRY_VERIFY(f->isVisible());
        const QRect partes = f->geometry();
        QCOMPARE(partes.top(), caja(1).top() + ListaDelHistorial::kAltoDeFila + 4);
        QVERIFY(partes.height() > 3 * 30);
        QVERIFY(caja(2).top() >= partes.bottom());
        QCOMPARE(lista->height(), lista->heightForWidth(lista->width()));
        // Under the line, a tap is the parts' own.
        QVERIFY(!lista->accionEn(QPoint(40, partes.top() + 10)));
        f->cerrarLoAbierto();
        QVERIFY(!f->isVisible());
        QCOMPARE(caja(2).top(), caja(1).bottom() + 1);
    }

    // A firm's history, longer than a layout can hold (524,287 px): every row keeps its height and
    // the last one can be reached.
    void unHistorialMuyLargo() {
        ChatDePrueba api;
        AgrupadoDelHistorial agrupado = AgrupadoDelHistorial::fecha;
        HistorialDelChat h(api, {.conversaciones = muchas(12500)});
        h.elegir(agrupado);
        h.resize(320, 800);
        h.show();
        QCoreApplication::processEvents();
        ListaDelHistorial *lista = h.conversaciones();
        QVERIFY(lista->height() > 524287);
        QCOMPARE(lista->height(), lista->heightForWidth(lista->width()));
        const ModeloDelHistorial *m = lista->modelo();
        const QRect ultima = lista->visualRect(m->index(m->rowCount() - 1));
        QCOMPARE(ultima.height(), ListaDelHistorial::kAltoDeFila);
        QCOMPARE(ultima.bottom() + 1, lista->height());
        lista->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lista, Qt::Key_End);
        QScrollBar *barra = h.desplazable()->verticalScrollBar();
        QCOMPARE(barra->maximum(),
                 h.desplazable()->widget()->height() - h.desplazable()->viewport()->height());
        const int arriba = lista->mapTo(h.desplazable()->widget(), ultima.topLeft()).y() - barra->value();
        QVERIFY(arriba >= 0 && arriba + ultima.height() <= h.desplazable()->viewport()->height());
    }

    // A part of a row that closes while it holds the keyboard hands it on within the row, never to
    // the page's first control.
    void elTecladoSeQuedaEnLaFila_data() {
        QTest::addColumn<int>("entrada");
        QTest::addColumn<bool>("confirmar"); // in the confirmation, "Eliminar" rather than "Cancelar"
        QTest::newRow("fijar") << 0 << false;
        QTest::newRow("renombrar y guardar") << 1 << false;
        QTest::newRow("eliminar y cancelar") << 2 << false;
        QTest::newRow("eliminar y confirmar") << 2 << true;
    }
    void elTecladoSeQuedaEnLaFila() {
        QFETCH(int, entrada);
        QFETCH(bool, confirmar);
        ChatDePrueba api;
        api.acepta = false;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        h.conversaciones()->enfocar(1);
        QTest::keyClick(h.conversaciones(), Qt::Key_Menu);
        FilaDeConversacion *f = h.fila(1);
        Pulsable *p = f->entradasDelMenu().at(entrada);
        p->setFocus(Qt::TabFocusReason);
        QTest::keyClick(p, Qt::Key_Return);
        if (entrada == 1) {
            QCOMPARE(QApplication::focusWidget(), f->editor());
            f->editor()->setText(u"Zona franca de Manta"_s);
            QTest::keyClick(f->editor(), Qt::Key_Return);
        } else if (entrada == 2) {
            QCOMPARE(QApplication::focusWidget(), f->cancelar());
            Pulsable *boton = confirmar ? f->eliminar() : f->cancelar();
            boton->setFocus(Qt::TabFocusReason);
            QTest::keyClick(boton, Qt::Key_Return);
        }
        QVERIFY(!f->menuAbierto() && !f->editando() && !f->confirmando());
        QCOMPARE(enLaLista(h), 1);
    }

    // A key that a control under a row does not use is not the list's: it runs no action on the
    // row the list is on.
    void lasTeclasDeUnaParteNoSonDeLaLista_data() {
        QTest::addColumn<QString>("parte");
        QTest::addColumn<int>("tecla");
        QTest::newRow("Supr en «Renombrar»") << u"menu"_s << int(Qt::Key_Delete);
        QTest::newRow("flecha abajo en el título") << u"edicion"_s << int(Qt::Key_Down);
        QTest::newRow("F2 en «Cancelar»") << u"confirmacion"_s << int(Qt::Key_F2);
    }
    void lasTeclasDeUnaParteNoSonDeLaLista() {
        QFETCH(QString, parte);
        QFETCH(int, tecla);
        ChatDePrueba api;
        QList<qint64> abiertas;
        HistorialDelChat h(
            api, {.conversaciones = lasDeSiempre(), .alAbrir = [&](qint64 id) { abiertas.append(id); }});
        QVERIFY(enVentanaActiva(h));
        h.conversaciones()->enfocar(1);
        FilaDeConversacion *f = h.fila(1);
        QWidget *control = nullptr;
        if (parte == u"menu"_s) {
            f->alternarMenu();
            control = f->entradasDelMenu().at(1);
        } else if (parte == u"edicion"_s) {
            f->renombrar();
            control = f->editor();
        } else {
            f->confirmarElBorrado();
            control = f->cancelar();
        }
        QTRY_VERIFY(control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key(tecla));
        QCOMPARE(QApplication::focusWidget(), control);
        QCOMPARE(h.conversaciones()->currentIndex().data(Qt::UserRole).toLongLong(), 1);
        QCOMPARE(f->menuAbierto(), parte == u"menu"_s);
        QCOMPARE(f->editando(), parte == u"edicion"_s);
        QCOMPARE(f->confirmando(), parte == u"confirmacion"_s);
        QVERIFY(api.cambios.isEmpty() && api.borradas.isEmpty() && abiertas.isEmpty());
    }

    // What opens under the last row of a list taller than the panel, its line at the panel's lower
    // edge, comes whole into view with the line, clear of the go-to-top button, whether opened by
    // the row's keys or by taps.
    void loQueSeAbreBajoLaUltimaFilaSeVe_data() {
        QTest::addColumn<QString>("parte");
        QTest::addColumn<bool>("teclado");
        for (const QString &parte : {u"menu"_s, u"edicion"_s, u"confirmacion"_s}) {
            QTest::addRow("%s, teclado", qPrintable(parte)) << parte << true;
            QTest::addRow("%s, ratón", qPrintable(parte)) << parte << false;
        }
    }
    void loQueSeAbreBajoLaUltimaFilaSeVe() {
        QFETCH(QString, parte);
        QFETCH(bool, teclado);
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = muchas(40)});
        QVERIFY(enVentanaActiva(h));
        ListaDelHistorial *lista = h.conversaciones();
        const ModeloDelHistorial *m = lista->modelo();
        const int ultima = m->rowCount() - 1;
        const qint64 id = m->entrada(ultima).conversacion.id;
        QScrollArea *area = h.desplazable();
        QVERIFY(area->widget()->height() > 2 * area->viewport()->height());
        // The keyboard on the last row, then the wheel turned until its line is the last thing shown.
        lista->enfocar(id);
        const QRect linea = lista->visualRect(m->index(ultima));
        const auto enElArea = [&](const QWidget *w, const QRect &r) {
            return QRect(w->mapTo(area->viewport(), r.topLeft()), r.size());
        };
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() +
                                            enElArea(lista->viewport(), linea).bottom() + 1 -
                                            area->viewport()->height());
        QCOMPARE(enElArea(lista->viewport(), linea).bottom() + 1, area->viewport()->height());

        FilaDeConversacion *f = h.fila(id);
        if (teclado) {
            QTest::keyClick(lista, parte == u"menu"_s      ? Qt::Key_Menu
                                   : parte == u"edicion"_s ? Qt::Key_F2
                                                           : Qt::Key_Delete);
        } else {
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                              QPoint(linea.right() - 10, linea.center().y()));
            if (parte != u"menu"_s)
                QTest::mouseClick(f->entradasDelMenu().at(parte == u"edicion"_s ? 1 : 2), Qt::LeftButton);
        }
        QCOMPARE(f->menuAbierto(), parte == u"menu"_s);
        QCOMPARE(f->editando(), parte == u"edicion"_s);
        QCOMPARE(f->confirmando(), parte == u"confirmacion"_s);
        QVERIFY(f->isVisible());
        const QRect abierto = enElArea(lista->viewport(), lista->visualRect(m->index(ultima)));
        QCOMPARE(abierto.bottom(), enElArea(f, f->rect()).bottom());
        QVERIFY2(area->viewport()->rect().contains(abierto),
                 qPrintable(u"%1..%2 in 0..%3"_s.arg(abierto.top())
                                .arg(abierto.bottom())
                                .arg(area->viewport()->height())));
        const BotonRedondo *arriba = h.findChild<BotonRedondo *>();
        QVERIFY(arriba);
        const QRect boton(arriba->mapToGlobal(arriba->circulo().topLeft().toPoint()),
                          arriba->circulo().size().toSize());
        QVERIFY(!boton.intersects(QRect(f->mapToGlobal(QPoint()), f->size())));
    }

    // Esc closes what is open (a row's menu, its title editor without saving, its confirmation,
    // the panel's "Ordenar por" menu) and the keyboard goes back to the control that opened it.
    void escCierraLoAbierto_data() {
        QTest::addColumn<QString>("que");
        QTest::newRow("menú de la fila") << u"menu"_s;
        QTest::newRow("edición") << u"edicion"_s;
        QTest::newRow("confirmación") << u"confirmacion"_s;
        QTest::newRow("ordenar por") << u"orden"_s;
    }
    void escCierraLoAbierto() {
        QFETCH(QString, que);
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        FilaDeConversacion *f = h.fila(1);
        h.conversaciones()->enfocar(1);
        QWidget *abrio = h.conversaciones();
        QWidget *dentro = nullptr;
        if (que == u"orden"_s) {
            abrio = h.botonDeOrden();
            h.botonDeOrden()->pulsar();
            dentro = h.opcionesDelMenu().first();
        } else if (que == u"menu"_s) {
            h.accionar(1, AccionDeConversacion::opciones);
            dentro = f->entradasDelMenu().at(1);
        } else if (que == u"edicion"_s) {
            f->entradasDelMenu().at(1)->pulsar();
            f->editor()->setText(u"Sin guardar"_s);
            dentro = f->editor();
        } else {
            f->entradasDelMenu().at(2)->pulsar();
            dentro = f->eliminar();
        }
        QTRY_VERIFY(dentro->isVisible());
        dentro->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dentro, Qt::Key_Escape);
        QVERIFY(!f->menuAbierto() && !f->editando() && !f->confirmando());
        QVERIFY(h.opcionesDelMenu().isEmpty());
        QCOMPARE(QApplication::focusWidget(), abrio);
        if (abrio == h.conversaciones())
            QCOMPARE(enLaLista(h), 1);
        QVERIFY(api.cambios.isEmpty() && api.borradas.isEmpty());
        QCOMPARE(f->tituloEditado(), u"Zona franca"_s);
    }

    // A list that names a conversation twice (ids missing in the answer) draws it once, and
    // leaves no row without its owner across refreshes.
    void idsRepetidas() {
        ChatDePrueba api;
        QList<ChatConversacion> con = lasDeSiempre();
        con.append(conversacion(2, u"Ética profesional"_s, ChatCuando::hoy, 50));
        con.append(conversacion(0, u"Sin id"_s, ChatCuando::hoy, 60));
        con.append(conversacion(0, u"Otra sin id"_s, ChatCuando::hoy, 70));
        HistorialDelChat h(api, {.conversaciones = con});
        FilaDeConversacion *dos = h.fila(2);
        FilaDeConversacion *cero = h.fila(0);
        for (int vez = 0; vez < 3; ++vez) {
            h.poner({.conversaciones = con});
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(h.lista().count(u"Ética profesional"_s), 1);
            QCOMPARE(h.lista().count(u"Sin id"_s), 1);
            QVERIFY(!h.lista().contains(u"Otra sin id"_s));
            QCOMPARE(h.fila(2), dos);
            QCOMPARE(h.fila(0), cero);
            QCOMPARE(h.findChildren<FilaDeConversacion *>().size(), 2);
        }
    }

    // The keyboard stays on its conversation when a new one comes on top; when its conversation
    // goes, it is on the conversation now in its place.
    void elTecladoSigueASuConversacion() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        h.conversaciones()->enfocar(2);
        QList<ChatConversacion> con = lasDeSiempre();
        con.prepend(conversacion(6, u"Nueva"_s, ChatCuando::hoy, 1));
        h.poner({.conversaciones = con});
        QVERIFY(h.lista().indexOf(u"Nueva"_s) < h.lista().indexOf(u"Zona franca"_s));
        QCOMPARE(enLaLista(h), 2);

        const qsizetype lugar = h.lista().indexOf(u"Ética profesional"_s);
        con.removeIf([](const ChatConversacion &c) { return c.id == 2; });
        h.poner({.conversaciones = con});
        // Its place now holds the "Esta semana" header: the keyboard is on the conversation under it.
        QCOMPARE(h.lista().at(lugar), u"# Esta semana"_s);
        QCOMPARE(enLaLista(h), 3);
        // With the last conversation gone there is no row to stay on.
        h.poner({});
        QCOMPARE(QApplication::focusWidget(), h.nueva());
    }

    // Rows are kept by id: an edit in progress survives a reload that re-sorts the list.
    void unaEdicionSobreviveALaRecarga() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        h.accionar(3, AccionDeConversacion::opciones);
        FilaDeConversacion *f = h.fila(3);
        f->entradasDelMenu().at(1)->pulsar();
        f->editor()->setText(u"A medio escribir"_s);
        QList<ChatConversacion> otra = lasDeSiempre();
        otra[2].titulo = u"Otro título"_s;
        h.elegir(OrdenDelHistorial::titulo);
        h.poner({.conversaciones = otra});
        QCOMPARE(h.fila(3), f);
        QVERIFY(f->editando());
        QCOMPARE(f->tituloEditado(), u"A medio escribir"_s);
    }

    // A panel that goes while its title editor has the keyboard (the page closed, the user signed
    // out) calls nothing of itself on the way out and sends nothing.
    void unPanelQueSeVaConElTituloAbierto() {
        ChatDePrueba api;
        int recargas = 0;
        {
            HistorialDelChat h(api, {.conversaciones = lasDeSiempre(), .alRefrescar = [&] { ++recargas; }});
            QVERIFY(enVentanaActiva(h));
            h.conversaciones()->enfocar(1);
            QTest::keyClick(h.conversaciones(), Qt::Key_F2);
            QTRY_COMPARE(QApplication::focusWidget(), h.fila(1)->editor());
            h.fila(1)->editor()->setText(u"A medio escribir"_s);
        }
        QVERIFY(api.cambios.isEmpty());
        QCOMPARE(recargas, 0);
    }

    // A reload gives the whole list again: whatever changed in it, the panel then shows what a
    // panel given the new list at once shows, keeping the rows by id.
    void unaRecargaMuestraLoNuevo_data() {
        QTest::addColumn<QList<ChatConversacion>>("nuevas");
        QTest::addColumn<std::optional<qint64>>("actual");
        const QList<ChatConversacion> todas = lasDeSiempre();
        QList<ChatConversacion> c = todas;
        QTest::newRow("igual") << c << std::optional<qint64>(1);
        c = todas;
        c[1].titulo = u"Nuevo título"_s;
        QTest::newRow("un título") << c << std::optional<qint64>(1);
        c = todas;
        c[2].enCurso = true;
        c[3].sinLeer = true;
        QTest::newRow("las marcas") << c << std::optional<qint64>(1);
        QTest::newRow("otra abierta") << todas << std::optional<qint64>(2);
        c = todas;
        c[1].actividad = c[0].actividad.addSecs(60);
        QTest::newRow("otro orden") << c << std::optional<qint64>(1);
        c = todas;
        c[2].fijada = true;
        QTest::newRow("otra fijada") << c << std::optional<qint64>(1);
        c = todas;
        c.append(conversacion(6, u"Recién hecha"_s, ChatCuando::hoy, 0));
        QTest::newRow("una nueva") << c << std::optional<qint64>(6);
    }
    void unaRecargaMuestraLoNuevo() {
        QFETCH(QList<ChatConversacion>, nuevas);
        QFETCH(std::optional<qint64>, actual);
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre(), .actual = 1});
        QMap<qint64, FilaDeConversacion *> filas;
        for (const ChatConversacion &c : lasDeSiempre())
            filas.insert(c.id, h.fila(c.id));
        h.poner({.conversaciones = nuevas, .actual = actual});
        HistorialDelChat nuevo(api, {.conversaciones = nuevas, .actual = actual});
        QCOMPARE(h.lista(), nuevo.lista());
        QCOMPARE(h.espaciosDeLosEncabezados(), nuevo.espaciosDeLosEncabezados());
        const ModeloDelHistorial *m = h.conversaciones()->modelo();
        const ModeloDelHistorial *n = nuevo.conversaciones()->modelo();
        for (const ChatConversacion &c : nuevas) {
            QVERIFY(h.contiene(c.id));
            if (filas.contains(c.id))
                QCOMPARE(h.fila(c.id), filas.value(c.id));
            QCOMPARE(h.marca(c.id), nuevo.marca(c.id));
            for (const int rol :
                 {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)})
                QCOMPARE(m->index(m->filaDe(c.id)).data(rol), n->index(n->filaDe(c.id)).data(rol));
        }
    }

    // A list given a new state draws what a list made in that state draws: a mark gone, the title
    // takes its place again.
    void unaFilaCambiadaSeDibujaComoNueva() {
        ChatDePrueba api;
        QList<ChatConversacion> antes = lasDeSiempre();
        antes[0].enCurso = true;
        antes[1].fijada = true;
        QList<ChatConversacion> despues = lasDeSiempre();
        despues[1].titulo = u"Ética profesional del abogado"_s;
        despues[1].fijada = true;
        HistorialDelChat h(api, {.conversaciones = antes, .actual = 1});
        h.resize(260, 700);
        h.show();
        QCoreApplication::processEvents();
        h.poner({.conversaciones = despues, .actual = 1});
        HistorialDelChat nuevo(api, {.conversaciones = despues, .actual = 1});
        nuevo.resize(260, 700);
        nuevo.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (QWidget *foco = QApplication::focusWidget())
            foco->clearFocus();
        QCOMPARE(h.conversaciones()->grab().toImage(), nuevo.conversaciones()->grab().toImage());
    }

    // A reload that changes rows in place paints the list once.
    void unaRecargaSePintaUnaVez_data() {
        QTest::addColumn<int>("cambiadas");
        QTest::newRow("una") << 1;
        QTest::newRow("todas") << 5;
    }
    void unaRecargaSePintaUnaVez() {
        QFETCH(int, cambiadas);
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre(), .actual = 1});
        h.resize(260, 700);
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QList<ChatConversacion> c = lasDeSiempre();
        for (int i = 0; i < cambiadas; ++i)
            c[i].titulo += u" (revisada)"_s;
        QCOMPARE(pruebas::pinturasDe(h.conversaciones()->viewport(),
                                     [&] { h.poner({.conversaciones = c, .actual = 1}); }),
                 1);
    }

private:
    QTemporaryDir _carpeta;
};

QTEST_MAIN(PruebaHistorial)
#include "prueba_historial.moc"
