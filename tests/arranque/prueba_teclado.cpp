// The whole program without a mouse, against the fake service: every stop that Tab reaches is a
// visible control that says what it does, in reading order; sign-in, the company choice, the home
// page, every destination, the account's forms and sheets, and the way back in every stack.
#include "entorno.h"
#include "piezas/para_pruebas.h"

#include "acceso.h"
#include "articulo_page.h"
#include "avisos_page.h"
#include "bienvenida.h"
#include "boton_de_dictar.h"
#include "chat_page.h"
#include "chat_respuesta.h"
#include "codigo_por_correo.h"
#include "compendio.h"
#include "ficha_page.h"
#include "graficos.h"
#include "historial_del_chat.h"
#include "indice_de_articulos.h"
#include "jurimetria_page.h"
#include "norma_page.h"
#include "perfil.h"
#include "piezas/busqueda.h"
#include "piezas/campo.h"
#include "piezas/capa_de_hoja.h"
#include "piezas/fila_de_causa.h"
#include "piezas/fila_de_filtros.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/navegacion.h"
#include "piezas/permiso_de_ia.h"
#include "piezas/pila.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas_del_radar.h"
#include "principal.h"
#include "programa_en_marcha.h"
#include "radar_page.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "servicio.h"
#include "sesion/sesion.h"
#include "tarjetas_del_radar.h"
#include "utilities/request_timeout.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using tavia::Destino;

Q_DECLARE_METATYPE(tavia::Destino)

namespace {

const QString kAna = u"ana.torres@torresasociados.ec"_s;

QWidget *foco() {
    return QApplication::focusWidget();
}

// A key pressed where the focus is, as the keyboard sends it.
void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // Between two keys the program has run its loop: what the last one changed is laid out.
    QCoreApplication::processEvents();
    QWidget *w = foco() ? foco() : QApplication::activeWindow();
    QTest::keyClick(w, Qt::Key(k), m);
}

// What a screen reader says the control is.
QString nombreAccesible(QWidget *w) {
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name).trimmed() : QString();
}

// One Tab stop as a person meets it: a visible control, never a scroll area, that says what it
// does. Returns the failure, empty when it is fine.
QString revisarParada(QWidget *w) {
    if (!w)
        return u"la tecla Tab no dejó el foco en ningún control"_s;
    const QString quien = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    if (!w->isVisible())
        return u"parada invisible: "_s + quien;
    // The one scroll area that is a stop on purpose: a table wider than the answer, whose arrows
    // scroll it sideways.
    if (qobject_cast<QScrollArea *>(w) && w->objectName() != u"franjaDeLaTabla")
        return u"parada en un área de desplazamiento: "_s + quien;
    if (nombreAccesible(w).isEmpty())
        return u"parada sin nombre accesible: "_s + quien;
    return {};
}

// Tabs (or Shift+Tabs) until `llegar` holds for the focus, checking every stop on the way; at most
// `tope` stops.
template <typename F> bool tabularHasta(F llegar, int tope = 60, bool atras = false) {
    for (int i = 0; i < tope; ++i) {
        tecla(atras ? Qt::Key_Backtab : Qt::Key_Tab, atras ? Qt::ShiftModifier : Qt::NoModifier);
        const QString fallo = revisarParada(foco());
        if (!fallo.isEmpty()) {
            qWarning("%s", qPrintable(fallo));
            return false;
        }
        if (llegar(foco()))
            return true;
    }
    return false;
}

bool llamado(QWidget *w, const QString &nombre) {
    return w && w->objectName() == nombre;
}
bool dice(QWidget *w, const QString &nombre) {
    return w && nombreAccesible(w) == nombre;
}

// The stops of one round of Tab from where the focus is, each checked, in the order met. A list
// whose rows have buttons of their own keeps the keyboard while Tab goes through them: it counts
// once.
QList<QWidget *> vuelta(int tope = 80) {
    QList<QWidget *> paradas;
    for (int i = 0; i < tope; ++i) {
        tecla(Qt::Key_Tab);
        const QString fallo = revisarParada(foco());
        if (!fallo.isEmpty()) {
            qWarning("%s", qPrintable(fallo));
            return {};
        }
        if (!paradas.isEmpty() && paradas.last() == foco() && qobject_cast<tavia::FilasDeLista *>(foco()))
            continue;
        if (paradas.contains(foco()))
            break;
        paradas.append(foco());
    }
    return paradas;
}

// A round of stops turned to start from the one after `ultima`'s place: the bar's entry, or else
// whatever comes first on the page (the round may have started anywhere).
QList<QWidget *> desdeArriba(QList<QWidget *> paradas) {
    qsizetype corte = -1;
    for (qsizetype i = 0; i < paradas.size() && corte < 0; ++i)
        if (qobject_cast<tavia::EntradaDeLaBarra *>(paradas.at(i)))
            corte = i + 1;
    if (corte < 0) {
        corte = 0;
        for (qsizetype i = 1; i < paradas.size(); ++i) {
            const QPoint a = paradas.at(i)->mapTo(paradas.at(i)->window(), QPoint());
            const QPoint b = paradas.at(corte)->mapTo(paradas.at(corte)->window(), QPoint());
            if (a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()))
                corte = i;
        }
    }
    return paradas.mid(corte) + paradas.mid(0, corte);
}

// Reading order: no stop lies wholly above the one before it (stops on one line may start at
// different heights).
QString fueraDeOrden(QList<QWidget *> paradas) {
    // A button floating over a scrolling page (to its end, to its top) is read after the page.
    paradas.removeIf([](QWidget *w) {
        if (qobject_cast<tavia::PilaSinTope *>(w->parentWidget()))
            return false;
        QLayout *capa = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
        return !capa || capa->indexOf(w) < 0;
    });
    for (qsizetype i = 1; i < paradas.size(); ++i) {
        const int antes = paradas[i - 1]->mapTo(paradas[i - 1]->window(), QPoint()).y();
        const int ahora = paradas[i]->mapTo(paradas[i]->window(), QPoint()).y();
        // Wholly above the one before it: read earlier, yet reached later.
        if (ahora + paradas[i]->height() <= antes)
            return nombreAccesible(paradas[i]) + u" va después de "_s + nombreAccesible(paradas[i - 1]);
    }
    return {};
}

// The stops in the order a screen reader walks the window's tree.
QList<QWidget *> ordenAccesible(QWidget *ventana, const QList<QWidget *> &paradas) {
    QList<QWidget *> r;
    std::function<void(QAccessibleInterface *)> bajar = [&](QAccessibleInterface *i) {
        if (!i)
            return;
        if (auto *w = qobject_cast<QWidget *>(i->object()); w && paradas.contains(w) && !r.contains(w))
            r.append(w);
        for (int k = 0; k < i->childCount(); ++k)
            bajar(i->child(k));
    };
    bajar(QAccessible::queryAccessibleInterface(ventana));
    return r;
}

// The program at a window size (a phone's unless told), signed in as Ana or at the welcome page.
struct Programa : pruebas::ProgramaEnMarcha {
    explicit Programa(bool conDatos, QSize tamano = QSize(390, 844)) : ProgramaEnMarcha(conDatos, tamano) {}
    tavia::PerfilPage *cuenta() const {
        return qobject_cast<tavia::PerfilPage *>(pila(Destino::perfil)->raiz());
    }
};

// Whether `w` lies wholly inside the visible part of the scroll area it is in.
bool aLaVista(QWidget *w) {
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(a))
            return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint()), w->size()));
    return w->isVisible();
}

// The open decision sheet of a window, none when there is none.
tavia::CapaDeHoja *hojaAbierta(QWidget *ventana) {
    for (auto *h : ventana->findChildren<tavia::CapaDeHoja *>())
        if (h->isVisible() && !h->cerrada())
            return h;
    return nullptr;
}

} // namespace

class PruebaTeclado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entrar_data();
    void entrar();
    void entrarEscribiendoDondeEstaElFoco_data();
    void entrarEscribiendoDondeEstaElFoco();
    void crearCuentaYVolver();
    void recorrerElPrograma_data();
    void recorrerElPrograma();
    void formulariosDeLaCuenta_data();
    void formulariosDeLaCuenta();
    void hojasDeLaCuenta_data();
    void hojasDeLaCuenta();
    void volverEnCadaPila_data();
    void volverEnCadaPila();
    void recorrerElCompendio();
    void recorrerLaFicha();
    void recorrerLaJurimetria();
    void recorrerUnaNorma();
    void preguntarEnElChat_data();
    void preguntarEnElChat();
    void recorrerElRadar();
    void avisosSinRaton();
    void jurimetriaConLaFranjaFija();
    void unaNormaEnElTelefono();
};

void PruebaTeclado::init() {
    tavia::paraPruebas::reiniciarEnlacePendiente();
    tavia::paraPruebas::reiniciarPermisoDeIa();
}

// From the welcome page to the main page: "Inicia sesión", the two fields, Enter, and the company
// when the user has several; Esc on the sign-in page goes back to the welcome page.
void PruebaTeclado::entrar_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("eligeEmpresa");
    QTest::newRow("una empresa") << kAna << u"Clave.2024"_s << false;
    QTest::newRow("dos empresas") << u"luis.mera@meraycia.ec"_s << u"Mera#2024"_s << true;
}

void PruebaTeclado::entrar() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(bool, eligeEmpresa);
    Programa p(false);
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));

    // The first stop of the page is a visible control.
    tecla(Qt::Key_Tab);
    QCOMPARE(revisarParada(foco()), QString());
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Inicia sesión"_s); }));
    QVERIFY(static_cast<tavia::Pulsable *>(foco())->conAnillo());
    tecla(Qt::Key_Space);
    QVERIFY(qobject_cast<tavia::AccesoPage *>(p.raiz->paginaActual()));
    // Esc goes back, and the way in is there again.
    tecla(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Inicia sesión"_s); }));
    tecla(Qt::Key_Return);
    auto *acceso = qobject_cast<tavia::AccesoPage *>(p.raiz->paginaActual());
    QVERIFY(acceso);

    const QList<QWidget *> paradas = desdeArriba(vuelta());
    QVERIFY(!paradas.isEmpty());
    QCOMPARE(fueraDeOrden(paradas), QString());
    QCOMPARE(ordenAccesible(p.raiz.get(), paradas), paradas);
    auto *campoUsuario = acceso->findChild<tavia::Campo *>(u"usuario"_s);
    auto *campoClave = acceso->findChild<tavia::Campo *>(u"clave"_s);
    QVERIFY(paradas.contains(campoUsuario->controlador()));
    QVERIFY(paradas.contains(campoClave->controlador()));
    QVERIFY(tabularHasta([&](QWidget *w) { return w == campoUsuario->controlador(); }));
    QTest::keyClicks(foco(), usuario);
    tecla(Qt::Key_Return); // on to the password
    QCOMPARE(foco(), campoClave->controlador());
    QTest::keyClicks(foco(), clave);
    tecla(Qt::Key_Return);

    if (eligeEmpresa) {
        QTRY_VERIFY(acceso->findChild<QWidget *>(u"eleccion"_s));
        const auto empresas = acceso->findChildren<tavia::Pulsable *>(u"empresa"_s);
        QCOMPARE(empresas.size(), 2);
        QVERIFY(tabularHasta([&](QWidget *w) { return w == empresas.at(1); }));
        QVERIFY(empresas.at(1)->conAnillo());
        tecla(Qt::Key_Space);
    }
    QTRY_VERIFY(p.principal());
    QVERIFY(svc::Session::current().authToken);
    // Signed in, typing goes straight into the home page's question.
    QTRY_VERIFY(llamado(foco(), u"consulta"_s));
}

// From the welcome page to the main page with keys alone, each one sent where the focus is: the
// way in, the two fields, the company chosen from the first one and the code typed at once, with
// no Tab to find a field or choice.
void PruebaTeclado::entrarEscribiendoDondeEstaElFoco_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<int>("empresa");    // how many Tabs from the first company to the chosen one; -1 none
    QTest::addColumn<QString>("codigo"); // the code of an address not yet verified, typed at once
    QTest::addColumn<qint64>("organizacion");
    QTest::newRow("una empresa") << kAna << u"Clave.2024"_s << -1 << QString() << qint64(310);
    QTest::newRow("dos empresas") << u"luis.mera@meraycia.ec"_s << u"Mera#2024"_s << 1 << QString()
                                  << qint64(411);
    QTest::newRow("correo sin verificar")
        << u"pedro.salazar@gmail.com"_s << u"Salazar.2024"_s << -1 << u"482915"_s << qint64(512);
}

void PruebaTeclado::entrarEscribiendoDondeEstaElFoco() {
    QFETCH(QString, usuario);
    QFETCH(QString, clave);
    QFETCH(int, empresa);
    QFETCH(QString, codigo);
    QFETCH(qint64, organizacion);
    Programa p(false);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()), pruebas::kEspera);
    auto escribir = [](const QString &texto) {
        QCoreApplication::processEvents();
        QTest::keyClicks(foco() ? foco() : QApplication::activeWindow(), texto);
    };

    // The welcome page offers the sign-up first, then the way in.
    QVERIFY(dice(foco(), u"Crear cuenta gratis"_s));
    tecla(Qt::Key_Tab);
    QVERIFY(dice(foco(), u"Inicia sesión"_s));
    tecla(Qt::Key_Return);
    auto *acceso = qobject_cast<tavia::AccesoPage *>(p.raiz->paginaActual());
    QVERIFY(acceso);
    QCOMPARE(foco(), acceso->findChild<tavia::Campo *>(u"usuario"_s)->controlador());

    escribir(usuario);
    tecla(Qt::Key_Return);
    escribir(clave);
    tecla(Qt::Key_Return);
    if (empresa >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(acceso->findChild<QWidget *>(u"eleccion"_s) && !acceso->ocupado(),
                                 pruebas::kEspera);
        QCOMPARE(foco(), acceso->findChild<QWidget *>(u"empresa"_s));
        for (int i = 0; i < empresa; ++i)
            tecla(Qt::Key_Tab);
        tecla(Qt::Key_Return);
    }
    if (!codigo.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(acceso->findChild<tavia::VerificarCorreo *>() && !acceso->ocupado(),
                                 pruebas::kEspera);
        QVERIFY(llamado(foco(), u"entradaDelCodigo"_s));
        escribir(codigo);
        tecla(Qt::Key_Return);
    }
    QTRY_VERIFY_WITH_TIMEOUT(p.principal(), pruebas::kEspera);
    QCOMPARE(svc::Session::current().organization.id, organizacion);
    QTRY_VERIFY(llamado(foco(), u"consulta"_s));
}

// "Crear cuenta gratis" opens the sign-up with the keyboard in its first field, and Esc gives it
// back to the welcome page's control that opened it.
void PruebaTeclado::crearCuentaYVolver() {
    Programa p(false);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()), pruebas::kEspera);
    QWidget *crear = foco();
    QVERIFY(dice(crear, u"Crear cuenta gratis"_s));
    tecla(Qt::Key_Return);
    auto *acceso = qobject_cast<tavia::AccesoPage *>(p.raiz->paginaActual());
    QVERIFY(acceso);
    QCOMPARE(foco(), acceso->findChild<tavia::Campo *>(u"nombre"_s)->controlador());
    tecla(Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));
    QCOMPARE(foco(), crear);
}

// Signed in, at each size: the home page's stops, a question asked with Enter, every destination
// by the bar's arrows, and the account page from the avatar, each page's stops checked.
void PruebaTeclado::recorrerElPrograma_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("telefono") << QSize(390, 844);
    QTest::newRow("escritorio") << QSize(1280, 832);
}

void PruebaTeclado::recorrerElPrograma() {
    QFETCH(QSize, tamano);
    Programa p(true, tamano);
    QTRY_VERIFY(p.principal());
    tavia::PrincipalPage *principal = p.principal();

    tecla(Qt::Key_Tab);
    QCOMPARE(revisarParada(foco()), QString());
    QList<QWidget *> paradas = desdeArriba(vuelta());
    QVERIFY(!paradas.isEmpty());
    // The page's controls in reading order, then the bar as the last stop.
    QVERIFY(qobject_cast<tavia::EntradaDeLaBarra *>(paradas.last()));
    paradas.removeLast();
    QCOMPARE(fueraDeOrden(paradas), QString());
    QCOMPARE(ordenAccesible(p.raiz.get(), paradas), paradas);
    QVERIFY(paradas.size() >= 10); // avatar, question, its button and seven cards

    // A question goes with Enter, to the chat.
    QVERIFY(tabularHasta([](QWidget *w) { return llamado(w, u"consulta"_s); }));
    QTest::keyClicks(foco(), u"Plazo de caducidad"_s);
    tecla(Qt::Key_Return);
    QCOMPARE(principal->puesto(), Destino::chat);
    QCOMPARE(principal->pregunta().valor(), std::optional<QString>(u"Plazo de caducidad"_s));

    // Every destination of the bar with the arrows and Enter.
    QVERIFY(tabularHasta([](QWidget *w) { return qobject_cast<tavia::EntradaDeLaBarra *>(w); }));
    for (Destino d : {Destino::compendio, Destino::normativa, Destino::radar, Destino::jurimetria,
                      Destino::inicio, Destino::chat}) {
        for (int i = 0; i < 6 && static_cast<tavia::EntradaDeLaBarra *>(foco())->destino() != d; ++i)
            tecla(Qt::Key_Right);
        auto *entrada = qobject_cast<tavia::EntradaDeLaBarra *>(foco());
        QVERIFY(entrada && entrada->destino() == d);
        QVERIFY(entrada->conAnillo());
        tecla(Qt::Key_Return);
        QCOMPARE(principal->puesto(), d);
        QVERIFY(entrada->hasFocus()); // the bar keeps the focus while the pages change
    }

    // The account page from the home page's avatar.
    for (int i = 0; i < 6 && static_cast<tavia::EntradaDeLaBarra *>(foco())->destino() != Destino::inicio;
         ++i)
        tecla(Qt::Key_Left);
    tecla(Qt::Key_Return);
    QCOMPARE(principal->puesto(), Destino::inicio);
    QVERIFY(tabularHasta([](QWidget *w) { return llamado(w, u"avatar"_s); }));
    tecla(Qt::Key_Space);
    QCOMPARE(principal->puesto(), Destino::perfil);
    tecla(Qt::Key_Tab);
    QCOMPARE(revisarParada(foco()), QString());
    QList<QWidget *> enLaCuenta = desdeArriba(vuelta());
    QVERIFY(!enLaCuenta.isEmpty());
    QVERIFY(qobject_cast<tavia::EntradaDeLaBarra *>(enLaCuenta.last()));
    enLaCuenta.removeLast();
    QCOMPARE(fueraDeOrden(enLaCuenta), QString());
    QCOMPARE(ordenAccesible(p.raiz.get(), enLaCuenta), enLaCuenta);
    QStringList filas;
    for (QWidget *w : std::as_const(enLaCuenta))
        filas.append(nombreAccesible(w));
    QCOMPARE(filas, (QStringList{u"Editar perfil"_s, u"Cambiar contraseña"_s, u"Notificaciones"_s,
                                 u"Permiso para la IA"_s, u"Términos"_s, u"Política de Privacidad"_s,
                                 u"Cerrar sesión"_s, u"Eliminar mi cuenta"_s}));
}

// Each form of the account page opened with Enter on its row, filled and sent from the keyboard.
void PruebaTeclado::formulariosDeLaCuenta_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QStringList>("valores"); // typed into the fields that take input, in order
    QTest::addColumn<bool>("falla");          // the service fails the sending
    QTest::addColumn<QString>("resultado");   // the confirmation's name, or "aviso", or "fuera"
    QTest::newRow("perfil") << u"Editar perfil"_s << QStringList{u"Ana Maria"_s} << false
                            << u"confirmacionDePerfil"_s;
    QTest::newRow("perfil que no se guarda")
        << u"Editar perfil"_s << QStringList{u"Ana Maria"_s} << true << u"aviso"_s;
    QTest::newRow("clave") << u"Cambiar contraseña"_s
                           << QStringList{u"Clave.2024"_s, u"Nueva.2025"_s, u"Nueva.2025"_s} << false
                           << u"confirmacionDeClave"_s;
    QTest::newRow("clave equivocada")
        << u"Cambiar contraseña"_s << QStringList{u"Otra.2024"_s, u"Nueva.2025"_s, u"Nueva.2025"_s} << false
        << u"aviso"_s;
    QTest::newRow("baja") << u"Eliminar mi cuenta"_s << QStringList{kAna} << false << u"fuera"_s;
}

void PruebaTeclado::formulariosDeLaCuenta() {
    QFETCH(QString, fila);
    QFETCH(QStringList, valores);
    QFETCH(bool, falla);
    QFETCH(QString, resultado);
    Programa p(true);
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::perfil);
    tavia::PerfilPage *cuenta = p.cuenta();
    QVERIFY(cuenta);

    QVERIFY(tabularHasta([&](QWidget *w) { return dice(w, fila); }));
    QWidget *laFila = foco();
    tecla(Qt::Key_Return);
    tavia::PerfilPage::Formulario *form = nullptr;
    for (auto *f : cuenta->findChildren<tavia::PerfilPage::Formulario *>())
        if (f->isVisible())
            form = f;
    QVERIFY(form);
    if (fila == u"Editar perfil"_s) {
        QTRY_VERIFY(form->listo());
        // A value put in a field shows its start.
        for (tavia::Campo *c : form->campos())
            QCOMPARE(c->controlador()->cursorPosition(), 0);
    }
    if (falla)
        p.e.servicio().fallar(u"/api/cliente/InformacionFiscal"_s, {prueba::Falla::error500, 0});
    QList<tavia::Campo *> campos = form->campos();
    campos.removeIf([](tavia::Campo *c) { return !c->activo(); }); // a fixed value is no stop
    // The form takes the keyboard on its first field; its controls come right after its row, for
    // Tab and for a screen reader alike.
    QTRY_COMPARE(foco(), campos.at(0)->controlador());
    QList<QWidget *> paradas = vuelta();
    QVERIFY(!paradas.isEmpty());
    paradas.prepend(paradas.takeLast());
    QCOMPARE(paradas.first(), campos.at(0)->controlador());
    qsizetype barra = 0;
    while (barra < paradas.size() && !qobject_cast<tavia::EntradaDeLaBarra *>(paradas.at(barra)))
        ++barra;
    QVERIFY(paradas.contains(laFila));
    QCOMPARE(fueraDeOrden(paradas.mid(0, barra)), QString());
    paradas.removeAt(barra);
    paradas = paradas.mid(barra) + paradas.mid(0, barra); // from the top of the page
    QCOMPARE(ordenAccesible(p.raiz.get(), paradas), paradas);
    // Back on the first field, then Tab from field to field (the eye of a password is a stop too).
    tecla(Qt::Key_Backtab);
    QCOMPARE(foco(), campos.at(0)->controlador());
    for (qsizetype i = 0; i < valores.size(); ++i) {
        QCOMPARE(foco(), campos.at(i)->controlador());
        if (!valores.at(i).isNull()) {
            QTest::keyClick(foco(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(foco(), valores.at(i));
        }
        if (i + 1 < valores.size())
            QVERIFY(tabularHasta([&](QWidget *w) { return w == campos.at(i + 1)->controlador(); }, 3));
    }
    // On to the main button, then Enter.
    auto *principal = form->findChild<tavia::Pulsable *>(u"principal"_s);
    QVERIFY(tabularHasta([&](QWidget *w) { return w == principal; }, 12));
    QTRY_VERIFY(principal->tieneAccion());
    tecla(Qt::Key_Return);

    if (resultado == u"fuera"_s) {
        QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));
    } else if (resultado == u"aviso"_s) {
        QTRY_VERIFY(form->error());
        // The form's top went out of view while the fields were filled: its error is brought back.
        QWidget *aviso = nullptr;
        QTRY_VERIFY((aviso = form->findChild<QWidget *>(u"aviso"_s)) && aviso->isVisible());
        QTRY_VERIFY(aLaVista(aviso));
    } else {
        QTRY_VERIFY(cuenta->findChild<QWidget *>(resultado));
    }
}

// The account page's sheets, answered from the keyboard: the focus goes round inside the sheet,
// every button is a stop, and Esc dismisses.
void PruebaTeclado::hojasDeLaCuenta_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QString>("respuesta"); // the button's name, or "Esc"
    QTest::addColumn<QStringList>("botones");
    QTest::addColumn<bool>("fuera"); // signed out after it
    const QStringList salir{u"Seguir dentro"_s, u"Cerrar sesión"_s};
    // The fake service's user gave the consent already.
    const QStringList permiso{u"Política de privacidad"_s, u"Mantener"_s, u"Retirar permiso"_s};
    QTest::newRow("salida: seguir") << u"Cerrar sesión"_s << u"Seguir dentro"_s << salir << false;
    QTest::newRow("salida: salir") << u"Cerrar sesión"_s << u"Cerrar sesión"_s << salir << true;
    QTest::newRow("salida: Esc") << u"Cerrar sesión"_s << u"Esc"_s << salir << false;
    QTest::newRow("permiso: retirar") << u"Permiso para la IA"_s << u"Retirar permiso"_s << permiso << false;
    QTest::newRow("permiso: mantener") << u"Permiso para la IA"_s << u"Mantener"_s << permiso << false;
    QTest::newRow("permiso: Esc") << u"Permiso para la IA"_s << u"Esc"_s << permiso << false;
}

void PruebaTeclado::hojasDeLaCuenta() {
    QFETCH(QString, fila);
    QFETCH(QString, respuesta);
    QFETCH(QStringList, botones);
    QFETCH(bool, fuera);
    Programa p(true);
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::perfil);
    QVERIFY(tabularHasta([&](QWidget *w) { return dice(w, fila); }));
    QWidget *laFila = foco();
    tecla(Qt::Key_Return);
    QPointer<tavia::CapaDeHoja> hoja;
    QTRY_VERIFY((hoja = hojaAbierta(p.raiz.get())));

    // The keyboard is on its first choice; Tab goes round the sheet's own controls, in reading
    // order, and comes back to it.
    QTRY_VERIFY(dice(foco(), botones.first()));
    QList<QWidget *> paradas = vuelta();
    QVERIFY(!paradas.isEmpty());
    paradas.prepend(paradas.takeLast());
    QStringList nombres;
    for (QWidget *w : paradas) {
        QVERIFY2(hoja->isAncestorOf(w), qPrintable(nombreAccesible(w)));
        nombres.append(nombreAccesible(w));
    }
    QCOMPARE(nombres, botones);
    QCOMPARE(fueraDeOrden(paradas), QString());

    if (respuesta == u"Esc"_s) {
        tecla(Qt::Key_Escape);
    } else {
        QVERIFY(tabularHasta([&](QWidget *w) { return dice(w, respuesta); }, 4));
        tecla(Qt::Key_Space);
    }
    QTRY_VERIFY(hoja.isNull() || hoja->cerrada());
    if (fuera) {
        QTRY_VERIFY(qobject_cast<tavia::BienvenidaPage *>(p.raiz->paginaActual()));
    } else {
        QTRY_VERIFY(!hojaAbierta(p.raiz.get()));
        QVERIFY(p.principal());
        QCOMPARE(p.principal()->puesto(), Destino::perfil);
        QTRY_COMPARE(foco(), laFila); // the focus is back on the row that opened it
    }
}

// Esc and Alt+Left close the page pushed in each destination's stack, whatever has the focus, and
// the focus goes back where it was on the page under it.
void PruebaTeclado::volverEnCadaPila_data() {
    QTest::addColumn<Destino>("destino");
    QTest::addColumn<int>("atajo");
    QTest::addColumn<int>("modificadores");
    for (Destino d : tavia::kDestinos) {
        QTest::addRow("%s: Esc", qPrintable(tavia::texto(d)))
            << d << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::addRow("%s: Alt+Izquierda", qPrintable(tavia::texto(d)))
            << d << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
}

void PruebaTeclado::volverEnCadaPila() {
    QFETCH(Destino, destino);
    QFETCH(int, atajo);
    QFETCH(int, modificadores);
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(destino);
    tavia::Navegador *pila = p.pila(destino);
    QVERIFY(pila);
    // The focus on the page's first control, or on the bar when the page has none.
    QVERIFY(tabularHasta(
        [&](QWidget *w) { return pila->isAncestorOf(w) || qobject_cast<tavia::EntradaDeLaBarra *>(w); }));
    QWidget *previo = foco();
    if (destino == Destino::perfil) {
        // The account page pushes its own: the alert settings, from its row.
        QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Notificaciones"_s); }));
        previo = foco();
        tecla(Qt::Key_Return);
        QCOMPARE(pila->paginas(), 2);
        QVERIFY(!previo->isVisible());
    } else {
        tavia::rutas::abrir(pila->raiz(), tavia::rutas::Avisos{}, {.desde = u"Atrás"_s});
        QCOMPARE(pila->paginas(), 2);
    }
    // The pushed page took the keyboard, on its first control: its back link.
    QWidget *antes = foco();
    QVERIFY(antes && pila->actual()->isAncestorOf(antes));
    QVERIFY2(nombreAccesible(antes).startsWith(u"Volver a "_s), qPrintable(nombreAccesible(antes)));
    tecla(atajo, Qt::KeyboardModifiers(modificadores));
    QCOMPARE(pila->paginas(), 1);
    QCOMPARE(p.principal()->puesto(), destino);
    QTRY_COMPARE(foco(), previo);
    // Nothing more to close: the key does nothing else.
    tecla(atajo, Qt::KeyboardModifiers(modificadores));
    QCOMPARE(pila->paginas(), 1);
    QVERIFY(p.principal());
}

// The case-law search without a mouse: a filter chip opens its sheet and Esc closes it, the list
// opens a case with Enter, and the next page comes with Space.
void PruebaTeclado::recorrerElCompendio() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::compendio);
    tavia::Navegador *pila = p.pila(Destino::compendio);
    auto *pagina = qobject_cast<tavia::CompendioPage *>(pila->raiz());
    QVERIFY(pagina);
    const auto *c = pagina->controlador();
    QTRY_VERIFY(!c->ocupada() && c->lista().resultado && c->favoritas());

    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Año"_s); }));
    QWidget *chip = foco();
    tecla(Qt::Key_Return);
    QPointer<tavia::CapaDeHoja> hoja;
    QTRY_VERIFY((hoja = hojaAbierta(p.raiz.get())));
    tecla(Qt::Key_Escape);
    QTRY_VERIFY(hoja.isNull() || hoja->cerrada());
    QTRY_COMPARE(foco(), chip);

    QVERIFY(tabularHasta([](QWidget *w) { return qobject_cast<tavia::ListaDeCausas *>(w) != nullptr; }));
    tecla(Qt::Key_Return);
    QCOMPARE(pila->paginas(), 2);
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 1);

    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Cargar 30 causas más"_s); }));
    tecla(Qt::Key_Space);
    QTRY_VERIFY(!c->ocupada() && c->lista().resultado->filas.size() > 30);
    // Nothing left waiting on the fake when it goes.
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// The ruling card without a mouse: a ruling opened with Enter, the next case reached with Tab and
// Enter in place of this one, with the keyboard still on the step: Enter steps on, and on the
// last case, where there is no next one, the keyboard is on the step back; Esc goes back to the
// list at once.
void PruebaTeclado::recorrerLaFicha() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::compendio);
    tavia::Navegador *pila = p.pila(Destino::compendio);
    const QStringList ids{u"17281201500777"_s, u"09501201400088"_s, u"17811202200045"_s};
    (void)tavia::rutas::abrir(pila->raiz(), tavia::rutas::Ficha{ids.at(0), ids, true},
                              {.desde = u"Compendio"_s});
    auto *ficha = qobject_cast<tavia::ficha::FichaPage *>(pila->actual());
    QVERIFY(ficha);
    QTRY_VERIFY(ficha->causa() && ficha->quieta());
    QVERIFY(!ficha->abierta(0));
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Abrir esta sentencia"_s); }));
    tecla(Qt::Key_Return);
    QTRY_VERIFY(ficha->abierta(0));
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Causa siguiente"_s); }, 400));
    const auto actual = [pila] { return qobject_cast<tavia::ficha::FichaPage *>(pila->actual()); };
    tecla(Qt::Key_Space);
    QTRY_VERIFY(actual() && actual()->idCausa() == ids.at(1));
    QCOMPARE(foco(), actual()->cabecera()->siguiente());
    QVERIFY(actual()->cabecera()->siguiente()->conAnillo());
    tecla(Qt::Key_Return);
    QTRY_VERIFY(actual() && actual()->idCausa() == ids.at(2));
    QCOMPARE(foco(), actual()->cabecera()->anterior());
    QCOMPARE(pila->paginas(), 2);
    QTRY_VERIFY(actual()->quieta());
    tecla(Qt::Key_Tab);
    QVERIFY(actual()->isAncestorOf(foco()));
    QVERIFY(!nombreAccesible(foco()).startsWith(u"Volver a "_s));
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 1);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// The statistics page without a mouse: a figure opened with Enter and left with Esc, a cell of a
// heat table reached with Tab, moved to with the arrows and opened with Enter.
void PruebaTeclado::recorrerLaJurimetria() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::jurimetria);
    tavia::Navegador *pila = p.pila(Destino::jurimetria);
    auto *pagina = qobject_cast<tavia::JurimetriaPage *>(pila->raiz());
    QVERIFY(pagina);
    const auto *c = pagina->controlador();
    // The subject's facets add chips to the filter row: the walk counts its stops once they are in.
    QTRY_VERIFY(!c->cargando() && c->resultado() && c->favoritas() && !c->facetas().materia.isEmpty());

    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Ver las causas de Comparables"_s); }));
    tecla(Qt::Key_Return);
    QCOMPARE(pila->paginas(), 2);
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 1);

    QVERIFY(tabularHasta(
        [](QWidget *w) { return qobject_cast<tavia::jurimetria::TablaDeCalor *>(w) != nullptr; }, 200));
    tecla(Qt::Key_Right);
    QVERIFY(nombreAccesible(foco()).startsWith(u"Ver las "_s));
    tecla(Qt::Key_Return);
    QCOMPARE(pila->paginas(), 2);
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 1);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// The chat without a mouse: the question typed and sent with Enter, the dictation button reached
// with Tab and pressed with Space, the history opened and closed, and a cited article of the answer
// opened with Enter and left with Esc.
void PruebaTeclado::preguntarEnElChat_data() {
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("telefono") << QSize(390, 844);
    QTest::newRow("escritorio") << QSize(1280, 832);
}

void PruebaTeclado::preguntarEnElChat() {
    QFETCH(QSize, tamano);
    Programa p(true, tamano);
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::chat);
    tavia::Navegador *pila = p.pila(Destino::chat);
    auto *chat = p.principal()->findChild<tavia::chat::ChatPage *>();
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(!chat->turno().conversaciones().isEmpty(), 20000);
    auto &estado = p.e.servicio().estado(u"chat"_s);
    estado["Escala"] = 0.02;
    estado["GuionSiguiente"] = prueba::texto(u"completo"_s);

    QVERIFY(tabularHasta([&](QWidget *w) { return w == chat->campo(); }, 150));
    QCOMPARE(nombreAccesible(foco()), u"Consulta"_s);
    QTest::keyClicks(foco(), u"Indemnizacion por despido intempestivo"_s);
    // The dictation button is the next stop, with its ring, and Space presses it (this desktop
    // has no recognition for Spanish, so it then goes).
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), chat->botonDeDictar());
    QCOMPARE(nombreAccesible(foco()), u"Dictar la consulta"_s);
    QVERIFY(chat->botonDeDictar()->conAnillo());
    tecla(Qt::Key_Space);
    QTRY_VERIFY(!chat->botonDeDictar()->isVisible());
    // The send button, then back to the field, where Enter sends.
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Enviar la consulta"_s); }));
    QVERIFY(static_cast<tavia::Pulsable *>(foco())->conAnillo());
    QVERIFY(tabularHasta([&](QWidget *w) { return w == chat->campo(); }, 150));
    tecla(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(chat->turno().respondiendo(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!chat->turno().respondiendo() && chat->turno().mensajes().size() == 2, 20000);

    // The history: pinned beside the conversation, or opened as a drawer that Esc closes.
    if (!chat->dosColumnas()) {
        QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Mostrar las conversaciones"_s); }, 150));
        tecla(Qt::Key_Return);
        QVERIFY(chat->cajonAbierto());
        QVERIFY(chat->historial()->isAncestorOf(foco()));
        tecla(Qt::Key_Escape);
        QVERIFY(!chat->cajonAbierto());
        QCOMPARE(nombreAccesible(foco()), u"Mostrar las conversaciones"_s);
    }

    // A cited article of the answer, by Tab once the whole answer shows (its citations are links
    // only then), opened with Enter over the chat.
    tavia::chat::ChatRespuesta *respuesta = chat->respuesta(chat->turno().mensajes().last().id);
    QVERIFY(respuesta);
    QTRY_VERIFY_WITH_TIMEOUT(!respuesta->revelando(), 20000);
    QVERIFY(tabularHasta(
        [](QWidget *w) {
            auto *l = qobject_cast<tavia::LienzoConEnlaces *>(w);
            return l && l->enlaceConFoco() >= 0 &&
                   l->enlaces().at(l->enlaceConFoco()).startsWith(u"art. 188"_s);
        },
        200));
    tecla(Qt::Key_Return);
    QTRY_COMPARE(pila->paginas(), 2);
    QCOMPARE(pila->rutaActual()->desde(), std::optional<QString>(u"Asistente IA"_s));
    tecla(Qt::Key_Escape);
    QCOMPARE(pila->paginas(), 1);
    QCOMPARE(p.principal()->puesto(), Destino::chat);
    // The article page's requests end before the fake goes.
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// A norm without a mouse: Tab reaches its index, Enter opens an article, a neighbour replaces it
// with Enter, and Esc goes back to the norm.
void PruebaTeclado::recorrerUnaNorma() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::normativa);
    tavia::Navegador *pila = p.pila(Destino::normativa);
    QVERIFY(pila);
    tavia::rutas::abrir(pila->raiz(), tavia::rutas::Norma{u"codigo-del-trabajo"_s},
                        {.desde = u"Normativa"_s});
    QCOMPARE(pila->paginas(), 2);
    auto *norma = qobject_cast<tavia::normativa::NormaPage *>(pila->actual());
    QVERIFY(norma);
    QTRY_VERIFY(norma->articulado());
    QVERIFY(tabularHasta([](QWidget *w) { return qobject_cast<tavia::normativa::IndiceDeArticulos *>(w); }));
    tecla(Qt::Key_Return);
    QCOMPARE(pila->paginas(), 3);
    auto *articulo = qobject_cast<tavia::normativa::ArticuloPage *>(pila->actual());
    QVERIFY(articulo);
    QTRY_VERIFY(articulo->articulo() && articulo->consultas());
    QCOMPARE(articulo->titulo(), u"Art. 42"_s);
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Siguiente: Art. 95"_s); }));
    tecla(Qt::Key_Return);
    QCOMPARE(pila->paginas(), 3);
    auto *vecino = qobject_cast<tavia::normativa::ArticuloPage *>(pila->actual());
    QVERIFY(vecino && vecino != articulo);
    QTRY_VERIFY(vecino->articulo() && vecino->consultas());
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 2);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// The radar without a mouse: the board's stops in reading order, a trial number typed and
// confirmed from the keyboard, a case file opened with Enter, its menu opened and closed with Esc,
// and the page left with Esc.
void PruebaTeclado::recorrerElRadar() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::radar);
    tavia::Navegador *pila = p.pila(Destino::radar);
    auto *tablero = pila->raiz()->findChild<tavia::radar::RadarPage *>();
    QVERIFY(tablero);
    QTRY_VERIFY(tablero->controlador().tablero() && tablero->controlador().avisos());

    tecla(Qt::Key_Tab);
    QCOMPARE(revisarParada(foco()), QString());
    QList<QWidget *> paradas = desdeArriba(vuelta(120));
    QVERIFY(qobject_cast<tavia::EntradaDeLaBarra *>(paradas.last()));
    paradas.removeLast();
    // Header, field, chips, the cards as one stop, the switches.
    auto *causas = tablero->causas();
    QCOMPARE(paradas.count(causas), 1);
    QVERIFY(paradas.indexOf(tablero->filtros()->chip(tavia::radar::Filtro::quietas)) <
            paradas.indexOf(causas));
    QVERIFY(paradas.indexOf(causas) < paradas.indexOf(tablero->canales()->telefono()));

    QVERIFY(tabularHasta([](QWidget *w) { return llamado(w, u"numeroDeJuicio"_s); }, 120));
    QTest::keyClicks(foco(), u"09332202500777"_s);
    tecla(Qt::Key_Return);
    QVERIFY(tablero->confirmar());
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Seguir esta causa"_s); }));
    tecla(Qt::Key_Space);
    QTRY_VERIFY(tablero->campo()->text().isEmpty());
    QTRY_VERIFY(tablero->causasVisibles().contains(u"09332202500777"_s));

    // The new case's card, reached with the arrows, opens with Enter.
    QVERIFY(tabularHasta([causas](QWidget *w) { return w == causas; }, 120));
    const int nueva = tablero->modelo()->filaDe(u"09332202500777"_s);
    for (int i = 0; i < nueva; ++i)
        tecla(Qt::Key_Down);
    QCOMPARE(causas->currentIndex().row(), nueva);
    tecla(Qt::Key_Return);
    QTRY_COMPARE(pila->paginas(), 2);
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Siguiendo"_s) || dice(w, u"Silenciada"_s); }));
    tecla(Qt::Key_Return);
    QPointer<tavia::CapaDeHoja> hoja;
    QTRY_VERIFY((hoja = hojaAbierta(p.raiz.get())));
    tecla(Qt::Key_Escape);
    QTRY_VERIFY(hoja.isNull() || hoja->cerrada());
    QCOMPARE(pila->paginas(), 2);
    tecla(Qt::Key_Escape);
    QTRY_COMPARE(pila->paginas(), 1);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// The alert settings without a mouse: an hour chosen with Enter and a silenced case reactivated
// with Enter redraw their rows, and the keyboard stays in them, in view: on the hour chosen, and on
// the "Reactivar" that now stands where the pressed one stood (or on what follows the list).
void PruebaTeclado::avisosSinRaton() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::radar);
    tavia::Navegador *pila = p.pila(Destino::radar);
    tavia::rutas::abrir(pila->raiz(), tavia::rutas::Avisos{}, {.desde = u"Radar"_s});
    auto *avisos = qobject_cast<tavia::radar::AvisosPage *>(pila->actual());
    QVERIFY(avisos);
    QTRY_VERIFY(avisos->avisos() && !avisos->cargando() && avisos->correo());

    QString hora;
    for (QWidget *h : avisos->horas())
        if (h->accessibleDescription().isEmpty())
            hora = nombreAccesible(h);
    QVERIFY(!hora.isEmpty());
    QVERIFY(tabularHasta([&](QWidget *w) { return dice(w, hora); }));
    tecla(Qt::Key_Return);
    QTRY_COMPARE(avisos->avisos()->hora, hora);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
    QVERIFY(avisos->horas().contains(foco()));
    QCOMPARE(nombreAccesible(foco()), hora);
    QVERIFY(static_cast<tavia::Pulsable *>(foco())->conAnillo());
    // Chosen, it does nothing more.
    tecla(Qt::Key_Return);
    QCOMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);

    const qsizetype silenciadas = avisos->avisos()->silenciadas.size();
    QVERIFY(silenciadas >= 1);
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Reactivar"_s); }));
    tecla(Qt::Key_Return);
    QTRY_COMPARE(avisos->avisos()->silenciadas.size(), silenciadas - 1);
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
    QVERIFY(foco() && avisos->isAncestorOf(foco()));
    QCOMPARE(revisarParada(foco()), QString());
    if (silenciadas > 1)
        QCOMPARE(nombreAccesible(foco()), u"Reactivar"_s);
    else
        QVERIFY(!nombreAccesible(foco()).startsWith(u"Volver a "_s));
    QTRY_VERIFY(aLaVista(foco()));
}

// The statistics page when the subject's categories come late: a chip reached before keeps the
// keyboard when the row is drawn again with one chip more in front of it. Then, on the page scrolled
// under its pinned search strip, Tab goes from the strip's chips to the figures below it, each
// brought into view clear of the strip, not to the buttons that float over the page.
void PruebaTeclado::jurimetriaConLaFranjaFija() {
    Programa p(true, QSize(1280, 832));
    QTRY_VERIFY(p.principal());
    // The categories wait until the test lets them go (within the 30 s of a request: past them the
    // request fails, no chip comes, and the keyboard stays as well).
    auto soltar = std::make_shared<bool>(false);
    p.e.servicio().ruta(prueba::Base::api, "GET", u"/api/compendio/categorias"_s,
                        [soltar](const prueba::Peticion &) {
                            boost::json::object categoria;
                            categoria["Valor"] = "despido";
                            categoria["Etiqueta"] = "Despido intempestivo";
                            categoria["Cuantas"] = 4;
                            boost::json::object data;
                            data["Categorias"] = boost::json::array{categoria};
                            const prueba::Respuesta lista = prueba::Respuesta::sobre(data);
                            prueba::Respuesta r = lista;
                            r.sondeo = [soltar, lista]() -> std::optional<prueba::Respuesta> {
                                return *soltar ? std::optional(lista) : std::nullopt;
                            };
                            r.sondeoCadaMs = 20;
                            r.sondeoHastaMs = 60000;
                            return r;
                        });
    p.principal()->ir(Destino::jurimetria);
    tavia::Navegador *pila = p.pila(Destino::jurimetria);
    auto *pagina = qobject_cast<tavia::JurimetriaPage *>(pila->raiz());
    QVERIFY(pagina);
    const auto *c = pagina->controlador();
    auto *fila = pagina->findChild<tavia::FilaDeFiltros *>();
    QVERIFY(fila);
    QTRY_VERIFY(!c->cargando() && c->resultado() && c->favoritas() && !c->facetas().materia.isEmpty());
    const qsizetype chips = fila->botones().size();
    QVERIFY(tabularHasta([](QWidget *w) { return dice(w, u"Limpiar"_s); }));
    *soltar = true;
    QTRY_VERIFY(fila->botones().size() > chips);
    QCOMPARE(nombreAccesible(foco()), u"Limpiar"_s);
    QVERIFY(fila->botones().contains(foco()));
    QVERIFY(static_cast<tavia::Pulsable *>(foco())->conAnillo());

    auto *lista = pagina->findChild<tavia::ListaConBuscadorFijo *>();
    QVERIFY(lista);
    QScrollBar *barra = lista->vista()->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    QTRY_VERIFY(lista->fijado());
    QVERIFY(dice(foco(), u"Limpiar"_s));
    for (int i = 0; i < 8; ++i) {
        tecla(Qt::Key_Tab);
        QWidget *w = foco();
        QCOMPARE(revisarParada(w), QString());
        QVERIFY2(lista->vista()->widget()->isAncestorOf(w), qPrintable(nombreAccesible(w)));
        const QRect enLaVista(w->mapTo(lista->vista()->viewport(), QPoint()), w->size());
        // Whole from top to bottom (a year's column of the trend reaches past the chart sideways).
        QVERIFY2(enLaVista.top() >= 0 && enLaVista.bottom() <= lista->vista()->viewport()->rect().bottom(),
                 qPrintable(nombreAccesible(w)));
        if (lista->fijado())
            QVERIFY2(enLaVista.top() > lista->franja()->geometry().bottom(), qPrintable(nombreAccesible(w)));
    }
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

// A norm on a phone: Tab from the back link goes down the page as it reads, each stop in view; the
// side card with "Ver el PDF oficial" stands below the index and is reached after it.
void PruebaTeclado::unaNormaEnElTelefono() {
    Programa p(true, QSize(390, 844));
    QTRY_VERIFY(p.principal());
    p.principal()->ir(Destino::normativa);
    tavia::Navegador *pila = p.pila(Destino::normativa);
    tavia::rutas::abrir(pila->raiz(), tavia::rutas::Norma{u"codigo-del-trabajo"_s},
                        {.desde = u"Normativa"_s});
    auto *norma = qobject_cast<tavia::normativa::NormaPage *>(pila->actual());
    QVERIFY(norma);
    QTRY_VERIFY(norma->articulado());
    QVERIFY(tabularHasta([](QWidget *w) { return nombreAccesible(w).startsWith(u"Volver a "_s); }));
    QList<QWidget *> paradas;
    for (int i = 0; i < 40 && !dice(foco(), u"Ver el PDF oficial"_s); ++i) {
        tecla(Qt::Key_Tab);
        QCOMPARE(revisarParada(foco()), QString());
        QVERIFY2(aLaVista(foco()), qPrintable(nombreAccesible(foco())));
        paradas.append(foco());
    }
    QVERIFY(dice(foco(), u"Ver el PDF oficial"_s));
    QVERIFY(std::any_of(paradas.cbegin(), paradas.cend(),
                        [](QWidget *w) { return qobject_cast<tavia::normativa::IndiceDeArticulos *>(w); }));
    QCOMPARE(fueraDeOrden(paradas), QString());
    QTRY_COMPARE(svc::RequestTimeout::temporizadoresVivos(), 0);
}

QTEST_MAIN(PruebaTeclado)
#include "prueba_teclado.moc"
