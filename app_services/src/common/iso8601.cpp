#include "common/iso8601.h"

#include <QFile>
#include <QTimeZone>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

namespace svc::iso8601 {

namespace {

bool digitos(QStringView s, qsizetype desde, qsizetype cuantos, int &valor) {
    if (desde + cuantos > s.size())
        return false;
    int v = 0;
    for (qsizetype i = desde; i < desde + cuantos; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    valor = v;
    return true;
}

} // namespace

std::optional<Partes> partes(QStringView t) {
    t = t.trimmed();
    int anio = 0, mes = 0, dia = 0;
    if (!digitos(t, 0, 4, anio) || t.size() < 10 || t[4] != u'-' || !digitos(t, 5, 2, mes) || t[7] != u'-' ||
        !digitos(t, 8, 2, dia))
        return std::nullopt;
    Partes p;
    p.fecha = QDate(anio, mes, dia);
    if (!p.fecha.isValid())
        return std::nullopt;
    qsizetype i = 10;
    if (i == t.size())
        return p;
    if (t[i] != u'T' && t[i] != u't' && t[i] != u' ')
        return std::nullopt;
    ++i;
    int h = 0, m = 0, s = 0, ms = 0;
    if (!digitos(t, i, 2, h) || i + 2 >= t.size() || t[i + 2] != u':' || !digitos(t, i + 3, 2, m))
        return std::nullopt;
    i += 5;
    if (i < t.size() && t[i] == u':') {
        if (!digitos(t, i + 1, 2, s))
            return std::nullopt;
        i += 3;
        if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
            ++i;
            const qsizetype inicio = i;
            int escala = 100;
            while (i < t.size() && t[i].isDigit()) {
                ms += (t[i].unicode() - u'0') * escala;
                escala /= 10;
                ++i;
            }
            if (i == inicio)
                return std::nullopt;
        }
    }
    // 24:00 is not accepted; leap seconds are clamped so that a server's 23:59:60 still reads.
    if (s == 60)
        s = 59;
    p.hora = QTime(h, m, s, ms);
    if (!p.hora->isValid())
        return std::nullopt;
    if (i == t.size())
        return p;
    if (t[i] == u'Z' || t[i] == u'z') {
        if (i + 1 != t.size())
            return std::nullopt;
        p.desfaseSegundos = 0;
        return p;
    }
    if (t[i] != u'+' && t[i] != u'-')
        return std::nullopt;
    const int signo = t[i] == u'-' ? -1 : 1;
    ++i;
    int zh = 0, zm = 0;
    if (!digitos(t, i, 2, zh))
        return std::nullopt;
    i += 2;
    if (i < t.size()) {
        if (t[i] == u':')
            ++i;
        if (!digitos(t, i, 2, zm))
            return std::nullopt;
        i += 2;
    }
    if (i != t.size() || zh > 23 || zm > 59)
        return std::nullopt;
    p.desfaseSegundos = signo * (zh * 3600 + zm * 60);
    return p;
}

std::optional<QDateTime> fechaHora(QStringView texto) {
    const auto p = partes(texto);
    if (!p)
        return std::nullopt;
    const QTime hora = p->hora.value_or(QTime(0, 0));
    if (!p->desfaseSegundos) {
        // A local time costs the C library's conversion (Qt keeps local values as local, and their
        // ISO text has no offset); answers repeat instants (the events of one second, the dates a
        // board's rows share), so the last ones read are kept, by date and time.
        struct Guardada {
            qint64 dia = std::numeric_limits<qint64>::min();
            int ms = 0;
            QDateTime valor;
        };
        struct Guardadas {
            std::string zona;
            std::array<Guardada, 256> lugares;
        };
        thread_local std::unique_ptr<Guardadas> guardadas;
        const char *tz = std::getenv("TZ");
        const char *zona = tz ? tz : "";
        if (!guardadas || guardadas->zona != zona) {
            guardadas = std::make_unique<Guardadas>();
            guardadas->zona = zona;
        }
        const qint64 dia = p->fecha.toJulianDay();
        const int ms = hora.msecsSinceStartOfDay();
        Guardada &g = guardadas->lugares[static_cast<size_t>((dia * 31 + ms / 1000) & 255)];
        if (g.dia != dia || g.ms != ms) {
            g.dia = dia;
            g.ms = ms;
            g.valor = QDateTime(p->fecha, hora, Qt::LocalTime);
        }
        return g.valor;
    }
    if (*p->desfaseSegundos == 0)
        return QDateTime(p->fecha, hora, Qt::UTC);
    return QDateTime(p->fecha, hora, Qt::OffsetFromUTC, *p->desfaseSegundos);
}

void fijarLaZonaDelSistema() {
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
        return;
    // ":" and a path name a zone file; Qt reads this value as the system zone too.
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}

std::optional<QDate> fecha(QStringView texto) {
    const auto p = partes(texto);
    if (!p)
        return std::nullopt;
    return p->fecha;
}

} // namespace svc::iso8601
