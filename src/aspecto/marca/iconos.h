#pragma once

#include <QString>
#include <QStringView>

namespace tavia {

// The SVG text of the icon assets/iconos/<nombre>.svg, with its colour slots unfilled (see Svg).
// Each file is read once. A name with no file is a programming error: it asserts, and in a
// release build gives an empty text, which draws nothing.
QString iconoSvg(QStringView nombre);

// A line icon on the 24-unit grid, drawn with round ends in the colour slot "c", from its shapes.
QString iconoDeTrazos(const QString &formas, const QString &grosor = QStringLiteral("2"));

} // namespace tavia
