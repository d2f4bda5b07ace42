/*
 * Turns dates, case numbers, names, counts and amounts into text, and folds or compares strings.
 * No function keeps state between calls beyond constant tables, so they can be called in any
 * order. The grouping and capitalising helpers are shared by the public functions, which differ in
 * the separator or the casing they ask for.
 */
#include "piezas/formato.h"

#include <cmath>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavia::formato {

namespace {

QString dosDigitos(int n) {
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// A separator goes at every position inside a run of digits with a multiple of three digits after it.
QString agrupar(QString digitos, QChar separador) {
    // The \B keeps a separator from going before the first digit: 123456 gets one mark, not two,
    // and a minus sign is not followed by one.
    static const QRegularExpression grupos(u"\\B(?=(\\d{3})+(?!\\d))"_s);
    return digitos.replace(grupos, QString(separador));
}

// The first character (a whole surrogate pair when it is one) in upper case.
QString primeraEnMayuscula(const QString &t) {
    if (t.isEmpty())
        return t;
    const qsizetype n = (t.size() > 1 && t.at(0).isHighSurrogate() && t.at(1).isLowSurrogate()) ? 2 : 1;
    return t.left(n).toUpper() + t.mid(n);
}

} // namespace

QString fecha(const std::optional<QDate> &d) {
    if (!d || !d->isValid())
        return {};
    return dosDigitos(d->day()) + u'/' + dosDigitos(d->month()) + u'/' + QString::number(d->year());
}

QString fecha(const std::optional<QDateTime> &d) {
    if (!d || !d->isValid())
        return {};
    return fecha(std::optional<QDate>(d->date()));
}

QString numeroDeCausa(const QString &t) {
    // Only the length is checked, not that the characters are digits: 12345678901234 becomes
    // 12345-6789-01234.
    if (t.size() != 14)
        return t;
    return t.left(5) + u'-' + t.mid(5, 4) + u'-' + t.mid(9, 5);
}

QString caratula(const std::optional<QString> &a, const std::optional<QString> &b) {
    if (!a || a->isEmpty())
        return b.value_or(QString());
    if (!b || b->isEmpty())
        return *a;
    return *a + u" vs. "_s + *b;
}

QString sinTildes(const QString &t) {
    // The two strings pair up by position, so a letter added to one needs its counterpart at the
    // same index in the other.
    static const QString conTilde = u"áéíóúüñÁÉÍÓÚÜÑ"_s;
    static const QString sinTilde = u"aeiouunaeiouun"_s;
    QString r = t;
    for (QChar &c : r) {
        const qsizetype i = conTilde.indexOf(c);
        if (i >= 0)
            c = sinTilde.at(i);
    }
    return r.toLower();
}

QString conMayuscula(const QString &t) {
    return primeraEnMayuscula(t);
}

QString enFrase(const QString &t) {
    return conMayuscula(t.toLower());
}

QString enNombre(const QString &t) {
    // Repeated spaces survive, as the empty parts between them are joined back.
    QStringList partes = t.toLower().split(u' ');
    for (QString &p : partes)
        p = primeraEnMayuscula(p);
    return partes.join(u' ');
}

QString miles(qint64 n) {
    return agrupar(QString::number(n), u'.');
}

QString dinero(double x) {
    // Amounts the service sends are finite; anything else shows a dash rather than a number.
    if (!std::isfinite(x))
        return u"—"_s;
    // The sign is taken off here so that it can go before the currency symbol: -1234.5 gives
    // -$1,234.50.
    const double magnitud = x == 0 ? 0.0 : std::fabs(x);
    const QString fijo = QString::number(magnitud, 'f', 2);
    const qsizetype punto = fijo.indexOf(u'.');
    const QString entera = punto < 0 ? fijo : fijo.left(punto);
    const QString decimales = punto < 0 ? u"00"_s : fijo.mid(punto + 1);
    return (x < 0 ? u"-$"_s : u"$"_s) + agrupar(entera, u',') + u'.' + decimales;
}

bool sonSoloDigitos(const QString &t) {
    const QString s = t.trimmed();
    if (s.isEmpty())
        return false;
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int compararNumeros(const QString &a, const QString &b) {
    auto sinCeros = [](const QString &s) {
        qsizetype i = 0;
        // Stops before the last character, so "000" keeps one zero.
        while (i < s.size() - 1 && s.at(i) == u'0')
            ++i;
        return QStringView(s).mid(i);
    };
    const QStringView x = sinCeros(a), y = sinCeros(b);
    // With leading zeros gone, more digits means a larger number, whatever its size: "0099" sorts
    // before "100". This holds only for strings of plain digits.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace tavia::formato
