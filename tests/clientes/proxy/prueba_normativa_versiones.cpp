#include "entorno.h"

#include "common/excepciones.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"

#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using namespace tavia::normativa;

class PruebaNormativaVersiones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionesAlaFecha_data();
    void versionesAlaFecha();
    void cuerpoDeConsultas_data();
    void cuerpoDeConsultas();
    void facetas();
    void anioQueNoEsNumero();
    void comoSeCita_data();
    void comoSeCita();
    void fichaYComparacion();
    void redaccionesDelServicio();
    void consultasDelServicio_data();
    void consultasDelServicio();
};

// moc cannot read raw string literals: it only needs the class above.
#ifndef Q_MOC_RUN

namespace {

Respuesta sobreCrudo(const QByteArray &data) {
    Respuesta r;
    r.cuerpo = "{\"Messages\":[],\"Data\":" + data + "}";
    return r;
}

QString resumen(const QList<FacetaDeConsultas> &lista) {
    QStringList r;
    for (const auto &f : lista)
        r.append(f.texto + u'=' + f.valor + u'#' + QString::number(f.cuantas));
    return r.join(u'|');
}

} // namespace

void PruebaNormativaVersiones::versionesAlaFecha_data() {
    QTest::addColumn<QString>("al"); // "-" for none
    QTest::addColumn<QString>("consulta");
    QTest::newRow("sin fecha") << u"-"_s << QString();
    QTest::newRow("fecha sola") << u"2019-12-31"_s << u"al=2019-12-31"_s;
    QTest::newRow("fecha con hora y blanco") << u"2019-12-31 10:00"_s << u"al=2019-12-31%2010%3A00"_s;
}

void PruebaNormativaVersiones::versionesAlaFecha() {
    QFETCH(QString, al);
    pruebas::Entorno e;
    e.iniciarSesion();
    const QString ruta =
        u"/api/normativa/norma/codigo-organico-general-de-procesos/articulo/142%20A/versiones"_s;
    e.servicio().ruta(
        Base::api, "GET", u"/api/normativa/norma/{slug}/articulo/{numero}/versiones"_s,
        [](const Peticion &p) {
            return sobreCrudo(
                R"({"HayHistorico":true,"Versiones":[{"Id":31,"Numero":")" +
                p.parametro(u"numero"_s).toUtf8() +
                R"(","Desde":"2016-05-22","Hasta":"2019-12-20T00:00:00-05:00","Pagina":4.0}]})");
        });
    const auto r = pruebas::esperar(NormativaApi().versiones(
        u"codigo-organico-general-de-procesos"_s, u"142 A"_s, al == u"-" ? std::nullopt : std::optional(al)));
    QVERIFY(r.data);
    QVERIFY(r.data->hayHistorico);
    const Redaccion &v = r.data->versiones.at(0);
    QCOMPARE(v.numero, std::optional(u"142 A"_s));
    QCOMPARE(v.desde, std::optional(QDateTime(QDate(2016, 5, 22), QTime(0, 0), Qt::LocalTime)));
    QCOMPARE(v.hasta, std::optional(QDateTime(QDate(2019, 12, 20), QTime(0, 0), Qt::LocalTime)));
    QCOMPARE(v.pagina, std::optional<qint64>(4));
    QCOMPARE(v.texto, std::nullopt);
    const auto enviada = e.servicio().registroDe(ruta);
    QCOMPARE(enviada.size(), 1);
    QTEST(enviada.first().consulta, "consulta");
}

void PruebaNormativaVersiones::cuerpoDeConsultas_data() {
    QTest::addColumn<bool>("conFiltros");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::newRow("sin filtros")
        << false
        << QByteArray(
               R"({"Texto":"","Anio":null,"Norma":null,"Articulo":null,"Entidad":null,"Desde":0,"Tope":30})");
    QTest::newRow("con filtros")
        << true
        << QByteArray(
               R"({"Texto":"impuesto a la renta","Anio":2023,"Norma":"ley-de-regimen-tributario-interno","Articulo":"10","Entidad":"SRI","Desde":30,"Tope":30})");
}

void PruebaNormativaVersiones::cuerpoDeConsultas() {
    QFETCH(bool, conFiltros);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "POST", u"/api/normativa/consultas"_s, [](const Peticion &) {
        return sobreCrudo(R"({"Total":0,"VacioEs":"No hay consultas."})");
    });
    FiltrosDeConsultas f;
    std::optional<QString> norma;
    if (conFiltros) {
        f = {2023, u"10"_s, 30, u"SRI"_s, u"impuesto a la renta"_s};
        norma = u"ley-de-regimen-tributario-interno"_s;
    }
    const auto r = pruebas::esperar(NormativaApi().consultas(norma, 30, f));
    QCOMPARE(r.data->vacioEs, std::optional(u"No hay consultas."_s));
    QVERIFY(r.data->filas.isEmpty());
    QTEST(e.servicio().registroDe(u"/api/normativa/consultas"_s).last().cuerpo, "cuerpo");
}

void PruebaNormativaVersiones::facetas() {
    const auto j = svc::Json::decode(QByteArray(R"({"Total":2,"Siguiente":30,"Facetas":{
        "Anios":[{"Valor":2023,"Cantidad":12},{"Cantidad":3}],
        "Normas":[{"Valor":"ley-de-regimen-tributario-interno","Nombre":"Ley de Régimen Tributario Interno","Cantidad":9},
                  {"Nombre":"Reglamento","Cantidad":1},{"Valor":"codigo-tributario"}],
        "Entidades":[{"Valor":"SRI","Nombre":"Servicio de Rentas Internas","Cantidad":11},{"Nombre":"Sin valor","Cantidad":2},
                     {"Valor":"SENAE"}]}})"));
    const ConsultasResultado r = ConsultasResultado::fromJson(j);
    QCOMPARE(r.siguiente, std::optional<qint64>(30));
    QCOMPARE(resumen(r.anios), u"2023=2023#12|=#3"_s);
    QCOMPARE(resumen(r.normas),
             u"Ley de Régimen Tributario Interno=ley-de-regimen-tributario-interno#9|Reglamento=#1|"
             u"codigo-tributario=codigo-tributario#0"_s);
    QCOMPARE(resumen(r.entidades), u"Servicio de Rentas Internas=SRI#11|SENAE=SENAE#0"_s);
    QVERIFY(
        ConsultasResultado::fromJson(svc::Json::decode(QByteArray(R"({"Facetas":[1]})"))).anios.isEmpty());
}

void PruebaNormativaVersiones::anioQueNoEsNumero() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "POST", u"/api/normativa/consultas"_s, [](const Peticion &) {
        return sobreCrudo(R"({"Total":1,"Facetas":{"Anios":[{"Valor":"2023","Cantidad":1}]}})");
    });
    QVERIFY_THROWS_EXCEPTION(svc::TypeError, pruebas::esperar(NormativaApi().consultas(std::nullopt, 30)));
}

void PruebaNormativaVersiones::comoSeCita_data() {
    QTest::addColumn<QByteArray>("norma");
    QTest::addColumn<QString>("cita"); // "-" for none
    QTest::newRow("etiqueta") << QByteArray(R"({"Etiqueta":"Art. 10 num. 3","Articulo":"10"})")
                              << u"Art. 10 num. 3"_s;
    QTest::newRow("solo articulo") << QByteArray(R"({"Articulo":" 56 "})") << u"Art.  56 "_s;
    QTest::newRow("ninguno") << QByteArray(R"({"Norma":"codigo-tributario","Orden":2})") << u"-"_s;
}

void PruebaNormativaVersiones::comoSeCita() {
    QFETCH(QByteArray, norma);
    QFETCH(QString, cita);
    QCOMPARE(ConsultaNorma::fromJson(svc::Json::decode(norma)).comoSeCita(),
             cita == u"-" ? std::nullopt : std::optional(cita));
}

void PruebaNormativaVersiones::fichaYComparacion() {
    const ConsultaFicha sinNombrado = ConsultaFicha::fromJson(svc::Json::decode(QByteArray(
        R"({"Consulta":917,"Oficio":"917012023OCON000456","Fecha":"2023-04-18","NormasCitadas":1,
            "Normas":[{"Etiqueta":"Art. 10","Orden":1}],"Absolucion":"Procede la deducción.","OrigenPagina":3,
            "NombradoEnLaAbsolucion":"Art. 10"})")));
    QCOMPARE(sinNombrado.fila.consulta, 917);
    QCOMPARE(sinNombrado.fila.fecha->date(), QDate(2023, 4, 18));
    QCOMPARE(sinNombrado.fila.normas.size(), 1);
    QCOMPARE(sinNombrado.origenPagina, std::optional<qint64>(3));
    QCOMPARE(sinNombrado.etiqueta, std::nullopt);
    QCOMPARE(sinNombrado.norma, std::nullopt);
    QCOMPARE(sinNombrado.articulo, std::nullopt);

    const Comparacion c = Comparacion::fromJson(svc::Json::decode(QByteArray(
        R"({"Nueva":{"Id":32,"Desde":"2019-12-21","Tramos":[{"Texto":"El plazo será de "},{"Que":"sale","Texto":"cinco"},
            {"Que":"entra","Texto":"diez"},{"Que":"entra"}]},"ConclusionEs":"La reforma duplica el plazo."})")));
    QVERIFY(!c.vieja);
    QCOMPARE(c.nueva->id, 32);
    QCOMPARE(c.nueva->tramos.size(), 4);
    QCOMPARE(c.nueva->tramos[0].que, std::nullopt);
    QCOMPARE(c.nueva->tramos[2].que, std::optional(u"entra"_s));
    QCOMPARE(c.nueva->tramos[3].texto, QString());
    QCOMPARE(c.conclusionEs, std::optional(u"La reforma duplica el plazo."_s));
}

void PruebaNormativaVersiones::redaccionesDelServicio() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const NormativaApi api;
    const auto linea = pruebas::esperar(api.versiones(u"codigo-del-trabajo"_s, u"188"_s, u"2016-01-01"_s));
    QVERIFY(linea.isValid());
    QVERIFY(linea.data->hayHistorico);
    QCOMPARE(linea.data->versiones.size(), 3);
    QStringList cubren;
    for (const auto &v : linea.data->versiones)
        if (v.cubreLaFecha)
            cubren.append(QString::number(v.id));
    QCOMPARE(cubren, QStringList{u"9102"_s});
    QCOMPARE(linea.data->versiones.last().hasta, std::nullopt);

    const auto escaneada = pruebas::esperar(api.version(9301));
    QVERIFY(!escaneada.data->hayTexto);
    QVERIFY(escaneada.data->deEscaneo);
    QCOMPARE(escaneada.data->pagina, std::nullopt);

    // Each side of the comparison, read without the other side's marks, is its own wording.
    const auto comparada = pruebas::esperar(api.comparar(9103, 9101));
    const auto &c = *comparada.data;
    QCOMPARE(c.vieja->id, 9101);
    QCOMPARE(c.nueva->id, 9103);
    QVERIFY(c.conclusionEs);
    const auto lado = [](const Comparada &x, const QString &fuera) {
        QString t;
        bool marcado = false;
        for (const auto &tramo : x.tramos) {
            marcado = marcado || tramo.que;
            if (tramo.que != fuera)
                t += tramo.texto;
        }
        return std::pair(t, marcado);
    };
    const auto vieja = lado(*c.vieja, u"entra"_s);
    const auto nueva = lado(*c.nueva, u"sale"_s);
    QVERIFY(vieja.second && nueva.second);
    QCOMPARE(vieja.first, *pruebas::esperar(api.version(9101)).data->texto);
    QCOMPARE(nueva.first, *pruebas::esperar(api.version(9103)).data->texto);
    QVERIFY_THROWS_EXCEPTION(svc::ApiException, pruebas::esperar(api.comparar(9101, 9201)));
}

void PruebaNormativaVersiones::consultasDelServicio_data() {
    QTest::addColumn<QString>("norma");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<qint64>("anio");
    QTest::addColumn<QString>("entidad");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qint64>>("consultas");
    QTest::newRow("todas") << QString() << QString() << qint64(0) << QString() << QString()
                           << QList<qint64>{920, 935, 921, 931, 930, 918, 917, 919, 932, 933, 934, 922};
    QTest::newRow("articulo citado") << u"ley-de-regimen-tributario-interno"_s << u"9"_s << qint64(0)
                                     << QString() << QString()
                                     << QList<qint64>{935, 931, 930, 917, 932, 933, 934, 922};
    QTest::newRow("anio y entidad") << QString() << QString() << qint64(2023) << u"sri"_s << QString()
                                    << QList<qint64>{931, 930, 918, 917};
    QTest::newRow("texto") << QString() << QString() << qint64(0) << QString() << u"DEVOLUCIÓN DEL IVA"_s
                           << QList<qint64>{920};
    QTest::newRow("nada") << u"codigo-civil"_s << QString() << qint64(0) << QString() << QString()
                          << QList<qint64>{};
}

void PruebaNormativaVersiones::consultasDelServicio() {
    QFETCH(QString, norma);
    QFETCH(QString, articulo);
    QFETCH(qint64, anio);
    QFETCH(QString, entidad);
    QFETCH(QString, texto);
    QFETCH(QList<qint64>, consultas);
    pruebas::Entorno e;
    e.iniciarSesion();
    FiltrosDeConsultas f;
    f.texto = texto;
    if (anio)
        f.anio = anio;
    if (!articulo.isEmpty())
        f.articulo = articulo;
    if (!entidad.isEmpty())
        f.entidad = entidad;
    const NormativaApi api;
    const std::optional<QString> slug = norma.isEmpty() ? std::nullopt : std::optional(norma);
    QList<qint64> halladas;
    std::optional<qint64> siguiente = 0;
    // Pages of two, as the caller pages them.
    while (siguiente) {
        f.desde = *siguiente;
        const auto pagina = pruebas::esperar(api.consultas(slug, 2, f));
        QCOMPARE(pagina.data->total, consultas.size());
        QCOMPARE(pagina.data->vacioEs.has_value(), consultas.isEmpty());
        qint64 enAnios = 0;
        for (const auto &a : pagina.data->anios)
            enAnios += a.cuantas;
        QCOMPARE(enAnios, consultas.size());
        for (const auto &fila : pagina.data->filas)
            halladas.append(fila.consulta);
        siguiente = pagina.data->siguiente;
    }
    QCOMPARE(halladas, consultas);
    if (!halladas.isEmpty()) {
        const auto ficha = pruebas::esperar(api.consulta(halladas.first()));
        QCOMPARE(ficha.data->fila.consulta, halladas.first());
        QVERIFY(ficha.data->absolucion);
    }
}

#endif

QTEST_GUILESS_MAIN(PruebaNormativaVersiones)
#include "prueba_normativa_versiones.moc"
