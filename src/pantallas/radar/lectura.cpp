#include "lectura.h"

#include "piezas/formato.h"

using namespace Qt::StringLiterals;

namespace tavia::radar::lectura {

namespace {

bool enBlanco(const std::optional<QString> &t) {
    return !t || t->trimmed().isEmpty();
}

// Today is the user's calendar day: an instant the service writes with a zone ("Z", "-05:00") is
// read on that same calendar, so a movement detected at 23:00 here is not "hoy" on the day after.
QDate diaLocal(const QDateTime &d) {
    return d.timeSpec() == Qt::LocalTime ? d.date() : d.toLocalTime().date();
}

} // namespace

QString soloDigitos(const QString &t) {
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

QString conFormaDeJuicio(const QString &t) {
    const QString digitos = soloDigitos(t).left(14);
    QString r;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i == 5 || i == 9)
            r.append(u'-');
        r.append(digitos[i]);
    }
    return r;
}

QString cuandoSeDetecto(const std::optional<QDateTime> &d, QDate hoy) {
    if (!d)
        return {};
    const QDate dia = diaLocal(*d);
    if (dia == hoy)
        return u"hoy"_s;
    if (dia == hoy.addDays(-1))
        return u"ayer"_s;
    return formato::fecha(dia);
}

QString desdeCuando(const QDateTime &d, QDate hoy) {
    const QString cuando = cuandoSeDetecto(d, hoy);
    if (cuando == u"hoy" || cuando == u"ayer")
        return cuando;
    const QDate dia = diaLocal(d);
    return u"el "_s + u"%1·%2"_s.arg(dia.day(), 2, 10, QChar(u'0')).arg(dia.month(), 2, 10, QChar(u'0'));
}

bool esNoticiaDeHoy(const RadarMovimiento &m, QDate hoy) {
    return !m.deLaPrimeraCarga && m.detectadaEl && cuandoSeDetecto(m.detectadaEl, hoy) == u"hoy";
}

bool seMovioHoy(const RadarCausa &c, QDate hoy) {
    return c.ultima && esNoticiaDeHoy(*c.ultima, hoy);
}

bool estaQuieta(const RadarCausa &c) {
    return c.diasQuieta.value_or(0) >= kDiasDeQuieta;
}

CausaSeguida causaSeguidaDe(const RadarCausa &c, QDate hoy) {
    CausaSeguida r;
    for (const auto &e : {c.materia, c.tipoAccion})
        if (!enBlanco(e))
            r.etiquetas.append(e->toUpper());

    if (!c.ultima)
        r.color = ColorDeCausa::nueva;
    else if (cuandoSeDetecto(c.ultima->detectadaEl, hoy) == u"hoy")
        r.color = ColorDeCausa::movida;
    else if (!estaQuieta(c))
        r.color = ColorDeCausa::normal;
    else
        r.color = ColorDeCausa::quieta;

    // A court name of blanks says nothing: the case reads as untitled rather than blank.
    if (auto t = caratulaDe(c.partes))
        r.caratula = *t;
    else if (c.judicatura && !enBlanco(c.judicatura->nombre))
        r.caratula = *c.judicatura->nombre;
    else
        r.caratula = u"Sin carátula"_s;
    return r;
}

std::optional<QString> caratulaDe(const QList<RadarParte> &partes) {
    QList<const RadarParte *> con;
    for (const auto &p : partes)
        if (!enBlanco(p.nombre))
            con.append(&p);
    if (con.isEmpty())
        return std::nullopt;

    const RadarParte *actor = nullptr;
    const RadarParte *demandado = nullptr;
    for (const RadarParte *p : std::as_const(con)) {
        if (!actor && p->esActor == true)
            actor = p;
        if (!demandado && p->esActor == false)
            demandado = p;
    }
    if (actor && demandado)
        return *actor->nombre + u" vs. "_s + *demandado->nombre;

    QStringList tipos;
    QList<const RadarParte *> primeros;
    for (const RadarParte *p : std::as_const(con)) {
        const QString tipo = p->tipo.value_or(QString()).trimmed();
        if (!tipos.contains(tipo)) {
            tipos.append(tipo);
            primeros.append(p);
        }
    }
    if (tipos.size() == 2)
        return *primeros[0]->nombre + u" vs. "_s + *primeros[1]->nombre;
    return *con.first()->nombre;
}

std::optional<QString> representaDe(const RadarParte &p) {
    const QString rep = p.representadoPor.value_or(QString()).trimmed();
    const QString nombre = p.nombre.value_or(QString()).trimmed();
    if (rep.isEmpty() || rep.compare(nombre, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return rep;
}

} // namespace tavia::radar::lectura
