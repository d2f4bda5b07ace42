// The screens of a user who is not signed in, in their main states. Each gets there as a user does:
// typing into the fields it finds, pressing its buttons and letting the local fake service answer.
#include "muestras.h"

#include "acceso.h"
#include "bienvenida.h"
#include "codigo_por_correo.h"
#include "piezas/campo.h"
#include "piezas/parrafo.h"
#include "proxy/registro.h"
#include "sesion/sesion.h"

#include <QLineEdit>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

const QString kMaria = u"mj.andrade@andradecevallos.ec"_s;

Sesion &sesion() {
    static Sesion *s = [] {
        svc::AppConfig config;
        config.allowUserRegister = true;
        config.userRegisterType = u"USER"_s;
        config.allowRecoveryMailAccount = true;
        return new Sesion(config, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
    }();
    return *s;
}

AccesoPage *pagina(bool crear = false) {
    return new AccesoPage(
        sesion(), Clientes{}, crear, [] {}, [] {});
}

// The pieces of a screen, found by name as a person finds them.
template <typename T> T *pieza(const QWidget *raiz, const QString &nombre) {
    return raiz->findChild<T *>(nombre);
}
Campo *campo(const QWidget *raiz, const QString &nombre) {
    return pieza<Campo>(raiz, nombre);
}
void pulsar(const QWidget *raiz, const QString &nombre) {
    pieza<BotonDeFormulario>(raiz, nombre)->pulsar();
}

// Signs in with what is typed, and waits for the service's answer.
void entrar(AccesoPage *p, const QString &usuario, const QString &clave) {
    campo(p, u"usuario"_s)->setTexto(usuario);
    campo(p, u"clave"_s)->setTexto(clave);
    pulsar(p, u"entrar"_s);
    capturas::esperarA([p] { return !p->ocupado(); });
}

QWidget *entrada(bool conError) {
    auto *p = pagina();
    if (!conError) {
        campo(p, u"usuario"_s)->setTexto(u"luis.mera@meraycia.ec"_s);
        campo(p, u"clave"_s)->setTexto(u"Mera#2024"_s);
        return p;
    }
    // A password that is not his, as long as his own: the service refuses the pair.
    capturas::servicioDeMuestra(p);
    entrar(p, u"luis.mera@meraycia.ec"_s, u"Mera#2023"_s);
    return p;
}

// His user reaches two companies.
QWidget *empresas() {
    auto *p = pagina();
    capturas::servicioDeMuestra(p);
    entrar(p, u"luis.mera@meraycia.ec"_s, u"Mera#2024"_s);
    return p;
}

void rellenarElAlta(AccesoPage *p) {
    auto *a = p->findChild<AccesoPage::Alta *>(u"alta"_s);
    campo(a, u"nombre"_s)->setTexto(u"María José Andrade Cevallos"_s);
    campo(a, u"correo"_s)->setTexto(kMaria);
    campo(a, u"clave"_s)->setTexto(u"Andrade.2024"_s);
    pieza<Pulsable>(a, u"casilla"_s)->pulsar();
}

QWidget *alta() {
    auto *p = pagina(true);
    rellenarElAlta(p);
    return p;
}

// María José's account, made before on the fake.
void cuentaDeMaria() {
    bool hecha = false;
    [](bool &hecha) -> QCoro::Task<> {
        co_await Clientes{}.registro.crear(true, u"Andrade.2024"_s, kMaria, u"María José Andrade Cevallos"_s);
        hecha = true;
    }(hecha);
    capturas::esperarA([&hecha] { return hecha; });
}

// Stage 1: an address the service has no account for. Stage 2: the code of her account has expired.
QWidget *recuperar(int etapa) {
    auto *p = pagina();
    capturas::servicioDeMuestra(p);
    if (etapa == 2)
        cuentaDeMaria();
    campo(p, u"usuario"_s)->setTexto(u"  "_s + kMaria + u" "_s);
    pieza<Enlace>(p, u"olvido"_s)->pulsar();
    auto *r = p->findChild<RecuperarContrasena *>(u"recuperacion"_s);
    pulsar(r, u"enviar"_s);
    capturas::esperarA([r] { return !r->enviando(); });
    if (etapa == 2) {
        pieza<QLineEdit>(r, u"entradaDelCodigo"_s)->setText(u"111111"_s);
        campo(r, u"claveNueva"_s)->setTexto(u"Andrade.2025"_s);
        campo(r, u"confirmacion"_s)->setTexto(u"Andrade.2025"_s);
        pulsar(r, u"guardar"_s);
        capturas::esperarA([r] { return !r->guardando(); });
    }
    return p;
}

// Right after her sign-up, or for Pedro's account that was never verified; four digits typed.
QWidget *verificar(bool existente) {
    auto *p = pagina(!existente);
    capturas::servicioDeMuestra(p);
    if (existente) {
        entrar(p, u"pedro.salazar@gmail.com"_s, u"Salazar.2024"_s);
    } else {
        rellenarElAlta(p);
        pulsar(p->findChild<AccesoPage::Alta *>(u"alta"_s), u"crear"_s);
        capturas::esperarA([p] { return p->findChild<VerificarCorreo *>(u"verificacion"_s) != nullptr; });
    }
    auto *e = pieza<QLineEdit>(p->findChild<VerificarCorreo *>(u"verificacion"_s), u"entradaDelCodigo"_s);
    e->setText(u"4829"_s);
    // Focused once the window is up, so that the marked box shows.
    QTimer::singleShot(0, e, [e] { e->setFocus(); });
    return p;
}

capturas::Registrar acceso({
    {u"bienvenida"_s,
     [] {
         return static_cast<QWidget *>(new BienvenidaPage(
             true, [] {}, [] {}));
     },
     false},
    {u"acceso-entrar"_s, [] { return entrada(false); }, false},
    {u"acceso-entrar-error"_s, [] { return entrada(true); }, false},
    {u"acceso-empresas"_s, empresas, false},
    {u"acceso-alta"_s, alta, false},
    {u"acceso-recuperar-correo"_s, [] { return recuperar(1); }, false},
    {u"acceso-recuperar-codigo"_s, [] { return recuperar(2); }, false},
    {u"acceso-verificar"_s, [] { return verificar(false); }, false},
    {u"acceso-sin-verificar"_s, [] { return verificar(true); }, false},
});

} // namespace
