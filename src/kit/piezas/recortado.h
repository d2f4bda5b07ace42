#pragma once

#include <optional>
#include <QString>

namespace tavia {

// A text from a record without its outer blanks; empty when the record has none.
inline QString recortado(const std::optional<QString> &t) {
    return t ? t->trimmed() : QString();
}

} // namespace tavia
