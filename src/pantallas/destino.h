#pragma once

namespace tavia {

// The main page's destinations, in the order of its bottom bar; the account page comes last.
enum class Destino { inicio, chat, compendio, normativa, radar, jurimetria, perfil };

} // namespace tavia
