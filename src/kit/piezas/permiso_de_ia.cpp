#include "piezas/permiso_de_ia.h"
#include "piezas/para_pruebas.h"

#include "piezas/hoja_de_decision.h"
#include "piezas/pulsable.h"
#include "piezas/sitio.h"
#include "piezas/texto.h"
#include "proxy/chat.h"
#include "security/session.h"
#include "tema/letra.h"

#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

QSet<QString> &dadoPara() {
    static QSet<QString> claves;
    return claves;
}

// The sheet's text: title, the four paragraphs and the privacy link.
QWidget *contenidoDeLaHoja(bool dado) {
    auto *caja = new QWidget;
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new Texto(u"Tus consultas y la inteligencia artificial"_s,
                                 Letra::manrope(13.5, {.color = Tinta(&Colores::tinta), .peso = 700})));
    const Estilo parrafo = Letra::manrope(12.5, {.alto = 1.5, .color = Tinta(&Colores::texto)});
    const QString parrafos[] = {
        u"Para responderte, el texto de tu pregunta —incluido lo que escribas en ella— y el de esa "
        u"conversación "
        "se envían a proveedores de inteligencia artificial de terceros."_s,
        u"No se les envían tu nombre, tu correo ni tu nombre de usuario."_s,
        u"Tus conversaciones se guardan en tu historial y se borran tras 30 días sin actividad, o cuando las "
        "eliminas."_s,
        dado
            ? u"Diste este permiso. Si lo retiras, el chat te lo volverá a pedir antes de tu próxima consulta."_s
            : u"Sin este permiso no se usa el chat; el resto de TavIA sigue igual. Puedes retirarlo cuando "
              u"quieras "
              "en Mi cuenta."_s,
    };
    for (const QString &p : parrafos) {
        columna->addSpacing(8);
        columna->addWidget(new Texto(p, parrafo));
    }
    columna->addSpacing(10);
    auto *texto =
        new Texto(u"Política de privacidad"_s, Letra::manrope(12.5, {.color = Tinta(&Colores::magenta)}));
    auto *enlace = new Pulsable(
        texto, [] { abrirEnElSitio(u"legales/privacidad"_s); }, u"Política de privacidad"_s, 44);
    enlace->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    enlace->rodearTexto(texto);
    columna->addWidget(enlace, 0, Qt::AlignLeft);
    columna->addSpacing(10);
    return caja;
}

} // namespace

QString PermisoDeIa::_usuario() {
    const svc::User &u = svc::Session::current().user;
    const QString logon = u.logonName.value_or(QString()).trimmed();
    return logon.isEmpty() ? u.email.value_or(QString()).trimmed() : logon;
}

bool PermisoDeIa::sabidoDado() {
    return dadoPara().contains(_usuario());
}

void PermisoDeIa::olvidar() {
    dadoPara().remove(_usuario());
}

void PermisoDeIa::_anotar(bool dado) {
    if (dado)
        dadoPara().insert(_usuario());
    else
        dadoPara().remove(_usuario());
}

void paraPruebas::reiniciarPermisoDeIa() {
    dadoPara().clear();
}

QCoro::Task<std::optional<bool>> hojaDePermisoDeIa(QPointer<QWidget> contexto, bool dado) {
    if (!contexto)
        co_return std::nullopt;
    QWidget *contenido = contenidoDeLaHoja(dado);
    QString segundo = dado ? u"Mantener"_s : u"Ahora no"_s;
    QString principal = dado ? u"Retirar permiso"_s : u"Acepto"_s;
    const std::optional<bool> respuesta =
        co_await HojaDeDecision::preguntar(contexto, contenido, std::move(segundo), std::move(principal), 6);
    co_return respuesta;
}

QCoro::Task<bool> conPermisoDeIa(QPointer<QWidget> contexto, const chat::Chat &cliente) {
    if (PermisoDeIa::sabidoDado())
        co_return true;
    const std::optional<bool> leido = co_await cliente.permiso();
    if (leido == std::optional<bool>(true)) {
        PermisoDeIa::_anotar(true);
        co_return true;
    }
    if (!contexto)
        co_return false;
    const std::optional<bool> eleccion = co_await hojaDePermisoDeIa(contexto, false);
    if (eleccion != std::optional<bool>(true))
        co_return false;
    const std::optional<bool> guardado = co_await cliente.guardarPermiso(true);
    const bool dado = guardado == std::optional<bool>(true);
    PermisoDeIa::_anotar(dado);
    co_return dado;
}

QCoro::Task<> revisarPermisoDeIa(QPointer<QWidget> contexto, const chat::Chat &cliente) {
    const std::optional<bool> leido = co_await cliente.permiso();
    const bool dado = leido ? *leido : PermisoDeIa::sabidoDado();
    if (!contexto)
        co_return;
    const std::optional<bool> eleccion = co_await hojaDePermisoDeIa(contexto, dado);
    if (eleccion != std::optional<bool>(true))
        co_return;
    const std::optional<bool> guardado = co_await cliente.guardarPermiso(!dado);
    if (guardado)
        PermisoDeIa::_anotar(*guardado);
}

} // namespace tavia
