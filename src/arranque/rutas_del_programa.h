#pragma once

#include "proxy/clientes.h"

namespace tavia {

// Installs the page of every route that the program's areas open in one another; the pages get
// their API clients from `clientes`.
void instalarLasRutas(Clientes clientes);

} // namespace tavia
