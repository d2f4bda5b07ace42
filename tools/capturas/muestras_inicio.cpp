// Samples of the home screen, the account page and the consent sheet.
#include "muestras.h"

#include "inicio.h"
#include "perfil.h"
#include "piezas/permiso_de_ia.h"
#include "security/credentials_service.h"
#include "security/session.h"
#include "sesion/sesion.h"

#include "piezas/campo.h"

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

QWidget *conFila(const QString &fila, const QString &escrito = {}) {
    auto *w = new QWidget;
    PerfilPage *p = perfil(w);
    p->fila(fila)->pulsar();
    if (!escrito.isEmpty())
        p->formulario()->campos().value(0)->setTexto(escrito);
    return w;
}

// The password form as it stands after the service refused the change.
QWidget *claveRechazada() {
    auto *w = new QWidget;
    PerfilPage *p = perfil(w);
    p->fila(u"Cambiar contraseña"_s)->pulsar();
    const auto campos = p->formulario()->campos();
    campos.at(0)->setTexto(u"Clave.2023"_s);
    campos.at(1)->setTexto(u"Quito.2025"_s);
    campos.at(2)->setTexto(u"Quito.2025"_s);
    p->formulario()->poner(u"La contraseña actual no es correcta."_s, true);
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
    {u"perfil-clave"_s, [] { return conFila(u"Cambiar contraseña"_s, u"Clave.2024"_s); }, false},
    {u"perfil-clave-rechazada"_s, claveRechazada, false},
    {u"perfil-baja"_s, [] { return conFila(u"Eliminar mi cuenta"_s, u"ana.torres@"_s); }, false},
    {u"perfil-sin-leer"_s, [] { return conFila(u"Editar perfil"_s); }, false},
    {u"hoja-permiso"_s, [] { return conHoja([](QWidget *w) { hojaDePermisoDeIa(w, false); }); }, false},
    {u"hoja-permiso-dado"_s, [] { return conHoja([](QWidget *w) { hojaDePermisoDeIa(w, true); }); }, false},
    {u"hoja-salir"_s,
     [] {
         return conHoja([](QWidget *w) { w->findChild<PerfilPage *>()->fila(u"Cerrar sesión"_s)->pulsar(); });
     },
     false},
});

} // namespace
