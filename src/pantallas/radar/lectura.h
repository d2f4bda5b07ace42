#pragma once

// How the radar reads a followed case: its state, its title, its labels and its dates. Pure
// functions: "today" is an argument, so that a screen passes the server-corrected day and a test
// any day it likes.

#include "proxy/radar.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavia::radar::lectura {

enum class ColorDeCausa {
    movida, // its latest movement was detected today
    quieta, // quiet for kDiasDeQuieta days or more
    nueva,  // no movement yet
    normal,
};

// From this many days without movement a case counts as quiet.
inline constexpr int kDiasDeQuieta = 90;

struct CausaSeguida {
    QString caratula;
    ColorDeCausa color = ColorDeCausa::normal;
    QStringList etiquetas;

    bool operator==(const CausaSeguida &) const = default;
};

QString soloDigitos(const QString &t);
// At most 14 digits written 5-4-5, cut short with a dash only where a digit follows it.
QString conFormaDeJuicio(const QString &t);
// "" for none, else "hoy", "ayer" or DD/MM/YYYY.
QString cuandoSeDetecto(const std::optional<QDateTime> &d, QDate hoy);
// "hoy", "ayer" or "el DD·MM".
QString desdeCuando(const QDateTime &d, QDate hoy);
// Whether a movement is news detected today (a movement of the first load never is).
bool esNoticiaDeHoy(const RadarMovimiento &m, QDate hoy);
bool seMovioHoy(const RadarCausa &c, QDate hoy);
bool estaQuieta(const RadarCausa &c);
CausaSeguida causaSeguidaDe(const RadarCausa &c, QDate hoy);
std::optional<QString> caratulaDe(const QList<RadarParte> &partes);
std::optional<QString> representaDe(const RadarParte &p);

} // namespace tavia::radar::lectura
