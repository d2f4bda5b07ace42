// Every control of the program pressed once, by keyboard, against the fake service: each
// destination's page and then each route's page, as the program itself opened them, walked along
// its Tab chain. Each stop is pressed with Enter (Space on a button); a press that opens a page,
// a sheet or a menu must leave the focus in it, a sheet's first choice is made, and Esc goes back
// to the page walked. After every press, and back from what it opened, the keyboard must be where
// a user can go on: on a control (not a page, a sheet or a row that holds controls), shown, inside
// the visible part of its scroll areas, with its ring; and a press that opens nothing leaves it on
// the control pressed, on the same control made anew, or on the one the pressed control named to
// take it, never merely on some other control. Every stop has a name for a screen reader. A crash or
// a sanitizer report ends the run.
#include "common/para_pruebas.h"
#include "entorno.h"
#include "esperar.h"
#include "foco.h"
#include "piezas/para_pruebas.h"

#include "chat_page.h"
#include "cuerpo_del_expediente.h"
#include "expediente_page.h"
#include "graficos.h"
#include "historial_del_chat.h"
#include "indice_de_articulos.h"
#include "la_voz.h"
#include "lista_de_normativa.h"
#include "norma_page.h"
#include "piezas/accesible.h"
#include "piezas/capa_de_hoja.h"
#include "piezas/ir_arriba.h"
#include "piezas/lienzo_con_enlaces.h"
#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas_del_radar.h"
#include "plataforma/apariencia.h"
#include "plataforma/motor_de_voz.h"
#include "principal.h"
#include "programa_en_marcha.h"
#include "proxy/causa.h"
#include "proxy/compendio.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"
#include "radar_page.h"
#include "redaccion_page.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"
#include "utilities/request_timeout.h"
#include "visor_de_pdf.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using tavia::Destino;

namespace {

// What the walk never presses, and why. A control that only opens a sheet or a form in which the
// user would still have to confirm is pressed: the walk never presses inside what it opened.
struct NoSePulsa {
    QRegularExpression nombre; // the whole accessible name
    QString porque;
};

const QList<NoSePulsa> &noSePulsan() {
    static const QList<NoSePulsa> lista{
        {QRegularExpression(u"^Cerrar sesión$"_s), u"cierra la sesión"_s},
        {QRegularExpression(u"^Eliminar mi cuenta$"_s), u"abre el formulario que borra la cuenta"_s},
        {QRegularExpression(u"^Eliminar$"_s), u"borra (una conversación, la cuenta)"_s},
        {QRegularExpression(u"^Guardar contraseña$"_s), u"cambia la contraseña"_s},
        {QRegularExpression(u"^Dejar de seguir$"_s), u"deja de seguir una causa"_s},
        {QRegularExpression(u"^Retirar permiso$"_s), u"retira el permiso para la IA"_s},
        {QRegularExpression(u"^Reportar"_s), u"reporta una respuesta al servicio"_s},
        {QRegularExpression(u"^(Términos|Política de Privacidad|Política de privacidad)$"_s),
         u"abre el navegador"_s},
        {QRegularExpression(u"^TavIA en (Claude|ChatGPT)$"_s), u"abre el navegador"_s},
        // Items of the PDF's share menu: the walk opens the menu and closes it with Esc.
        {QRegularExpression(u"^Guardar una copia…$"_s), u"guarda un archivo"_s},
        {QRegularExpression(u"^Abrir con otra aplicación$"_s), u"abre otro programa"_s},
    };
    return lista;
}

std::optional<QString> porQueNo(const QString &nombre) {
    for (const NoSePulsa &n : noSePulsan())
        if (n.nombre.match(nombre).hasMatch())
            return n.porque;
    return std::nullopt;
}

// A voice that ends each reading at once: reading aloud goes to no program outside this one.
class VozCallada : public tavia::plataforma::MotorDeVoz {
public:
    void alTerminar(AlTerminar alTerminar) override { _alTerminar = std::move(alTerminar); }
    QCoro::Task<> leer(QString, QString id, QString) override {
        if (_alTerminar)
            _alTerminar(id);
        co_return;
    }
    QCoro::Task<> callar() override { co_return; }

private:
    AlTerminar _alTerminar;
};

QWidget *foco() {
    return QApplication::focusWidget();
}

QString nombreAccesible(QWidget *w) {
    QAccessibleInterface *i = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return i ? i->text(QAccessible::Name).trimmed() : QString();
}

// What a stop is, to the walk: its kind, its name and, inside a text with links, the link.
// Two stops that share it do the same thing on another record and are pressed once.
QString identidad(QWidget *w) {
    QString r = QString::fromLatin1(w->metaObject()->className()) + u'|' + w->objectName() + u'|' +
                nombreAccesible(w);
    if (auto *l = qobject_cast<tavia::LienzoConEnlaces *>(w); l && l->enlaceConFoco() >= 0)
        r += u'|' + l->enlaces().value(l->enlaceConFoco());
    // A list without rows opens nothing: the same list with rows is another stop.
    if (auto *v = qobject_cast<QAbstractItemView *>(w); v && (!v->model() || v->model()->rowCount() == 0))
        r += u"|vacía"_s;
    // The legislation list holds norms or consultations, whose rows open different pages.
    if (auto *l = qobject_cast<tavia::normativa::ListaDeNormativa *>(w))
        r += l->modelo()->sonConsultas() ? u"|consultas"_s : u"|normas"_s;
    return r;
}

QString quien(QWidget *w) {
    if (!w)
        return u"(nadie)"_s;
    return QString::fromLatin1(w->metaObject()->className()) + u" «"_s + nombreAccesible(w) + u'»';
}

// The part of `w` the keyboard is on, in its coordinates: a list's current row, a text's link, a
// table's cell, else the whole control.
QRect parteConFoco(QWidget *w) {
    if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->currentIndex().isValid()) {
        const QRect fila = v->visualRect(v->currentIndex());
        return QRect(v->viewport()->mapTo(w, fila.topLeft()), fila.size());
    }
    if (auto *l = qobject_cast<tavia::LienzoConEnlaces *>(w); l && l->enlaceConFoco() >= 0)
        return l->cajaDelEnlace(l->enlaceConFoco()).toAlignedRect();
    if (auto *t = qobject_cast<tavia::jurimetria::TablaDeCalor *>(w))
        return t->cajaDelActual();
    return w->rect();
}

// Which scroll area `w` is in does not show `parte` (in `w`'s coordinates) inside its view: whole,
// or, where it is longer than the view, filling it; empty when every one does.
QString fueraDeLaVista(QWidget *w, const QRect &parte) {
    const auto dentro = [](int desde, int hasta, int vistaDesde, int vistaHasta) {
        return hasta - desde > vistaHasta - vistaDesde ? desde <= vistaDesde && hasta >= vistaHasta
                                                       : desde >= vistaDesde && hasta <= vistaHasta;
    };
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(a);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QRect vista = area->viewport()->rect();
        const QRect r(w->mapTo(area->viewport(), parte.topLeft()), parte.size());
        if (!dentro(r.left(), r.right(), vista.left(), vista.right()) ||
            !dentro(r.top(), r.bottom(), vista.top(), vista.bottom()))
            return QStringLiteral("%1 «%2»: (%3, %4 %5×%6) en una vista de %7×%8")
                .arg(QString::fromLatin1(area->metaObject()->className()), area->objectName())
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(vista.width())
                .arg(vista.height());
    }
    return {};
}

// Whether the keyboard's place shows on `w`: a tap target's ring, a field's focus border, a list's
// ring round its current row, or the program's ring drawn over another control.
bool conAnillo(QWidget *w) {
    if (auto *p = qobject_cast<tavia::Pulsable *>(w))
        return p->conAnillo();
    if (w->testAttribute(Qt::WA_InputMethodEnabled))
        return true;
    if (auto *v = qobject_cast<QAbstractItemView *>(w))
        return v->currentIndex().isValid();
    if (auto *t = qobject_cast<tavia::jurimetria::TablaDeCalor *>(w))
        return t->conAnillo();
    QWidget *anillo = pruebas::anilloALaVista(w->window());
    return anillo && QRect(anillo->mapToGlobal(QPoint()), anillo->size())
                         .intersects(QRect(w->mapToGlobal(QPoint()), w->size()));
}

// What is wrong with where the keyboard is: empty when it is on a control a user can act on (not a
// page, a sheet or a row that holds controls), shown, inside the visible part of its scroll areas,
// with its ring.
QString malaLlegada(QWidget *w) {
    if (!w)
        return u"el foco no está en ningún control"_s;
    if (!w->isVisible())
        return u"el foco está en "_s + quien(w) + u", que no se ve"_s;
    const bool area = qobject_cast<QScrollArea *>(w) && w->objectName() != u"franjaDeLaTabla"_s;
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || area || qobject_cast<tavia::CapaDeHoja *>(w))
        return u"el foco está en "_s + quien(w) + u", que no es un control"_s;
    if (const QString fuera = fueraDeLaVista(w, parteConFoco(w)); !fuera.isEmpty())
        return u"el foco está en "_s + quien(w) + u", fuera de la vista de "_s + fuera;
    if (!conAnillo(w))
        return u"el foco está en "_s + quien(w) + u", sin anillo"_s;
    return {};
}

// What a control is, to know it made anew: its object name, or else its accessible name.
QString clave(QWidget *w) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"_s))
        return u'#' + w->objectName();
    return nombreAccesible(w);
}

// The fields shown in `raiz`, to tell one a press brought up (a form, a search that opens).
QSet<QWidget *> camposALaVista(QWidget *raiz) {
    QSet<QWidget *> r;
    for (QWidget *w : raiz->findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_InputMethodEnabled) && w->isVisible() && w->isEnabled())
            r.insert(w);
    return r;
}

// The control a press was made on, as it stood before the press.
struct Pulsado {
    QPointer<QWidget> control;
    QString nombre; // as the walk writes it
    QString clave;
    tavia::accesible::Relevo pasaA; // the control it hands the keyboard to
    QSet<QWidget *> campos;
    QSet<QWidget *> controles; // every control shown
};

QSet<QWidget *> controlesALaVista(QWidget *raiz) {
    const QList<QWidget *> todos = tavia::accesible::controlesEnOrden(raiz);
    return {todos.cbegin(), todos.cend()};
}

Pulsado antesDePulsar(QWidget *w, QWidget *raiz) {
    return {w,
            quien(w),
            clave(w),
            tavia::accesible::aDondePasa(w),
            camposALaVista(raiz),
            controlesALaVista(raiz)};
}

// Whether the keyboard stayed with the control pressed: on it, on the same control made anew, on
// the one it named to take the keyboard, in a field the press brought up, or on the first choice of
// a part it brought up beside itself; what is wrong, empty when it did.
QString otroQueElPulsado(const Pulsado &p) {
    QWidget *w = foco();
    if (!w || w == p.control)
        return {};
    if (!p.clave.isEmpty() && clave(w) == p.clave && (!p.control || !p.control->isVisible()))
        return {};
    if (p.pasaA.es(w))
        return {};
    if (w->testAttribute(Qt::WA_InputMethodEnabled) && !p.campos.contains(w))
        return {};
    // A part the press brought up beside the control, which stays (a row's menu): its first choice.
    if (p.control && p.control->isVisible() && !p.controles.contains(w))
        return {};
    return u"el foco pasó a "_s + quien(w) + u", que no es el control pulsado ni el que nombró"_s;
}

// What the program has opened, to tell what a press changed.
struct Estado {
    Destino puesto{};
    QHash<tavia::Navegador *, std::pair<int, QWidget *>> pilas;
    QSet<tavia::CapaDeHoja *> hojas;
    QWidget *emergente = nullptr;
};

// The program signed in as Ana, at a desktop's size.
struct Programa : pruebas::ProgramaEnMarcha {
    Programa() : ProgramaEnMarcha(true, QSize(1280, 832)) {}
    Estado estado() const {
        Estado s;
        if (auto *p = principal())
            s.puesto = p->puesto();
        for (auto *n : raiz->findChildren<tavia::Navegador *>())
            s.pilas.insert(n, {n->paginas(), n->actual()});
        for (auto *h : raiz->findChildren<tavia::CapaDeHoja *>())
            if (h->isVisible() && !h->cerrada())
                s.hojas.insert(h);
        s.emergente = QApplication::activePopupWidget();
        if (!s.emergente)
            s.emergente = QApplication::activeModalWidget();
        return s;
    }
};

// The requests a press started have ended (or a generous while has passed: a page that keeps one
// open is not a fault of this walk), and what they changed is laid out.
void aquietar() {
    (void)QTest::qWaitFor([] { return svc::RequestTimeout::temporizadoresVivos() == 0; }, 20000);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void tecla(QWidget *a, int k) {
    QCoreApplication::processEvents();
    QTest::keyClick(a ? a : QApplication::activeWindow(), Qt::Key(k));
}

// A route the program opened, kept to open its page again on its own.
struct RutaVista {
    QString tipo;
    Destino destino{};
    std::function<void(QWidget *)> abrir;
};

// A followed case, silenced, with more movements than its page shows at first; none when the
// service follows none.
std::optional<QString> causaConMasActuaciones() {
    const auto tablero = pruebas::esperar(tavia::Clientes{}.radar.tablero());
    for (const auto &c : tablero.data ? tablero.data->causas : QList<tavia::radar::RadarCausa>{})
        if (c.silenciadaDesde && c.cuantasActuaciones > tavia::radar::CuerpoDelExpediente::kPrimeros)
            return c.idJuicio;
    return std::nullopt;
}

// Pages the walk opens itself as well, with records looked up on the service: a case the service
// can open (its card and its similar cases), a wording of an article that has several, and a
// followed case, silenced, with more movements than its page shows at first.
QList<RutaVista> rutasBuscadas() {
    QList<RutaVista> r;
    const tavia::Clientes clientes;
    if (const auto larga = causaConMasActuaciones()) {
        const tavia::rutas::Expediente expediente{*larga};
        r.append({u"Expediente con más actuaciones"_s, Destino::radar, [expediente](QWidget *c) {
                      (void)tavia::rutas::abrir(c, expediente, {.desde = u"Atrás"_s});
                  }});
    }
    const auto causas = pruebas::esperar(clientes.compendio.causas(0, {}, QString(), 30));
    const tavia::compendio::CompendioCausa unaCausa({.soloRevisadas = true});
    for (const auto &fila : causas.data ? causas.data->filas : QList<tavia::compendio::CausaFila>{}) {
        if (!pruebas::esperar(unaCausa.causa(fila.causa)).data)
            continue;
        const tavia::rutas::Ficha ficha{.idCausa = fila.causa, .ids = {fila.causa}, .soloRevisadas = true};
        const tavia::rutas::Similares similares{fila.causa};
        r.append({u"Ficha"_s, Destino::compendio,
                  [ficha](QWidget *c) { (void)tavia::rutas::abrir(c, ficha, {.desde = u"Atrás"_s}); }});
        r.append({u"Similares"_s, Destino::compendio, [similares](QWidget *c) {
                      (void)tavia::rutas::abrir(c, similares, {.desde = u"Atrás"_s});
                  }});
        break;
    }
    const auto normas = pruebas::esperar(clientes.normativa.buscar(QString(), 30));
    for (const auto &norma : normas.data ? normas.data->filas : QList<tavia::normativa::NormativaFila>{}) {
        const auto indice = pruebas::esperar(clientes.normativa.articulado(norma.norma));
        for (const auto &a :
             indice.data ? indice.data->articulos : QList<tavia::normativa::ArticuloDelIndice>{}) {
            const auto linea =
                pruebas::esperar(clientes.normativa.versiones(norma.norma, a.numero.value_or(QString())));
            if (!linea.data || linea.data->versiones.size() < 2)
                continue;
            const tavia::rutas::Redaccion redaccion{.id = linea.data->versiones.first().id,
                                                    .articulo = a.comoSeCita()};
            r.append({u"Redaccion"_s, Destino::normativa, [redaccion](QWidget *c) {
                          (void)tavia::rutas::abrir(c, redaccion, {.desde = u"Atrás"_s});
                      }});
            return r;
        }
    }
    return r;
}

class Recorrido {
public:
    // The first few pages of each route the program opens are kept; the one that shows the most
    // controls is walked (the first may be one whose record the service does not have).
    static constexpr qsizetype kInstancias = 3;

    explicit Recorrido(Programa &p) : _p(p) {}

    QStringList fallos;
    QStringList pulsados;
    QStringList saltados;
    QList<RutaVista> rutas;
    QSet<QString> tiposInstalados;
    // Addresses that would have gone to the browser.
    QStringList fuera;

    // Wraps every installed route page so that the routes the program opens are kept.
    void grabarLasRutas() {
        grabar<tavia::rutas::Norma>(u"Norma"_s);
        grabar<tavia::rutas::Articulo>(u"Articulo"_s);
        grabar<tavia::rutas::Consulta>(u"Consulta"_s);
        grabar<tavia::rutas::Ficha>(u"Ficha"_s);
        grabar<tavia::rutas::Expediente>(u"Expediente"_s);
        grabar<tavia::rutas::Similares>(u"Similares"_s);
        grabar<tavia::rutas::Versiones>(u"Versiones"_s);
        grabar<tavia::rutas::Redaccion>(u"Redaccion"_s);
        grabar<tavia::rutas::Avisos>(u"Avisos"_s);
        grabar<tavia::rutas::Pdf>(u"Pdf"_s);
    }

    // Walks the page on top of `pila` round after round until a round presses nothing new.
    // `reabrir` puts the page back when a press has put another in its place.
    void recorrer(const QString &donde, tavia::Navegador *pila, const std::function<void()> &reabrir) {
        _donde = donde;
        _pila = pila;
        _pagina = pila->actual();
        _reabrir = reabrir;
        QSet<QString> hechas;
        aquietar();
        // Each field has a name of its own as the page first shows: its hint, gone as soon as
        // something is typed, is none.
        for (QWidget *c : tavia::accesible::controlesEnOrden(pila->rutaActual()))
            if (c->testAttribute(Qt::WA_InputMethodEnabled) && c->accessibleName().isEmpty())
                _fallo(quien(c) + u" no tiene nombre"_s);
        // Each round button of the page, shown as to a user who scrolled down far enough.
        for (auto *conBoton : pila->rutaActual()->findChildren<tavia::ConIrArriba *>()) {
            QScrollBar *barra = conBoton->vista()->verticalScrollBar();
            if (!conBoton->isVisible() || barra->maximum() <= conBoton->vista()->viewport()->height())
                continue;
            barra->setValue(barra->maximum());
            if (QTest::qWaitFor([conBoton] { return conBoton->boton()->isVisible(); }, pruebas::kEspera))
                _revisarElCirculo(conBoton->boton());
            else
                _fallo(u"el botón «Volver al inicio» no aparece al final de la página"_s);
            barra->setValue(0);
            aquietar();
        }
        for (int vuelta = 0; vuelta < 12; ++vuelta) {
            bool pulso = false;
            _alPrincipio();
            for (int paso = 0; paso < 800; ++paso) {
                tecla(foco(), Qt::Key_Tab);
                QWidget *w = foco();
                if (!w || !w->isVisible() || !_p.raiz->isAncestorOf(w)) {
                    _fallo(u"Tab dejó el foco en "_s + quien(w));
                    _alPrincipio();
                    break;
                }
                if (qobject_cast<tavia::EntradaDeLaBarra *>(w))
                    break; // the bar closes the round
                const QString id = identidad(w);
                if (hechas.contains(id))
                    continue;
                hechas.insert(id);
                // A screen reader says what a stop is by its name.
                if (nombreAccesible(w).isEmpty())
                    _fallo(quien(w) + u" no tiene nombre"_s);
                if (porQueNo(nombreAccesible(w))) {
                    saltados.append(nombreAccesible(w));
                    continue;
                }
                pulso = true;
                _pulsar(w);
                if (fallos.size() > 200)
                    return;
            }
            if (!pulso)
                return;
        }
        _fallo(u"la página no deja de ofrecer controles nuevos"_s);
    }

private:
    template <typename R> void grabar(const QString &tipo) {
        auto &fabrica = tavia::rutas::fabricaDe<R>();
        if (!fabrica)
            return;
        tiposInstalados.insert(tipo);
        fabrica = [original = fabrica, tipo, this](const R &r) -> QWidget * {
            const auto vistas = std::count_if(rutas.cbegin(), rutas.cend(),
                                              [&](const RutaVista &v) { return v.tipo == tipo; });
            if (vistas < kInstancias)
                rutas.append({tipo, _p.principal() ? _p.principal()->puesto() : Destino::inicio,
                              [r](QWidget *contexto) {
                                  (void)tavia::rutas::abrir(contexto, r, {.desde = u"Atrás"_s});
                              }});
            return original(r);
        };
    }

    void _fallo(const QString &que) { fallos.append(_donde + u": "_s + que); }

    // The focus on the bar, the stop before the page's first one.
    void _alPrincipio() {
        tavia::PrincipalPage *principal = _p.principal();
        auto *barra = principal->findChild<tavia::BarraInferior *>();
        tavia::EntradaDeLaBarra *e = barra->entrada(principal->puesto());
        if (!e)
            e = barra->entrada(Destino::inicio);
        e->setFocus(Qt::TabFocusReason);
    }

    bool _enLaPagina(QWidget *w) const {
        tavia::DeDonde *caja = _pila->rutaActual();
        return w && caja && (w == caja || caja->isAncestorOf(w)) && _pila->actual() == _pagina;
    }

    void _pulsar(QWidget *w) {
        const QString nombre = quien(w);
        pulsados.append(_donde + u" › "_s + nombre);
        qInfo("pulsa: %s › %s", qPrintable(_donde), qPrintable(nombre));
        if (auto *boton = qobject_cast<tavia::BotonRedondo *>(w))
            _revisarElCirculo(boton);
        const Estado antes = _p.estado();
        const qsizetype salidas = fuera.size();
        const Pulsado pulsado = antesDePulsar(w, _p.raiz.get());
        QPointer<QWidget> control(w);
        tecla(w, qobject_cast<QAbstractButton *>(w) ? Qt::Key_Space : Qt::Key_Return);
        aquietar();
        if (fuera.size() > salidas)
            _fallo(nombre + u" abrió el navegador y no está en la lista de lo que no se pulsa"_s);
        if (!_p.principal()) {
            _fallo(nombre + u" dejó la página principal"_s);
            return;
        }
        const Estado despues = _p.estado();

        // A menu or a dialog over the window.
        if (despues.emergente && despues.emergente != antes.emergente) {
            QPointer<QWidget> emergente(despues.emergente);
            // A menu takes the keys while it is open, whatever holds the focus under it.
            const bool conLasTeclas = QApplication::activePopupWidget() == emergente ||
                                      (foco() && (foco() == emergente || emergente->isAncestorOf(foco())));
            if (!conLasTeclas)
                _fallo(nombre + u" abrió " + quien(emergente) + u" sin darle el foco, que está en " +
                       quien(foco()));
            tecla(emergente, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return !emergente || !emergente->isVisible(); }, pruebas::kEspera))
                _fallo(u"Esc no cerró "_s + quien(emergente));
            _volver(control, nombre);
            return;
        }

        // A sheet.
        for (tavia::CapaDeHoja *h : despues.hojas)
            if (!antes.hojas.contains(h)) {
                QPointer<tavia::CapaDeHoja> hoja(h);
                if (!foco() || !(foco() == hoja || hoja->isAncestorOf(foco())))
                    _fallo(nombre + u" abrió una hoja sin darle el foco, que está en "_s + quien(foco()));
                else
                    _revisarLlegada(nombre);
                _elegirEnLaHoja(hoja, nombre);
                if (hoja && !hoja->cerrada()) {
                    tecla(foco() ? foco() : hoja.data(), Qt::Key_Escape);
                    if (!QTest::qWaitFor([&] { return !hoja || hoja->cerrada(); }, pruebas::kEspera))
                        _fallo(u"Esc no cerró la hoja que abrió "_s + nombre);
                }
                aquietar();
                _cerrarLoQueAbrio(antes, nombre);
                _volver(control, nombre);
                return;
            }

        // Another destination.
        if (despues.puesto != antes.puesto) {
            tavia::Navegador *otra = _p.pila(despues.puesto);
            if (!foco() || !otra || !otra->isAncestorOf(foco()))
                _fallo(nombre + u" llevó a " + tavia::texto(despues.puesto) +
                       u" sin darle el foco, que está en " + quien(foco()));
            else
                _revisarLlegada(nombre);
            if (otra)
                otra->alRaiz();
            _p.principal()->ir(antes.puesto);
            aquietar();
            _volver(control, nombre);
            return;
        }

        // A page pushed on a stack, or put in place of the page on top.
        for (auto it = despues.pilas.cbegin(); it != despues.pilas.cend(); ++it) {
            tavia::Navegador *n = it.key();
            const auto previo = antes.pilas.value(n, {0, nullptr});
            if (it.value() == previo || !previo.second)
                continue;
            const bool encima = it.value().first > previo.first;
            QWidget *nueva = n->actual();
            tavia::DeDonde *caja = n->rutaActual();
            if (!foco() || !(foco() == caja || caja->isAncestorOf(foco())))
                _fallo(nombre + u" abrió " + quien(nueva) + u" sin darle el foco, que está en " +
                       quien(foco()));
            else
                _revisarLlegada(nombre);
            tecla(foco() ? foco() : n, Qt::Key_Escape);
            aquietar();
            if (encima && n->paginas() != previo.first)
                _fallo(u"Esc no cerró "_s + quien(nueva) + u", que abrió "_s + nombre);
            if (!encima && n == _pila) {
                // The walked page gave its place to another: it comes back to be walked on.
                _reabrir();
                aquietar();
                _pagina = _pila->actual();
                _alPrincipio();
                return;
            }
            _volver(control, nombre);
            return;
        }

        // Nothing opened: the focus stays on the page, with the control pressed.
        _revisarLlegada(nombre);
        if (const QString mal = otroQueElPulsado(pulsado); !mal.isEmpty())
            _fallo(u"tras "_s + nombre + u", "_s + mal);
        if (control && control->isVisible())
            control->setFocus(Qt::TabFocusReason);
    }

    // The round button takes the pointer on its circle only: just beside it, on its shadow or in a
    // corner of its box, a press goes to the page under it.
    void _revisarElCirculo(tavia::BotonRedondo *boton) {
        const QRectF circulo = boton->circulo();
        const QPointF centro = circulo.center();
        const qreal radio = circulo.width() / 2;
        const QList<QPointF> fuera{centro + QPointF(0, radio + 3), centro + QPointF(radio + 3, 0),
                                   circulo.topLeft() + QPointF(2, 2), QPointF(2, boton->height() - 3)};
        const auto enElPunto = [boton](QPointF punto) {
            QWidget *ventana = boton->window();
            return ventana->childAt(boton->mapTo(ventana, punto.toPoint()));
        };
        if (enElPunto(centro) != boton)
            _fallo(quien(boton) + u" no toma una pulsación en el centro de su círculo"_s);
        for (const QPointF &punto : fuera)
            if (QWidget *ahi = enElPunto(punto); ahi == boton || boton->isAncestorOf(ahi))
                _fallo(quien(boton) + u" toma una pulsación fuera de su círculo, en ("_s +
                       QString::number(punto.x()) + u", "_s + QString::number(punto.y()) + u')');
    }

    // Where a press left the keyboard: on a control a user can go on from.
    void _revisarLlegada(const QString &nombre) {
        if (const QString mal = malaLlegada(foco()); !mal.isEmpty())
            _fallo(u"tras "_s + nombre + u", "_s + mal);
    }

    // Inside a sheet just opened: its first choice that the walk may press (not a field, nor the
    // close button, which does what Esc does), reached with Tab and pressed; the keyboard must then
    // be where a user can go on, in the sheet or on the page.
    void _elegirEnLaHoja(const QPointer<tavia::CapaDeHoja> &hoja, const QString &nombre) {
        QWidget *eleccion = nullptr;
        for (QWidget *c : tavia::accesible::controlesEnOrden(hoja)) {
            const QString n = nombreAccesible(c);
            if (c->testAttribute(Qt::WA_InputMethodEnabled) || n == u"Cerrar"_s)
                continue;
            if (porQueNo(n)) {
                saltados.append(n);
                continue;
            }
            eleccion = c;
            break;
        }
        if (!eleccion)
            return;
        for (int i = 0; i < 40 && foco() != eleccion && hoja && !hoja->cerrada(); ++i)
            tecla(foco() ? foco() : hoja.data(), Qt::Key_Tab);
        if (foco() != eleccion) {
            _fallo(u"Tab no llega a "_s + quien(eleccion) + u" en la hoja que abrió "_s + nombre);
            return;
        }
        const QString cual = nombre + u" › "_s + quien(eleccion);
        pulsados.append(_donde + u" › "_s + cual);
        qInfo("pulsa: %s › %s", qPrintable(_donde), qPrintable(cual));
        tecla(eleccion, qobject_cast<QAbstractButton *>(eleccion) ? Qt::Key_Space : Qt::Key_Return);
        aquietar();
        if (_p.principal())
            _revisarLlegada(cual);
    }

    // What a choice in a sheet opened in turn (another sheet, a page over the one walked) is closed.
    void _cerrarLoQueAbrio(const Estado &antes, const QString &nombre) {
        for (int i = 0; i < 4 && _p.principal(); ++i) {
            const Estado ahora = _p.estado();
            const bool hoja = !ahora.hojas.isEmpty();
            const bool pagina = ahora.pilas.value(_pila).first > antes.pilas.value(_pila).first;
            if (!hoja && !pagina)
                return;
            tecla(foco(), Qt::Key_Escape);
            aquietar();
        }
        _fallo(u"lo que abrió "_s + nombre + u" no se cierra con Esc"_s);
    }

    // Back from what a press opened: the focus on the page walked, on the control when it is still
    // there, with its ring; the walk goes on from it.
    void _volver(const QPointer<QWidget> &control, const QString &nombre) {
        // What closed may hand the focus back once it has gone.
        if (!QTest::qWaitFor([this] { return _enLaPagina(foco()); }, pruebas::kEspera))
            _fallo(u"de vuelta de lo que abrió "_s + nombre + u", el foco está en "_s + quien(foco()));
        else if (const QString mal = malaLlegada(foco()); !mal.isEmpty())
            _fallo(u"de vuelta de lo que abrió "_s + nombre + u", "_s + mal);
        if (control && control->isVisible())
            control->setFocus(Qt::TabFocusReason);
        else
            _alPrincipio();
    }

    Programa &_p;
    QString _donde;
    tavia::Navegador *_pila = nullptr;
    QPointer<QWidget> _pagina;
    std::function<void()> _reabrir;
};

// ---- Landings the walk does not reach -------------------------------------------------------------

// Tabs on until `llegar` holds for the focus; false when it does not within `tope` stops.
template <typename F> bool tabularHasta(F llegar, int tope = 150) {
    for (int i = 0; i < tope; ++i) {
        tecla(foco(), Qt::Key_Tab);
        if (foco() && llegar(foco()))
            return true;
    }
    return false;
}

bool dice(QWidget *w, const QString &nombre) {
    return w && nombreAccesible(w) == nombre;
}

// Tabs on to the control named `nombre` and presses it with Enter; what went wrong, empty when
// nothing did.
QString pulsarConTab(const QString &nombre, int tope = 150) {
    if (!tabularHasta([&nombre](QWidget *w) { return dice(w, nombre); }, tope))
        return u"Tab no llega a «"_s + nombre + u'»';
    tecla(foco(), Qt::Key_Return);
    aquietar();
    return {};
}

// Opens `ruta` over the root page of `destino`, as a card of that page does, with the keyboard in
// its stack; the stack.
template <typename Ruta>
tavia::Navegador *abrirSobre(Programa &p, Destino destino, Ruta ruta, const QString &desde) {
    p.principal()->ir(destino);
    tavia::Navegador *pila = p.pila(destino);
    pila->rutaActual()->setFocus(Qt::OtherFocusReason);
    (void)tavia::rutas::abrir(pila->raiz(), std::move(ruta), {.desde = desde});
    aquietar();
    return pila;
}

// The pieces drawn in `filas` (the boxes of their innermost shown widgets) that overlap another;
// empty when none does.
QString piezasQueSeTapan(const QList<QWidget *> &filas) {
    QList<std::pair<QWidget *, QRect>> piezas;
    for (QWidget *fila : filas)
        for (QWidget *w : fila->findChildren<QWidget *>()) {
            const QList<QWidget *> hijos = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            if (w->isVisible() &&
                std::none_of(hijos.cbegin(), hijos.cend(), [](QWidget *h) { return h->isVisible(); }))
                piezas.append({w, QRect(w->mapToGlobal(QPoint()), w->size())});
        }
    for (qsizetype i = 0; i < piezas.size(); ++i)
        for (qsizetype j = i + 1; j < piezas.size(); ++j)
            if (piezas[i].second.intersects(piezas[j].second))
                return quien(piezas[i].first) + u" y "_s + quien(piezas[j].first);
    return {};
}

// Whether the keyboard is in the chat's question field; what went wrong, empty when it is.
QString enLaPreguntaDelChat(Programa &p) {
    auto *chat = p.principal()->findChild<tavia::chat::ChatPage *>();
    return foco() == chat->campo() ? QString() : u"el foco está en "_s + quien(foco());
}

// One landing: the steps up to and including the key whose landing counts, then what else must
// hold once the keyboard has landed. Each returns what went wrong, empty when nothing did.
struct Llegada {
    std::function<QString(Programa &)> hacer;
    std::function<QString(Programa &)> mirar;
};

// "Reactivar el correo" pressed by keyboard on the case `id` gives, once the case is silenced from
// its menu if it is not yet.
Llegada reactivarElCorreo(std::function<QString()> id) {
    return Llegada{
        [id](Programa &p) -> QString {
            tavia::Navegador *pila =
                abrirSobre(p, Destino::radar, tavia::rutas::Expediente{id()}, u"Radar"_s);
            auto *pagina = qobject_cast<tavia::radar::ExpedientePage *>(pila->actual());
            if (!pagina ||
                !QTest::qWaitFor([pagina] { return pagina->ficha().has_value(); }, pruebas::kEspera))
                return u"la causa no abrió"_s;
            aquietar();
            if (!pagina->ficha()->causa.silenciadaDesde)
                for (const QString &paso : {u"Siguiendo"_s, u"Silenciar en el correo"_s})
                    if (const QString mal = pulsarConTab(paso); !mal.isEmpty())
                        return mal;
            if (!pagina->ficha()->causa.silenciadaDesde)
                return u"la causa no quedó silenciada"_s;
            if (!tabularHasta([](QWidget *w) { return dice(w, u"Reactivar el correo"_s); }))
                return u"Tab no llega a «Reactivar el correo»"_s;
            tecla(foco(), Qt::Key_Return);
            aquietar();
            return pagina->ficha()->causa.silenciadaDesde ? u"la causa sigue silenciada"_s : QString();
        },
        [](Programa &p) -> QString {
            if (!dice(foco(), u"Siguiendo"_s))
                return u"el foco está en "_s + quien(foco()) + u", no en «Siguiendo»"_s;
            auto *pagina = qobject_cast<tavia::radar::ExpedientePage *>(p.pila(Destino::radar)->actual());
            QList<QWidget *> filas;
            for (QWidget *h : pagina->cuerpo()->hitos())
                filas.append(h);
            return piezasQueSeTapan(filas);
        }};
}

// A question with a dozen pages of a ruling pasted into it: more than 32,767 characters.
QString preguntaLarga() {
    const QString considerando =
        u"CONSIDERANDO: Que la parte actora demanda el pago de las indemnizaciones por despido "
        u"intempestivo previstas en el artículo 188 del Código del Trabajo, y que la demandada, en su "
        u"contestación, niega los fundamentos de hecho y de derecho de la demanda. "_s;
    QString texto = u"¿Qué criterio sigue la Corte Nacional sobre esta sentencia? "_s;
    for (int parrafo = 1; texto.size() <= 40000; ++parrafo)
        texto += u"Párrafo "_s + QString::number(parrafo) + u". "_s + considerando;
    return texto.trimmed();
}

} // namespace

Q_DECLARE_METATYPE(Llegada)

class PruebaCadaControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cadaControlUnaVez();
    void llegadas_data();
    void llegadas();
};

void PruebaCadaControl::init() {
    tavia::paraPruebas::reiniciarEnlacePendiente();
    tavia::paraPruebas::reiniciarPermisoDeIa();
    // The walk presses faster than anyone: a glide started by one press ("Volver al inicio") would
    // still be moving the page at the next, so where the keyboard stands would depend on the
    // machine's speed. Views move at once, as they do for a user who asks for less motion.
    tavia::plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
}

void PruebaCadaControl::cleanup() {
    tavia::paraPruebas::capturarAperturas({});
    tavia::paraPruebas::olvidarRutas();
    tavia::chat::reiniciarLaVoz();
    tavia::plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
}

void PruebaCadaControl::cadaControlUnaVez() {
    static VozCallada voz;
    tavia::chat::usarLaVoz(voz);
    Programa p;
    Recorrido r(p);
    tavia::paraPruebas::capturarAperturas([&r](const QUrl &u) { r.fuera.append(u.toString()); });
    r.grabarLasRutas();
    QTRY_VERIFY_WITH_TIMEOUT(p.principal(), pruebas::kEspera);
    tavia::PrincipalPage *principal = p.principal();

    // Each destination's own page.
    for (Destino d : tavia::kDestinos) {
        principal->ir(d);
        tavia::Navegador *pila = p.pila(d);
        QVERIFY(pila);
        pila->alRaiz();
        r.recorrer(tavia::texto(d), pila, [] {});
        pila->alRaiz();
    }

    // Then each route's page, as the program first opened it, over the destination it was opened in;
    // the routes met on the way are walked in their turn.
    r.rutas += rutasBuscadas();
    QSet<QString> recorridas;
    for (qsizetype i = 0; i < r.rutas.size(); ++i) {
        const QString tipo = r.rutas.at(i).tipo;
        if (recorridas.contains(tipo))
            continue;
        recorridas.insert(tipo);
        QList<RutaVista> candidatas;
        for (const RutaVista &v : std::as_const(r.rutas))
            if (v.tipo == tipo)
                candidatas.append(v);
        std::function<void()> abrir;
        tavia::Navegador *pila = nullptr;
        Destino donde{};
        qsizetype controles = -1;
        for (const RutaVista &ruta : std::as_const(candidatas)) {
            principal->ir(ruta.destino);
            tavia::Navegador *aqui = p.pila(ruta.destino);
            // The stack holds the focus, so the page pushed onto it takes it.
            const auto abrirEsta = [aqui, ruta] {
                aqui->alRaiz();
                aqui->rutaActual()->setFocus(Qt::OtherFocusReason);
                ruta.abrir(aqui->raiz());
            };
            abrirEsta();
            QCOMPARE(aqui->paginas(), 2);
            aquietar();
            const qsizetype n = tavia::accesible::controlesEnOrden(aqui->rutaActual()).size();
            if (n > controles) {
                controles = n;
                abrir = abrirEsta;
                pila = aqui;
                donde = ruta.destino;
            }
            aqui->alRaiz();
        }
        principal->ir(donde);
        abrir();
        r.recorrer(tipo, pila, abrir);
        pila->alRaiz();
    }

    qInfo("no pulsados: %s", qPrintable(QStringList(r.saltados.cbegin(), r.saltados.cend()).join(u", "_s)));
    for (const QString &f : std::as_const(r.fallos))
        qWarning("%s", qPrintable(f));
    QVERIFY2(r.fallos.isEmpty(), qPrintable(QString::number(r.fallos.size()) + u" fallos, arriba"_s));
    // Every page the program can open was walked, and a case file with more movements than it shows.
    QVERIFY(recorridas.contains(u"Expediente con más actuaciones"_s));
    const QSet<QString> faltan = r.tiposInstalados - recorridas;
    QVERIFY2(faltan.isEmpty(), qPrintable(QStringList(faltan.cbegin(), faltan.cend()).join(u", "_s)));
    qInfo("%lld controles pulsados", qlonglong(r.pulsados.size()));
}

// Where the keyboard lands after an action the walk does not make (it types nothing, presses no
// shortcut, never goes back from inside what it opened): on a control a user can go on from, as
// after every press of the walk, and on the one the action leads to.
void PruebaCadaControl::llegadas_data() {
    QTest::addColumn<Llegada>("llegada");
    using tavia::Destino;
    namespace radar = tavia::radar;

    // Reactivated by keyboard, the mail's card goes: the keyboard goes to the follow button above it,
    // which the card names and which now says «Siguiendo», in view; never to the control that comes
    // after the card, a link of the movements made anew that then hides or, on a case with more
    // movements than it shows, "Ver 10 más" at the bottom of the page. The movements are laid out
    // one under the other.
    QTest::newRow("causa: Reactivar el correo") << reactivarElCorreo([] { return u"09332202500145"_s; });
    QTest::newRow("causa con más actuaciones: Reactivar el correo")
        << reactivarElCorreo([] { return causaConMasActuaciones().value_or(QString()); });

    // "Ver 10 más" by keyboard: ten more movements come, none of which takes the keyboard, so it
    // stays on the link, which they pushed down, brought into view with its ring.
    QTest::newRow("causa con más actuaciones: Ver 10 más")
        << Llegada{[](Programa &p) -> QString {
                       const QString id = causaConMasActuaciones().value_or(QString());
                       abrirSobre(p, Destino::radar, tavia::rutas::Expediente{id}, u"Radar"_s);
                       return pulsarConTab(u"Ver 10 más"_s);
                   },
                   [](Programa &p) -> QString {
                       auto *pagina = qobject_cast<radar::ExpedientePage *>(p.pila(Destino::radar)->actual());
                       if (pagina->cuerpo()->hitos().size() != radar::CuerpoDelExpediente::kPrimeros + 10)
                           return u"no se mostraron diez actuaciones más"_s;
                       return foco() && foco() == pagina->cuerpo()->verMas()
                                  ? QString()
                                  : u"el foco está en "_s + quien(foco());
                   }};

    // "Ver el PDF oficial" while the norm's record is on its way: the button, made anew as
    // "Abriendo…", keeps the keyboard, and a second Enter on it leaves nothing, the norm least of all.
    QTest::newRow("norma: Ver el PDF oficial mientras se abre") << Llegada{
        [](Programa &p) -> QString {
            tavia::Navegador *pila = abrirSobre(p, Destino::normativa,
                                                tavia::rutas::Norma{u"codigo-del-trabajo"_s}, u"Normativa"_s);
            // The record never comes; the call gives up soon, which the walk does not wait for.
            p.e.servicio().fallar(u"/api/normativa/norma/codigo-del-trabajo"_s, {prueba::Falla::colgar});
            svc::paraPruebas::fijarTopeDeLasLlamadas(2000);
            if (!tabularHasta([](QWidget *w) { return dice(w, u"Ver el PDF oficial"_s); }))
                return u"Tab no llega a «Ver el PDF oficial»"_s;
            const auto enElBoton = [] { return foco() && foco()->objectName() == u"ver-pdf"_s; };
            for (int vez = 0; vez < 2; ++vez) {
                tecla(foco(), Qt::Key_Return);
                if (!QTest::qWaitFor(enElBoton, pruebas::kEspera))
                    return u"tras Enter, el foco está en "_s + quien(foco());
                if (!qobject_cast<tavia::normativa::NormaPage *>(pila->actual()))
                    return u"Enter dejó la norma"_s;
            }
            return {};
        },
        [](Programa &) -> QString {
            return foco()->objectName() == u"ver-pdf"_s ? QString() : u"el foco está en "_s + quien(foco());
        }};

    // A figure's block opened by the pointer, while the keyboard is in the search field, and closed
    // with Esc: the keyboard goes to the block clicked, as it would to one pressed by key.
    QTest::newRow("jurimetría: cifra abierta con el puntero y Esc") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::jurimetria);
            aquietar();
            tavia::Navegador *pila = p.pila(Destino::jurimetria);
            QWidget *bloque = nullptr;
            const auto unaCifra = [&] {
                for (auto *b : pila->raiz()->findChildren<tavia::Pulsable *>())
                    if (!bloque && b->isVisible() && nombreAccesible(b).startsWith(u"Ver las causas de "_s))
                        bloque = b;
                return bloque != nullptr;
            };
            if (!QTest::qWaitFor(unaCifra, pruebas::kEspera))
                return u"no hay una cifra que abra sus causas"_s;
            // Scrolled to by the wheel, as a user would before clicking.
            tavia::accesible::aLaVista(bloque, bloque->rect());
            aquietar();
            if (const QString fuera = fueraDeLaVista(bloque, bloque->rect()); !fuera.isEmpty())
                return u"la cifra no se ve: "_s + fuera;
            if (foco() == bloque)
                return u"la cifra ya tenía el teclado"_s;
            bloque->setProperty("clicada", true);
            QTest::mouseClick(bloque, Qt::LeftButton, {}, bloque->rect().center());
            aquietar();
            if (pila->paginas() != 2)
                return u"el clic no abrió las causas de la cifra"_s;
            tecla(foco(), Qt::Key_Escape);
            aquietar();
            return pila->paginas() == 1 ? QString() : u"Esc no cerró las causas de la cifra"_s;
        },
        [](Programa &) -> QString {
            return foco() && foco()->property("clicada").toBool() ? QString()
                                                                  : u"el foco está en "_s + quien(foco());
        }};

    // A question pasted into the chat's field, a dozen pages of a ruling, longer than what Qt's own
    // field keeps (32,767 characters), is kept and sent whole.
    QTest::newRow("chat: una consulta pegada de más de 32.767 caracteres") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::chat);
            aquietar();
            auto *chat = p.principal()->findChild<tavia::chat::ChatPage *>();
            const QString pregunta = preguntaLarga();
            chat->campo()->setFocus(Qt::TabFocusReason);
            QApplication::clipboard()->setText(pregunta);
            QTest::keySequence(chat->campo(), QKeySequence::Paste);
            if (chat->campo()->text() != pregunta)
                return u"el campo guarda "_s + QString::number(chat->campo()->text().size()) + u" de "_s +
                       QString::number(pregunta.size()) + u" caracteres"_s;
            p.e.servicio().limpiarRegistro();
            tecla(foco(), Qt::Key_Return);
            aquietar();
            const auto enviadas = p.e.servicio().registroDe(u"/api/chat/consultas"_s);
            if (enviadas.size() != 1)
                return u"se enviaron "_s + QString::number(enviadas.size()) + u" consultas"_s;
            const QString enviada =
                QJsonDocument::fromJson(enviadas.first().cuerpo).object().value(u"Pregunta"_s).toString();
            return enviada == pregunta
                       ? QString()
                       : u"se enviaron "_s + QString::number(enviada.size()) + u" caracteres"_s;
        },
        enLaPreguntaDelChat};

    // Another wording chosen to compare with: the chip that shows it is named by it too.
    QTest::newRow("redacción: Comparar con otra") << Llegada{
        [](Programa &p) -> QString {
            const QList<RutaVista> rutas = rutasBuscadas();
            const auto redaccion = std::find_if(rutas.cbegin(), rutas.cend(),
                                                [](const RutaVista &r) { return r.tipo == u"Redaccion"_s; });
            if (redaccion == rutas.cend())
                return u"no hay un artículo con varias redacciones"_s;
            p.principal()->ir(Destino::normativa);
            tavia::Navegador *pila = p.pila(Destino::normativa);
            pila->rutaActual()->setFocus(Qt::OtherFocusReason);
            redaccion->abrir(pila->raiz());
            aquietar();
            auto *pagina = qobject_cast<tavia::normativa::RedaccionPage *>(pila->actual());
            if (!pagina || !pagina->comparador() || !pagina->comparador()->chip())
                return u"la redacción no tiene con qué compararse"_s;
            tavia::Pulsable *chip = pagina->comparador()->chip()->boton();
            const QString antes = nombreAccesible(chip);
            if (!tabularHasta([chip](QWidget *w) { return w == chip; }))
                return u"Tab no llega al chip de la comparación"_s;
            tecla(foco(), Qt::Key_Return);
            aquietar();
            auto *opciones = qobject_cast<QAbstractItemView *>(foco());
            if (!opciones)
                return u"no se abrieron las redacciones que elegir"_s;
            for (int i = 0;
                 i < opciones->model()->rowCount() && opciones->currentIndex().data().toString() == antes;
                 ++i)
                tecla(opciones, Qt::Key_Down);
            tecla(opciones, Qt::Key_Return);
            aquietar();
            return nombreAccesible(chip) == antes ? u"el chip sigue nombrado «"_s + antes + u'»' : QString();
        },
        [](Programa &p) -> QString {
            auto *pagina =
                qobject_cast<tavia::normativa::RedaccionPage *>(p.pila(Destino::normativa)->actual());
            tavia::normativa::ChipDeRedaccion *chip = pagina->comparador()->chip();
            return nombreAccesible(chip->boton()) == chip->texto()
                       ? QString()
                       : u"el chip muestra «"_s + chip->texto() + u"» y se nombra «"_s +
                             nombreAccesible(chip->boton()) + u'»';
        }};

    // Confirming a trial number by its button: the step that asks shows with the keyboard in it.
    QTest::newRow("radar: Seguir una causa") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::radar);
            aquietar();
            if (!tabularHasta([](QWidget *w) { return w->objectName() == u"numeroDeJuicio"_s; }))
                return u"Tab no llega al número de juicio"_s;
            QTest::keyClicks(foco(), u"09332202500777"_s);
            if (!tabularHasta([](QWidget *w) { return dice(w, u"Seguir una causa"_s); }, 4))
                return u"Tab no llega a «Seguir una causa»"_s;
            tecla(foco(), Qt::Key_Space);
            aquietar();
            return {};
        },
        [](Programa &p) -> QString {
            auto *tablero = p.pila(Destino::radar)->raiz()->findChild<radar::RadarPage *>();
            if (!tablero->confirmar() || !tablero->confirmar()->isVisible())
                return u"no se pide confirmar"_s;
            const QList<QWidget *> controles = tavia::accesible::controlesEnOrden(tablero->confirmar());
            return foco() == controles.value(0) ? QString() : u"el foco está en "_s + quien(foco());
        }};

    // The next page of a long norm's index: the keyboard stays on the link, in view.
    QTest::newRow("norma: Cargar más artículos") << Llegada{
        [](Programa &p) -> QString {
            abrirSobre(p, Destino::normativa, tavia::rutas::Norma{u"codigo-civil"_s}, u"Normativa"_s);
            return pulsarConTab(u"Cargar más artículos"_s);
        },
        [](Programa &p) -> QString {
            auto *norma = qobject_cast<tavia::normativa::NormaPage *>(p.pila(Destino::normativa)->actual());
            if (norma->modelo().rowCount() <= 50)
                return u"no se cargaron más artículos"_s;
            return foco() == norma->enlaceMas() ? QString() : u"el foco está en "_s + quien(foco());
        }};

    // Esc from the PDF's search, opened by its button, gives the keyboard back to that button.
    QTest::newRow("PDF: Esc en la búsqueda") << Llegada{
        [](Programa &p) -> QString {
            tavia::Navegador *pila = abrirSobre(p, Destino::normativa,
                                                tavia::rutas::Norma{u"codigo-del-trabajo"_s}, u"Normativa"_s);
            if (const QString mal = pulsarConTab(u"Ver el PDF oficial"_s); !mal.isEmpty())
                return mal;
            auto *visor = qobject_cast<tavia::normativa::VisorDePdf *>(pila->actual());
            if (!visor ||
                !QTest::qWaitFor([visor] { return visor->buscador() != nullptr; }, pruebas::kEspera))
                return u"el PDF no abrió"_s;
            if (!tabularHasta([visor](QWidget *w) { return w == visor->botonBuscar(); }, 20))
                return u"Tab no llega al botón de buscar"_s;
            tecla(foco(), Qt::Key_Return);
            if (foco() != visor->campo())
                return u"la búsqueda no tomó el teclado"_s;
            tecla(foco(), Qt::Key_Escape);
            aquietar();
            return {};
        },
        [](Programa &p) -> QString {
            auto *visor = qobject_cast<tavia::normativa::VisorDePdf *>(p.pila(Destino::normativa)->actual());
            if (!visor)
                return u"Esc cerró el PDF"_s;
            return foco() == visor->botonBuscar() ? QString() : u"el foco está en "_s + quien(foco());
        }};

    // The home page's question, typed and sent with Enter, opens the chat with the keyboard in its
    // question field, for the next question.
    QTest::newRow("inicio: la pregunta") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::inicio);
            aquietar();
            if (!foco() || !foco()->testAttribute(Qt::WA_InputMethodEnabled))
                return u"la pregunta del inicio no tiene el teclado, que está en "_s + quien(foco());
            QTest::keyClicks(foco(), u"Plazo para apelar una sentencia"_s);
            tecla(foco(), Qt::Key_Return);
            aquietar();
            return p.principal()->puesto() == Destino::chat ? QString() : u"no se abrió el chat"_s;
        },
        enLaPreguntaDelChat};

    // "Nueva consulta" beside an open conversation leaves the keyboard in the question field.
    QTest::newRow("chat: Nueva consulta") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::chat);
            auto *chat = p.principal()->findChild<tavia::chat::ChatPage *>();
            if (!QTest::qWaitFor([chat] { return !chat->turno().conversaciones().isEmpty(); }, 20000))
                return u"el historial no cargó"_s;
            if (!chat->dosColumnas())
                return u"el historial no está al lado de la conversación"_s;
            (void)pruebas::esperar(chat->turno().abrir(chat->turno().conversaciones().first().id));
            aquietar();
            if (!tabularHasta([chat](QWidget *w) { return w == chat->historial()->nueva(); }))
                return u"Tab no llega a «Nueva consulta»"_s;
            tecla(foco(), Qt::Key_Return);
            aquietar();
            return {};
        },
        enLaPreguntaDelChat};

    // Shift+F10 on a conversation of the history opens its menu with the keyboard on its first entry.
    QTest::newRow("historial: Mayús+F10") << Llegada{
        [](Programa &p) -> QString {
            p.principal()->ir(Destino::chat);
            auto *chat = p.principal()->findChild<tavia::chat::ChatPage *>();
            if (!QTest::qWaitFor([chat] { return !chat->turno().conversaciones().isEmpty(); }, 20000))
                return u"el historial no cargó"_s;
            aquietar();
            if (!tabularHasta([](QWidget *w) { return dice(w, u"Conversaciones"_s); }))
                return u"Tab no llega a las conversaciones"_s;
            QTest::keyClick(foco(), Qt::Key_F10, Qt::ShiftModifier);
            aquietar();
            return {};
        },
        [](Programa &p) -> QString {
            for (auto *fila : p.principal()->findChildren<tavia::chat::FilaDeConversacion *>())
                if (fila->menuAbierto())
                    return foco() == fila->entradasDelMenu().value(0) ? QString()
                                                                      : u"el foco está en "_s + quien(foco());
            return u"no se abrió el menú"_s;
        }};
}

void PruebaCadaControl::llegadas() {
    QFETCH(Llegada, llegada);
    Programa p;
    QTRY_VERIFY_WITH_TIMEOUT(p.principal(), pruebas::kEspera);
    QCOMPARE(llegada.hacer(p), QString());
    QCOMPARE(malaLlegada(foco()), QString());
    QCOMPARE(llegada.mirar(p), QString());
}

QTEST_MAIN(PruebaCadaControl)
#include "prueba_cada_control.moc"
