// Samples of the main page: the destinations with the bottom bar, and the bar in each state.
#include "muestras.h"

#include "principal.h"
#include "rutas_del_programa.h"
#include "security/credentials_service.h"
#include "sesion/sesion.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

Sesion &sesion() {
    static Sesion s(svc::AppConfig{}, svc::CredentialsService(std::make_shared<svc::AlmacenEnMemoria>()));
    return s;
}

QWidget *principal(Destino d, bool punto) {
    instalarLasRutas(Clientes{});
    auto *p = new PrincipalPage(sesion(), Clientes{}, Destino::inicio, [] {});
    p->ir(d);
    p->alCambiarSinRevisar(punto);
    return p;
}

// The bar with each destination shown in turn, the dot off and on.
QWidget *barras() {
    QList<std::pair<QString, QWidget *>> secciones;
    for (const bool punto : {false, true})
        for (Destino d : kDestinos)
            secciones.append(
                {texto(d) + (punto ? u" · con punto"_s : QString()), new BarraInferior(
                                                                         d, [](Destino) {}, punto)});
    return capturas::pagina(secciones, BarraInferior::kAnchoMaximo + 12);
}

capturas::Registrar registrar({
    {u"principal-inicio"_s, [] { return principal(Destino::inicio, false); }, false},
    {u"principal-radar-con-punto"_s, [] { return principal(Destino::radar, true); }, false},
    {u"principal-chat-con-punto"_s, [] { return principal(Destino::chat, true); }, false},
    {u"principal-perfil"_s, [] { return principal(Destino::perfil, false); }, false},
    {u"principal-barra"_s, barras},
});

} // namespace
