#pragma once

namespace tavia::accesible {

// Tells assistive technology what our painted pieces are: tap targets are buttons that can be
// pressed, skeletons are not there at all. Installed once, on first use.
void instalar();

} // namespace tavia::accesible
