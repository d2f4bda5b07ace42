#include "historial_del_chat.h"

#include "piezas/accesible.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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

// The row a control of the panel belongs to, if any.
FilaDeConversacion *filaDe(QWidget *w) {
    for (; w; w = w->parentWidget())
        if (auto *f = qobject_cast<FilaDeConversacion *>(w))
            return f;
    return nullptr;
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
        QCOMPARE(h.fila(1)->marca(), u"curso"_s);
        QCOMPARE(h.fila(2)->marca(), u"sinLeer"_s);
        QCOMPARE(h.fila(3)->marca(), QString());
        QCOMPARE(h.fila(1)->opciones()->etiqueta(), u"Opciones de «Zona franca»"_s);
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
        FilaDeConversacion *f = h.fila(1);
        f->opciones()->pulsar();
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
        h.fila(5)->opciones()->pulsar();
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
        FilaDeConversacion *f = h.fila(2);
        f->opciones()->pulsar();
        f->entradasDelMenu().at(2)->pulsar();
        QVERIFY(f->confirmando());
        QCOMPARE(f->pregunta()->texto(), u"¿Eliminar «Ética profesional»?"_s);
        f->cancelar()->pulsar();
        QVERIFY(!f->confirmando());
        QVERIFY(api.borradas.isEmpty());
        f->opciones()->pulsar();
        f->entradasDelMenu().at(2)->pulsar();
        f->eliminar()->pulsar();
        QVERIFY(!f->confirmando());
        QCOMPARE(api.borradas, QList<qint64>{2});
        QCOMPARE(borradas, acepta ? QList<qint64>{2} : QList<qint64>{});
        QCOMPARE(recargas, acepta ? 0 : 1);
    }

    // The menu, the title editor and the confirmation are made when they first show, and Tab still
    // goes through each in the row's order, from the options button on to the next row.
    void lasPartesDeUnaFilaSeRecorrenEnOrden() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };

        FilaDeConversacion *f = h.fila(1);
        f->opciones()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->opciones(), Qt::Key_Return);
        QVERIFY(f->menuAbierto());
        const QList<Pulsable *> entradas = f->entradasDelMenu();
        QCOMPARE(entradas.size(), 3);
        for (Pulsable *p : entradas) {
            tab();
            QCOMPARE(QApplication::focusWidget(), p);
        }
        tab();
        QCOMPARE(QApplication::focusWidget(), h.fila(2)->principal());

        // Renaming from the keyboard: the editor takes the focus.
        entradas[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entradas[1], Qt::Key_Return);
        QVERIFY(f->editando());
        QTRY_COMPARE(QApplication::focusWidget(), f->editor());
        QTest::keyClick(f->editor(), Qt::Key_Return);
        QVERIFY(!f->editando());

        // The confirmation of another row, its menu never opened: after its options, delete and
        // cancel, then the next row.
        FilaDeConversacion *g = h.fila(3);
        g->entradasDelMenu().at(2)->pulsar();
        QVERIFY(g->confirmando());
        g->opciones()->setFocus(Qt::TabFocusReason);
        tab();
        QCOMPARE(QApplication::focusWidget(), g->eliminar());
        tab();
        QCOMPARE(QApplication::focusWidget(), g->cancelar());
        tab();
        QCOMPARE(QApplication::focusWidget(), h.fila(4)->principal());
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
        FilaDeConversacion *f = h.fila(1);
        f->opciones()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f->opciones(), Qt::Key_Return);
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
        QCOMPARE(QApplication::focusWidget(), f->opciones());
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
        QWidget *abrio = f->opciones();
        QWidget *dentro = nullptr;
        if (que == u"orden"_s) {
            abrio = h.botonDeOrden();
            h.botonDeOrden()->pulsar();
            dentro = h.opcionesDelMenu().first();
        } else if (que == u"menu"_s) {
            f->opciones()->pulsar();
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
        for (int vez = 0; vez < 3; ++vez) {
            h.poner({.conversaciones = con});
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(h.findChildren<FilaDeConversacion *>().size(), 6);
        }
    }

    // Tab and the screen reader follow the rows as drawn, also after a new conversation comes on
    // top; the row that held the keyboard and went hands it to the row now in its place.
    void elTabuladorSigueLaLista() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        QVERIFY(enVentanaActiva(h));
        const auto filasEnOrden = [&] {
            QStringList r;
            for (QWidget *w : accesible::controlesEnOrden(&h))
                if (FilaDeConversacion *f = filaDe(w); f && w == f->principal())
                    r.append(f->conversacion().titulo);
            return r;
        };
        const auto dibujadas = [&] {
            QStringList r = h.lista();
            r.removeIf([](const QString &t) { return t.startsWith(u"# "_s); });
            return r;
        };
        QList<ChatConversacion> con = lasDeSiempre();
        con.prepend(conversacion(6, u"Nueva"_s, ChatCuando::hoy, 1));
        h.poner({.conversaciones = con});
        QVERIFY(dibujadas().indexOf(u"Nueva"_s) < dibujadas().indexOf(u"Zona franca"_s));
        QTRY_COMPARE(filasEnOrden(), dibujadas());

        h.fila(2)->opciones()->setFocus(Qt::TabFocusReason);
        const int lugar = int(dibujadas().indexOf(u"Ética profesional"_s));
        con.removeIf([](const ChatConversacion &c) { return c.id == 2; });
        h.poner({.conversaciones = con});
        QTRY_COMPARE(filasEnOrden(), dibujadas());
        const FilaDeConversacion *enfocada = filaDe(QApplication::focusWidget());
        QVERIFY(enfocada);
        QCOMPARE(enfocada->conversacion().titulo, dibujadas().at(lugar));
    }

    // Rows are kept by id: an edit in progress survives a reload that re-sorts the list.
    void unaEdicionSobreviveALaRecarga() {
        ChatDePrueba api;
        HistorialDelChat h(api, {.conversaciones = lasDeSiempre()});
        FilaDeConversacion *f = h.fila(3);
        f->opciones()->pulsar();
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
        for (const ChatConversacion &c : nuevas) {
            FilaDeConversacion *f = h.fila(c.id);
            QVERIFY(f);
            if (filas.contains(c.id))
                QCOMPARE(f, filas.value(c.id));
            QCOMPARE(f->marca(), nuevo.fila(c.id)->marca());
            QCOMPARE(f->principal()->etiqueta(), c.titulo);
            QCOMPARE(f->opciones()->etiqueta(), nuevo.fila(c.id)->opciones()->etiqueta());
        }
        // The rows stand in the list's order.
        h.resize(260, 900);
        h.show();
        QCoreApplication::processEvents();
        QList<int> ys;
        for (const QString &t : h.lista())
            for (const ChatConversacion &c : nuevas)
                if (c.titulo == t)
                    ys.append(h.fila(c.id)->mapTo(&h, QPoint()).y());
        QVERIFY(std::is_sorted(ys.cbegin(), ys.cend()));
        QCOMPARE(std::adjacent_find(ys.cbegin(), ys.cend()), ys.cend());
    }

    // A row given a new state draws what a row made in that state draws: its mark gone, the title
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
        h.poner({.conversaciones = despues, .actual = 1});
        h.show();
        HistorialDelChat nuevo(api, {.conversaciones = despues, .actual = 1});
        nuevo.resize(260, 700);
        nuevo.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (QWidget *foco = QApplication::focusWidget())
            foco->clearFocus();
        for (const qint64 id : {1, 2})
            QCOMPARE(h.fila(id)->grab().toImage(), nuevo.fila(id)->grab().toImage());
    }

private:
    QTemporaryDir _carpeta;
};

QTEST_MAIN(PruebaHistorial)
#include "prueba_historial.moc"
