// Reading a large enveloped answer through Json into records, against a bare Boost.JSON parse of
// the same bytes.
#include "comun.h"

#include "common/iso8601.h"
#include "runtime/memoria.h"

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/leer.h"

#include <QCoreApplication>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// Each record builds itself from its own JSON object and hands nested objects down, so Pagina
// reads Fila and Fila reads Parte. The keys must match, letter for letter, the ones
// respuestaGrande writes.
struct Parte {
    QString nombres;
    bool esActor = false;
    static Parte fromJson(const svc::Json &j) { return {j.textoO(u"Nombres"), j.logico(u"EsActor")}; }
};

struct Fila {
    QString causa;
    QString materia;
    QString tribunal;
    qint64 anio = 0;
    double cuantia = 0;
    QStringList categorias;
    QList<Parte> partes;
    static Fila fromJson(const svc::Json &j) {
        Fila f;
        f.causa = j.textoO(u"Causa");
        f.materia = j.textoO(u"Materia");
        f.tribunal = j.textoO(u"Tribunal");
        f.anio = j.enteroO(u"Anio");
        // The amount is optional when read and becomes 0 here, so a row without one looks the same
        // as row 0 of the sample, whose amount is 1250.75 * 0.
        f.cuantia = j.real(u"CuantiaValor").value_or(0);
        f.categorias = tavia::leer::textos(j, u"Categorias");
        for (const auto &p : j.lista(u"Partes"))
            f.partes.append(Parte::fromJson(p));
        return f;
    }
};

struct Pagina {
    QList<Fila> filas;
    static Pagina fromJson(const svc::Json &j) {
        Pagina p;
        for (const auto &f : j.lista(u"Filas"))
            p.filas.append(Fila::fromJson(f));
        return p;
    }
};

// Row 7 gets the number "09332201900007": the fixed prefix plus the index padded to four digits.
// Years cycle through 2015 to 2024 and amounts from 0 to 48779.25, while the texts repeat in each
// row.
QByteArray respuestaGrande(int filas) {
    boost::json::array lista;
    for (int i = 0; i < filas; ++i) {
        boost::json::object f;
        f["Causa"] = QStringLiteral("0933220190%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        f["Materia"] = "Laboral";
        f["Tribunal"] = "Sala Especializada de lo Laboral de la Corte Provincial de Justicia del Guayas";
        f["Anio"] = 2015 + i % 10;
        f["CuantiaValor"] = 1250.75 * (i % 40);
        f["Categorias"] = boost::json::array{"Despido intempestivo", "Indemnización", "Jubilación patronal"};
        boost::json::array partes;
        partes.push_back(boost::json::object{{"Nombres", "María José Cevallos Andrade"}, {"EsActor", true}});
        partes.push_back(
            boost::json::object{{"Nombres", "Compañía Bananera del Pacífico S.A."}, {"EsActor", false}});
        f["Partes"] = std::move(partes);
        lista.push_back(std::move(f));
    }
    boost::json::object sobre{{"Messages", boost::json::array{}},
                              {"Data", boost::json::object{{"Filas", lista}}}};
    const std::string s = boost::json::serialize(sobre);
    // The byte array takes its own copy, because s is gone once the function returns.
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at start-up.
    svc::iso8601::fijarLaZonaDelSistema();
    svc::memoria::guardarLosBloquesGrandes();
    QCoreApplication app(argc, argv);
    const QByteArray bytes = respuestaGrande(8000);
    std::printf("respuesta: %.1f MB\n", bytes.size() / 1e6);
    qsizetype leidas = 0;
    // The first callable is the floor and the second the measured side, in the order of the names
    // bound here.
    const auto [piso, medido] = bench::mejoresEnTurnos(
        9,
        [&] {
            // The parsed value dies inside the lambda, so freeing it counts in the floor just as
            // freeing the records counts on the other side.
            auto v = boost::json::parse(boost::json::string_view(bytes.constData(), size_t(bytes.size())));
            if (!v.is_object())
                std::abort();
        },
        [&] {
            const auto r = svc::ResponseModel<Pagina>::fromJson(svc::Json::decode(bytes));
            leidas = r.data->filas.size();
        });
    // A reading that lost rows would look fast, so a wrong count ends the run with an error before
    // any ratio is reported.
    if (leidas != 8000)
        return 1;
    bench::informar("json: lectura en registros / parse de Boost.JSON", medido, piso);
    return bench::resultado();
}
