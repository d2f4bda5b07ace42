#pragma once

namespace tavia {

class Codigos;
class Cuenta;
class Registro;
namespace chat {
class Chat;
}
namespace compendio {
class Compendio;
}
namespace jurimetria {
class Jurimetria;
}
namespace normativa {
class NormativaApi;
}
namespace radar {
class Radar;
}

// The one shared client of a kind over the real service. Clients keep no state, so one lives for
// the whole run.
template <class Cliente> const Cliente &delServicio();

// The service's API clients as the screens get them: start-up hands them down through the root's
// dependencies and the route factories, so that a test can give a screen a stand-in for any one of
// them. A screen never builds its own. Copying the set copies references: every client it names
// must outlive the screens that hold it (the shared ones live for the whole run).
struct Clientes {
    const chat::Chat &chat = delServicio<chat::Chat>();
    const Codigos &codigos = delServicio<Codigos>();
    const compendio::Compendio &compendio = delServicio<compendio::Compendio>();
    const Cuenta &cuenta = delServicio<Cuenta>();
    const jurimetria::Jurimetria &jurimetria = delServicio<jurimetria::Jurimetria>();
    const normativa::NormativaApi &normativa = delServicio<normativa::NormativaApi>();
    const radar::Radar &radar = delServicio<radar::Radar>();
    const Registro &registro = delServicio<Registro>();
};

} // namespace tavia
