// Samples of the keyboard's focus ring on each kind of control, as Tab leaves it.
#include "muestras.h"

#include "acceso.h"
#include "inicio.h"
#include "piezas/boton_magenta.h"
#include "piezas/campo.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/hoja.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/ir_arriba.h"
#include "piezas/navegacion.h"
#include "piezas/parrafo.h"
#include "piezas/permiso_de_ia.h"
#include "piezas/texto.h"
#include "principal.h"
#include "rutas_del_programa.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"
#include "tema/letra.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace capturas {

QWidget *conFoco(QWidget *w, std::function<QWidget *()> objetivo) {
    QTimer::singleShot(0, w, [w, objetivo] {
        QTimer::singleShot(0, w, [objetivo] {
            // The window gave its first control the focus when it came up, without a ring: from
            // the keyboard it comes anew.
            if (QWidget *o = objetivo()) {
                o->clearFocus();
                o->setFocus(Qt::TabFocusReason);
            }
        });
    });
    return w;
}

} // namespace capturas

namespace {

using capturas::conFoco;

QWidget *enFila(QWidget *pieza) {
    auto *caja = new QWidget;
    auto *f = new QHBoxLayout(caja);
    f->setContentsMargins(0, 0, 0, 0);
    f->addWidget(pieza, 0, Qt::AlignVCenter);
    f->addStretch(1);
    return caja;
}

// A piece alone on the page, ringed.
QWidget *sola(const QString &titulo, QWidget *pieza, bool ancha = false) {
    QWidget *pagina = capturas::pagina({{titulo, ancha ? pieza : enFila(pieza)}}, 640);
    return conFoco(pagina, [pieza] { return pieza; });
}

Sesion *sesionDeMuestra(QObject *dueno) {
    auto &s = svc::Session::current();
    s.user.logonName = u"ana.torres@torresasociados.ec"_s;
    s.user.name = u"Ana Lucía Torres Vela"_s;
    s.user.email = u"ana.torres@torresasociados.ec"_s;
    return new Sesion(svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()),
                      dueno);
}

Sesion &sesionDeLaBarra() {
    static Sesion s(svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
    return s;
}

// A detail page pushed from the radar, the keyboard on its back link "Radar".
QWidget *vuelta() {
    auto *pagina = new PantallaDeDetalle({.titulo = u"Causa 09332-2025-00777"_s,
                                          .tituloMono = true,
                                          .seleccionable = false,
                                          .anchoMaximo = 1180,
                                          .volverA = u"Radar"_s},
                                         {new Texto(u"Actuaciones de la causa."_s, Letra::manrope(13))});
    return conFoco(pagina, [pagina] { return pagina->cabecera()->vuelta(); });
}

// The home page with the focus on its avatar, or on its second card.
QWidget *inicio(bool avatar) {
    auto *w = new QWidget;
    auto *pagina = new InicioPage(sesionDeMuestra(w), {}, {}, w);
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pagina);
    return conFoco(w, [pagina, avatar]() -> QWidget * {
        if (avatar)
            return pagina->findChild<QWidget *>(u"avatar"_s);
        return pagina->findChildren<QWidget *>(u"modulo"_s).value(1);
    });
}

// The main page with the focus on the radar's entry of the bar, dot included.
QWidget *barra() {
    instalarLasRutas(Clientes{});
    auto *p = new PrincipalPage(sesionDeLaBarra(), Clientes{}, Destino::inicio, [] {});
    p->alCambiarSinRevisar(true);
    return conFoco(p, [p]() -> QWidget * {
        auto *b = p->findChild<BarraInferior *>(u"barra"_s);
        return b ? b->entrada(Destino::radar) : nullptr;
    });
}

Navegador *destino() {
    auto *raiz = new QWidget;
    auto *c = new QVBoxLayout(raiz);
    c->setContentsMargins(16, 16, 16, 16);
    c->addWidget(new Texto(u"Mi cuenta"_s, Letra::manrope(20, {.color = &Colores::tinta, .peso = 700})));
    c->addStretch(1);
    return new Navegador(raiz);
}

// The consent sheet with the focus on its main button.
QWidget *botonDeHoja() {
    Navegador *n = destino();
    QTimer::singleShot(0, n, [n] { hojaDePermisoDeIa(n, false); });
    return conFoco(n, [n]() -> QWidget * {
        auto *h = n->findChild<HojaDeDecision *>();
        return h ? h->botonPrincipal() : nullptr;
    });
}

// A picker with the keyboard on its third row.
QWidget *opcion() {
    Navegador *n = destino();
    QList<OpcionDeHoja> opciones;
    for (const QString &t : {u"Civil"_s, u"Laboral"_s, u"Penal"_s, u"Tributario"_s, u"Constitucional"_s})
        opciones.append({.valor = t.toLower(), .texto = t, .cuantas = std::nullopt});
    QTimer::singleShot(0, n, [n, opciones] { elegirEnHoja(n, opciones, u"Materia"_s, false); });
    return conFoco(n, [n]() -> QWidget * {
        auto *lista = n->findChild<QAbstractItemView *>();
        if (lista) {
            lista->setFocus(Qt::TabFocusReason);
            lista->setCurrentIndex(lista->model()->index(2, 0));
        }
        return lista;
    });
}

// The main page after the keyboard left its ring on the radar's entry and the pointer pressed
// "Inicio": no entry keeps a ring.
QWidget *barraTrasUnClic() {
    QWidget *p = barra();
    QTimer::singleShot(0, p, [p] {
        QTimer::singleShot(0, p, [p] {
            QTimer::singleShot(0, p, [p] {
                auto *b = p->findChild<BarraInferior *>(u"barra"_s);
                QWidget *inicio = b ? b->entrada(Destino::inicio) : nullptr;
                if (!inicio)
                    return;
                const QPointF centro = QRectF(inicio->rect()).center();
                for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent e(t, centro, inicio->mapToGlobal(centro), Qt::LeftButton,
                                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                    QApplication::sendEvent(inicio, &e);
                }
            });
        });
    });
    return p;
}

// The sign-in page with the keyboard on its "Volver al inicio" under the card.
QWidget *volverAlInicio() {
    auto *w = new QWidget;
    auto *p = new AccesoPage(
        sesionDeLaBarra(), Clientes{}, false, [] {}, [] {}, w);
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(p);
    return conFoco(w, [p] { return p->findChild<QWidget *>(u"volverAlInicio"_s); });
}

// The consent sheet with the keyboard on its link to the privacy policy.
QWidget *privacidad() {
    Navegador *n = destino();
    QTimer::singleShot(0, n, [n] { hojaDePermisoDeIa(n, false); });
    return conFoco(n, [n]() -> QWidget * {
        for (auto *p : n->findChildren<Pulsable *>())
            if (p->etiqueta() == u"Política de privacidad"_s)
                return p;
        return nullptr;
    });
}

// A long detail page scrolled down, with the keyboard on its round "Volver al inicio".
QWidget *irArriba() {
    QList<QWidget *> bloques;
    for (int i = 1; i <= 40; ++i)
        bloques.append(
            new Texto(u"Actuación "_s + QString::number(i) + u" de la causa."_s, Letra::manrope(13)));
    auto *pagina = new PantallaDeDetalle({.titulo = u"Causa 09332-2025-00777"_s,
                                          .tituloMono = true,
                                          .seleccionable = false,
                                          .anchoMaximo = 1180,
                                          .volverA = u"Radar"_s},
                                         bloques);
    QScrollBar *barra = pagina->cuerpo()->vista()->verticalScrollBar();
    QObject::connect(barra, &QScrollBar::rangeChanged, barra, [barra] { barra->setValue(barra->maximum()); });
    return conFoco(pagina, [pagina] { return pagina->cuerpo()->irArriba()->boton(); });
}

QWidget *campo() {
    auto *c = new Campo(u"Correo o usuario"_s, OpcionesDeCampo{.pista = u"nombre@estudiojuridico.ec"_s});
    QWidget *pagina = capturas::pagina({{u"Campo"_s, c}}, 640);
    return conFoco(pagina, [c] { return c->controlador(); });
}

const capturas::Registrar registrar({
    {u"foco-boton"_s, [] { return sola(u"Botón"_s, new BotonMagenta(u"Iniciar sesión"_s, [] {}), true); }},
    {u"foco-enlace"_s,
     [] {
         return sola(u"Enlace"_s,
                     new Enlace(u"¿Olvidaste tu contraseña?"_s,
                                Letra::manrope(13, {.color = &Colores::magenta, .peso = 600}), [] {}));
     }},
    {u"foco-chip"_s, [] { return sola(u"Chip"_s, new ChipDesplegable(u"Materia"_s, [] {})); }},
    {u"foco-vuelta"_s, vuelta, false},
    {u"foco-campo"_s, campo},
    {u"foco-tarjeta"_s, [] { return inicio(false); }, false},
    {u"foco-avatar"_s, [] { return inicio(true); }, false},
    {u"foco-barra"_s, barra, false},
    {u"foco-boton-de-hoja"_s, botonDeHoja, false},
    {u"foco-opcion"_s, opcion, false},
    {u"foco-centrado"_s,
     [] { return sola(u"Enlace centrado"_s, new EnlaceCentrado(u"Ver las 24 categorías"_s, [] {}), true); }},
    {u"foco-barra-tras-clic"_s, barraTrasUnClic, false},
    {u"foco-volver-al-inicio"_s, volverAlInicio, false},
    {u"foco-privacidad"_s, privacidad, false},
    {u"foco-ir-arriba"_s, irArriba, false},
    {u"foco-enlace-de-tramos"_s,
     [] {
         auto *texto = new TextoConTramos(
             {Tramo{u"Reformado por "_s, std::nullopt, std::nullopt},
              Tramo{u"Ley Orgánica de Apoyo Humanitario"_s, 600, Tinta(&Colores::magenta)}},
             Letra::manrope(11, {.alto = 1.5, .color = &Colores::texto}));
         auto *enlace = new Pulsable(
             texto, [] {}, u"Reformado por la Ley Orgánica de Apoyo Humanitario"_s);
         enlace->rodearTexto(texto);
         return sola(u"Enlace de tramos"_s, enlace, true);
     }},
    {u"foco-enlace-de-parrafo"_s,
     [] {
         auto *p = new Parrafo({Trozo{.texto = u"Juicio "_s},
                                Trozo{.texto = u"17731-2018-01234"_s, .color = Tinta(&Colores::magenta)}},
                               Letra::manrope(12, {.color = &Colores::tinta, .peso = 600}));
         p->setAlineacion(Qt::AlignRight);
         auto *enlace = new Pulsable(
             p, [] {}, u"Abrir la causa 17731-2018-01234"_s, 0);
         enlace->rodearTexto(p);
         return sola(u"Enlace de párrafo"_s, enlace, true);
     }},
});

} // namespace
