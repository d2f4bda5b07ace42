// The screens of a user who is not signed in, in their main states.
#include "muestras.h"

#include "acceso.h"
#include "bienvenida.h"
#include "codigo_por_correo.h"
#include "piezas/campo.h"
#include "sesion/sesion.h"

#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace capturas {

struct MuestraDeAcceso {
    static Sesion &sesion() {
        static Sesion *s = [] {
            svc::AppConfig config;
            config.allowUserRegister = true;
            config.userRegisterType = u"USER"_s;
            config.allowRecoveryMailAccount = true;
            return new Sesion(config, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
        }();
        return *s;
    }

    static AccesoPage *pagina(bool crear = false) {
        return new AccesoPage(
            sesion(), Clientes{}, crear, [] {}, [] {});
    }

    static QWidget *entrar(bool conError) {
        auto *p = pagina();
        p->campoUsuario()->setTexto(u"luis.mera@meraycia.ec"_s);
        p->campoClave()->setTexto(u"Mera#2024"_s);
        if (conError) {
            p->_error = u"El usuario o la contraseña no son correctos."_s;
            p->_reconstruir();
        }
        return p;
    }

    static QWidget *empresas() {
        auto *p = pagina();
        QList<svc::OrganizationResult> lista;
        lista.append(svc::OrganizationResult{410, u"Mera & Cía. Consultores Legales"_s});
        lista.append(svc::OrganizationResult{411, u"Fundación Justicia Manabí"_s});
        p->_empresas = lista;
        p->_reconstruir();
        return p;
    }

    static QWidget *alta() {
        auto *p = pagina(true);
        auto *a = p->alta();
        a->campoNombre()->setTexto(u"María José Andrade Cevallos"_s);
        a->campoCorreo()->setTexto(u"mj.andrade@andradecevallos.ec"_s);
        a->campoClave()->setTexto(u"Andrade.2024"_s);
        a->terminos()->casilla()->pulsar();
        return p;
    }

    static QWidget *recuperar(int etapa) {
        auto *p = pagina();
        p->campoUsuario()->setTexto(u"  mj.andrade@andradecevallos.ec "_s);
        p->_paso = AccesoPage::Paso::recuperar;
        p->_reconstruir();
        auto *r = p->recuperacion();
        if (etapa == 1) {
            r->_sinCuenta = true;
        } else {
            r->_etapa = 2;
            r->caja()->entrada()->setText(u"111111"_s);
            r->campoNueva()->setTexto(u"Andrade.2025"_s);
            r->campoConfirmacion()->setTexto(u"Andrade.2025"_s);
            r->_estado = codigo::Estado::deFallo(codigo::kVencido, true);
        }
        r->_refrescar();
        return p;
    }

    static QWidget *verificar(bool existente) {
        auto *p = pagina();
        p->_correoPorVerificar =
            existente ? u"pedro.salazar@gmail.com"_s : u"mj.andrade@andradecevallos.ec"_s;
        p->_paso = existente ? AccesoPage::Paso::sinVerificar : AccesoPage::Paso::verificar;
        p->_reconstruir();
        p->verificacion()->caja()->entrada()->setText(u"4829"_s);
        // Focused once the window is up, so that the marked box shows.
        QTimer::singleShot(0, p->verificacion()->caja()->entrada(),
                           [e = p->verificacion()->caja()->entrada()] { e->setFocus(); });
        return p;
    }
};

namespace {

using M = MuestraDeAcceso;

Registrar acceso({
    {u"bienvenida"_s,
     [] {
         return static_cast<QWidget *>(new BienvenidaPage(
             true, [] {}, [] {}));
     },
     false},
    {u"acceso-entrar"_s, [] { return M::entrar(false); }, false},
    {u"acceso-entrar-error"_s, [] { return M::entrar(true); }, false},
    {u"acceso-empresas"_s, [] { return M::empresas(); }, false},
    {u"acceso-alta"_s, [] { return M::alta(); }, false},
    {u"acceso-recuperar-correo"_s, [] { return M::recuperar(1); }, false},
    {u"acceso-recuperar-codigo"_s, [] { return M::recuperar(2); }, false},
    {u"acceso-verificar"_s, [] { return M::verificar(false); }, false},
    {u"acceso-sin-verificar"_s, [] { return M::verificar(true); }, false},
});

} // namespace

} // namespace capturas
