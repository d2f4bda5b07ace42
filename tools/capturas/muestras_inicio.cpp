// Samples of the home screen, the account page and the consent sheet.
#include "muestras.h"

#include "inicio.h"
#include "perfil.h"
#include "piezas/campo.h"
#include "piezas/hoja_de_decision.h"
#include "piezas/permiso_de_ia.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "servicio.h"
#include "sesion/sesion.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

Sesion *sesionDeMuestra(QObject *dueno) {
    auto &s = svc::Session::current();
    s.user.logonName = u"ana.torres@torresasociados.ec"_s;
    s.user.name = u"Ana Lucía Torres Vela"_s;
    s.user.email = u"ana.torres@torresasociados.ec"_s;
    return new Sesion(svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()),
                      dueno);
}

QWidget *inicio() {
    auto *w = new QWidget;
    auto *pagina = new InicioPage(sesionDeMuestra(w), {}, {}, w);
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pagina);
    return w;
}

PerfilPage *perfil(QWidget *w) {
    auto *pagina = new PerfilPage(sesionDeMuestra(w), Clientes{}, {}, w);
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pagina);
    return pagina;
}

// A row of the account page, found by its text as a person would.
Pulsable *fila(QWidget *p, const QString &texto) {
    for (auto *f : p->findChildren<Pulsable *>(u"opcion"_s))
        if (f->etiqueta() == texto)
            return f;
    return nullptr;
}

Campo *campo(QWidget *p, const QString &nombre) {
    return p->findChild<PerfilPage::Formulario *>()->findChild<Campo *>(nombre);
}

// The page with the form of a row open and, when given, something typed into one of its fields.
QWidget *conFila(const QString &texto, const QString &nombreDelCampo = {}, const QString &escrito = {}) {
    auto *w = new QWidget;
    PerfilPage *p = perfil(w);
    fila(p, texto)->pulsar();
    if (!escrito.isEmpty())
        campo(p, nombreDelCampo)->setTexto(escrito);
    return w;
}

// The password form as it stands after the service refused the change: Ana typed a current
// password that is not hers.
QWidget *claveRechazada() {
    auto *w = new QWidget;
    auto &servicio = capturas::servicioDeMuestra(w);
    PerfilPage *p = perfil(w);
    const QString ana = u"ana.torres@torresasociados.ec"_s;
    svc::Session::current().authToken = servicio.emitirToken(ana, 0);
    fila(p, u"Cambiar contraseña"_s)->pulsar();
    campo(p, u"claveActual"_s)->setTexto(u"Clave.2023"_s);
    campo(p, u"claveNueva"_s)->setTexto(u"Quito.2025"_s);
    campo(p, u"claveRepetida"_s)->setTexto(u"Quito.2025"_s);
    auto *form = p->findChild<PerfilPage::Formulario *>();
    form->findChild<BotonPlano *>(u"principal"_s)->pulsar();
    capturas::esperarA([form] { return !form->ocupado(); });
    return w;
}

QWidget *conHoja(std::function<void(QWidget *)> abrir) {
    auto *w = new QWidget;
    perfil(w);
    QTimer::singleShot(0, w, [w, abrir] { abrir(w); });
    return w;
}

const capturas::Registrar registrar({
    {u"inicio"_s, inicio, false},
    {u"perfil"_s,
     [] {
         auto *w = new QWidget;
         perfil(w);
         return w;
     },
     false},
    {u"perfil-clave"_s, [] { return conFila(u"Cambiar contraseña"_s, u"claveActual"_s, u"Clave.2024"_s); },
     false},
    {u"perfil-clave-rechazada"_s, claveRechazada, false},
    {u"perfil-baja"_s,
     [] { return conFila(u"Eliminar mi cuenta"_s, u"correoDeConfirmacion"_s, u"ana.torres@"_s); }, false},
    {u"perfil-sin-leer"_s, [] { return conFila(u"Editar perfil"_s); }, false},
    {u"hoja-permiso"_s, [] { return conHoja([](QWidget *w) { hojaDePermisoDeIa(w, false); }); }, false},
    {u"hoja-permiso-dado"_s, [] { return conHoja([](QWidget *w) { hojaDePermisoDeIa(w, true); }); }, false},
    {u"hoja-salir"_s, [] { return conHoja([](QWidget *w) { fila(w, u"Cerrar sesión"_s)->pulsar(); }); },
     false},
});

} // namespace
