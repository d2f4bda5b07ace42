// Reading ten 50-row pages of a long code's article index and one large article into records,
// against a bare Boost.JSON parse of the same bytes.
#include "comun.h"

#include "common/iso8601.h"
#include "runtime/memoria.h"

#include "proxy/normativa.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using tavia::normativa::Articulado;
using tavia::normativa::Articulo;
using tavia::normativa::NormativaApi;

namespace {

// The bytes are copied, as the string they come from ends with this function.
QByteArray bytesDe(const boost::json::value &v) {
    const std::string s = boost::json::serialize(v);
    return QByteArray(s.data(), qsizetype(s.size()));
}

boost::json::value sobre(boost::json::object data) {
    return boost::json::object{{"Messages", boost::json::array{}}, {"Data", std::move(data)}};
}

// One repetition takes 212 bytes in UTF-8, where each accented letter counts as two. The cuts made
// with substr further down count bytes too.
const std::string parrafo =
    "La jueza o el juez aplicará las reglas de este Código sobre la notificación, garantizando el derecho a "
    "la "
    "defensa de las partes y la publicidad de las actuaciones, con estricta observancia del debido proceso. ";

// Rows are numbered from the zero-based offset: desde 50 gives Id 300051 to 300100 and Numero "51"
// to "100".
QByteArray paginaDelIndice(int desde) {
    boost::json::array filas;
    for (int i = desde; i < desde + 50; ++i) {
        boost::json::object f;
        f["Id"] = 300001 + i;
        f["Numero"] = std::to_string(i + 1);
        f["Etiqueta"] = nullptr;
        f["Epigrafe"] = "Procedimiento sumario";
        // The first 120 bytes end just after "de ", so no accented letter is split and the JSON
        // stays valid UTF-8. Check the cut again if the paragraph changes.
        f["Inicio"] = parrafo.substr(0, 120) + "…";
        f["Fragmento"] = nullptr;
        filas.push_back(std::move(f));
    }
    boost::json::object d;
    d["Total"] = 500;
    // Offset 400 points on to 450, while 450 is the last page and gives null. Both branches are
    // wrapped in a value because the conditional needs one common type.
    d["Siguiente"] = desde + 50 < 500 ? boost::json::value(desde + 50) : boost::json::value(nullptr);
    d["Articulos"] = std::move(filas);
    d["EscaneoEs"] = nullptr;
    d["VacioEs"] = nullptr;
    d["DocumentoUrl"] = "documentos/normativa/codigo-organico-general-de-procesos.pdf";
    return bytesDe(sobre(std::move(d)));
}

// The size comes mostly from the text: 1,500 paragraphs make 318,000 bytes, and they appear three
// times, in the article itself and in its two wordings.
QByteArray articuloGrande() {
    std::string largo;
    for (int i = 0; i < 1500; ++i)
        largo += parrafo;
    boost::json::object redaccion{
        {"Titular", "Reformado"},     {"Texto", largo},       {"Registro", "517"},
        {"Edicion", "Suplemento"},    {"Pagina", 14},         {"PublicadaEn", ""},
        {"VigenciaCorta", "Vigente"}, {"SePuedeCitar", true}, {"EstadoCorto", "Reformado"}};
    boost::json::array hermanos, pronunciamientos;
    for (int i = 0; i < 40; ++i) {
        hermanos.push_back(boost::json::object{{"Id", 900000 + i},
                                               {"Epigrafe", "Aplicación supletoria"},
                                               {"Inicio", parrafo.substr(0, 120)},
                                               {"Posicion", i + 2}});
        pronunciamientos.push_back(
            boost::json::object{{"Documento", "https://www.tavia.ec/documentos/corte/s.pdf"},
                                {"Sentencia", "Sentencia No. 2-20-IN/21"},
                                {"Causa", "17981-2020-00002"},
                                {"Actuacion", 881204},
                                {"Declara", "constitucionalidad-condicionada"},
                                {"DeclaraRotulo", "Constitucionalidad condicionada"},
                                {"NormaEntera", false},
                                {"Es", parrafo}});
    }
    boost::json::array vecinos;
    // The neighbours differ only in their side. Each carries the first 20,000 bytes of the text, a
    // cut that also falls between whole letters.
    for (const char *lado : {"anterior", "siguiente"})
        vecinos.push_back(boost::json::object{{"Numero", "331"},
                                              {"Epigrafe", "Procedencia"},
                                              {"Etiqueta", nullptr},
                                              {"Texto", largo.substr(0, 20000)},
                                              {"Id", 300331},
                                              {"Lado", lado}});
    boost::json::object d;
    d["Id"] = 300332;
    d["Nombre"] = "Código Orgánico General de Procesos";
    d["Pronunciamientos"] = std::move(pronunciamientos);
    d["Etiqueta"] = nullptr;
    d["Unidad"] = "artículo";
    d["Norma"] = "codigo-organico-general-de-procesos";
    d["Numero"] = "332";
    d["Epigrafe"] = "Procedencia";
    d["Texto"] = largo;
    // The forty siblings plus this article make 41; the siblings take positions 2 to 41.
    d["CuantosConEseNumero"] = 41;
    d["Hermanos"] = std::move(hermanos);
    d["Vecinos"] = std::move(vecinos);
    // The copy must be taken before redaccion is moved away below, or this wording would come out
    // empty. Estado goes into the copy alone.
    boost::json::object aLaFecha = redaccion;
    aLaFecha["Estado"] = "encontrada";
    d["ALaFecha"] = std::move(aLaFecha);
    d["RedaccionDeHoy"] = std::move(redaccion);
    return bytesDe(sobre(std::move(d)));
}

// The body is taken by value and moved on, so a freshly built one is not copied again.
svc::Respuesta respuesta(QByteArray cuerpo) {
    svc::Respuesta r;
    r.status = 200;
    r.body = std::move(cuerpo);
    return r;
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at start-up.
    svc::iso8601::fijarLaZonaDelSistema();
    svc::memoria::guardarLosBloquesGrandes();
    QCoreApplication app(argc, argv);
    // All bytes are made before any timing, so both sides read the same input and its making is
    // not counted. Ten offsets, 0 to 450, cover the 500 rows.
    QList<svc::Respuesta> paginas;
    qsizetype total = 0;
    for (int i = 0; i < 10; ++i) {
        paginas.append(respuesta(paginaDelIndice(i * 50)));
        total += paginas.last().body.size();
    }
    const svc::Respuesta articulo = respuesta(articuloGrande());
    total += articulo.body.size();
    std::printf("respuestas: %.2f MB\n", total / 1e6);

    qsizetype filas = 0;
    qsizetype letras = 0;
    // The floor parses all eleven bodies and drops each tree within the round, so freeing them is
    // part of its time. The check on each result also puts the parse to use.
    const auto [piso, medido] = bench::mejoresEnTurnos(
        15,
        [&] {
            for (const auto &p : paginas) {
                auto v =
                    boost::json::parse(boost::json::string_view(p.body.constData(), size_t(p.body.size())));
                if (!v.is_object())
                    std::abort();
            }
            auto v = boost::json::parse(
                boost::json::string_view(articulo.body.constData(), size_t(articulo.body.size())));
            if (!v.is_object())
                std::abort();
        },
        [&] {
            Articulado indice;
            // Each page is joined to those before it, so the measured side pays for growing the
            // index as well as for reading it. Starting from an empty index, ten pages leave 500
            // articles.
            for (const auto &p : paginas)
                indice = indice.conMas(*NormativaApi::leer<Articulado>(p).data);
            // These two figures leave the lambda so that the check after the timing can see what
            // was read.
            filas = indice.articulos.size();
            letras = NormativaApi::leer<Articulo>(articulo).data->texto->size();
        });
    // A reader that lost rows or text would look fast, so a short result ends the run with code 1
    // before any ratio is reported.
    if (filas != 500 || letras == 0)
        return 1;
    bench::informar("normativa: lectura en registros / parse de Boost.JSON", medido, piso);
    return bench::resultado();
}
