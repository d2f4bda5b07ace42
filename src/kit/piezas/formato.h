#pragma once

#include <algorithm>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>

// The text forms of dates, counts, amounts, trial numbers and case titles, and the accent-blind
// ordering of pickers. Nothing here reads the platform's locale.
namespace tavia::formato {

// DD/MM/YYYY from the calendar fields as held: no shift between time zones.
QString fecha(const std::optional<QDateTime> &d);
QString fecha(const std::optional<QDate> &d);

// 14 characters read in groups 5-4-5; any other length is returned as it is.
QString numeroDeCausa(const QString &t);

QString caratula(const std::optional<QString> &a, const std::optional<QString> &b);

QString sinTildes(const QString &t);
QString conMayuscula(const QString &t);
QString enFrase(const QString &t);
QString enNombre(const QString &t);

QString miles(qint64 n);
QString dinero(double x);

// True when the trimmed text is one or more of the digits 0-9.
bool sonSoloDigitos(const QString &t);
// Orders two all-digit texts by the number they write, at any length.
int compararNumeros(const QString &a, const QString &b);

// A sorted copy: all-digit texts by value, largest first; otherwise by sinTildes, ascending.
template <class T, class F> QList<T> ordenarParaCombo(const QList<T> &items, F textoDe) {
    QList<T> copia = items;
    const bool numeros = !copia.isEmpty() && std::all_of(copia.cbegin(), copia.cend(), [&](const T &i) {
        return sonSoloDigitos(textoDe(i));
    });
    if (numeros) {
        std::stable_sort(copia.begin(), copia.end(), [&](const T &a, const T &b) {
            return compararNumeros(textoDe(a).trimmed(), textoDe(b).trimmed()) > 0;
        });
    } else {
        std::stable_sort(copia.begin(), copia.end(), [&](const T &a, const T &b) {
            return sinTildes(textoDe(a)) < sinTildes(textoDe(b));
        });
    }
    return copia;
}

} // namespace tavia::formato
