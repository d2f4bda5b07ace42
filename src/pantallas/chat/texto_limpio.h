#pragma once

#include <QString>

namespace tavia::chat {

// An answer as plain text, for the clipboard and for reading aloud: heading and quote markers,
// rule lines and table rule rows go, bold, italic with asterisks and code lose their marks, runs
// of blank lines become one. Underscore italics, list markers and the bars of table rows stay.
QString textoLimpio(const QString &texto);

} // namespace tavia::chat
