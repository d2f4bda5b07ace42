/*
 * Defines how each shared client is built and lists the client types that can be asked for; other
 * translation units see just the template's declaration, so a new client type links only once it
 * has an instantiation here.
 */
#include "clientes.h"

#include "chat.h"
#include "codigos.h"
#include "compendio.h"
#include "cuenta.h"
#include "jurimetria.h"
#include "normativa.h"
#include "radar.h"
#include "registro.h"

namespace tavia {

template <class Cliente> const Cliente &delServicio() {
    // Built on the first call, once even if threads race for it.
    static const Cliente cliente;
    return cliente;
}

template const chat::Chat &delServicio<chat::Chat>();
template const Codigos &delServicio<Codigos>();
template const compendio::Compendio &delServicio<compendio::Compendio>();
template const Cuenta &delServicio<Cuenta>();
template const jurimetria::Jurimetria &delServicio<jurimetria::Jurimetria>();
template const normativa::NormativaApi &delServicio<normativa::NormativaApi>();
template const radar::Radar &delServicio<radar::Radar>();
template const Registro &delServicio<Registro>();

} // namespace tavia
