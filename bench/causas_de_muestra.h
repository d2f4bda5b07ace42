#pragma once
// Case rows for the list benchmarks, each one with every field a card draws, and the one line of
// text a bare list shows of it.
#include "proxy/compendio.h"

#include <QDateTime>
#include <QStringList>

namespace bench {

inline QList<tavia::compendio::CausaFila> causasDeMuestra(int cuantas, const QStringList &materias) {
    using namespace Qt::StringLiterals;
    const QStringList actores{u"Carlos Andrés Vera Zambrano"_s, u"María Fernanda Cedeño Ortiz"_s,
                              u"José Luis Paredes Chávez"_s};
    const QStringList demandados{u"Exportadora Bananera del Pacífico S.A."_s,
                                 u"Instituto Ecuatoriano de Seguridad Social"_s,
                                 u"Distribuidora Andina S.A."_s};
    QList<tavia::compendio::CausaFila> r;
    r.reserve(cuantas);
    for (int i = 0; i < cuantas; ++i) {
        tavia::compendio::CausaFila c;
        c.causa = u"17230-2024-%1"_s.arg(i, 5, 10, QLatin1Char('0'));
        c.materia = materias[i % materias.size()];
        c.tribunalCorto = u"UJ Quito"_s;
        c.tribunal = u"Unidad Judicial de Trabajo con sede en el cantón Quito"_s;
        c.tipoAccion = u"Procedimiento sumario"_s;
        c.actor = actores[i % actores.size()];
        c.demandado = demandados[i % demandados.size()];
        c.categorias = {u"Despido intempestivo"_s, u"Jubilación patronal"_s};
        c.afinidad = 0.4 + (i % 50) / 100.0;
        c.resultadoDeLaDemanda = i % 3 ? u"acepta-demanda"_s : u"niega-demanda"_s;
        c.estadoDeCasacion = u"en plazo"_s;
        c.cuantiaValor = 1000.0 + i * 13.5;
        c.fechaUltima = QDateTime(QDate(2015 + i % 9, 1 + i % 12, 1 + i % 28), QTime(10, 0));
        c.porQueAparece = u"el despido se produjo sin el visto bueno del inspector del trabajo"_s;
        c.resoluciones = {{.etapa = u"instancia"_s,
                           .vuelta = 1,
                           .fecha = c.fechaUltima,
                           .casoElTexto = true,
                           .decisionDeLaCorte = std::nullopt}};
        r.append(c);
    }
    return r;
}

// What the bare list shows of each case: one line.
inline QStringList textosDeMuestra(const QList<tavia::compendio::CausaFila> &filas) {
    using namespace Qt::StringLiterals;
    QStringList r;
    r.reserve(filas.size());
    for (const auto &c : filas)
        r.append(c.causa + u" · "_s + *c.actor + u" vs. "_s + *c.demandado);
    return r;
}

} // namespace bench
