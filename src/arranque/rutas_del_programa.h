#pragma once

namespace tavia {

// Installs the page of every route that the program's areas open in one another.
void instalarLasRutas();

} // namespace tavia
