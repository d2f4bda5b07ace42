// Reading a 2 MB stream of turn events into records, against a bare line split and Boost.JSON
// parse of the same bytes.
#include "comun.h"

#include "common/iso8601.h"
#include "runtime/memoria.h"

#include "proxy/chat.h"

#include <QCoreApplication>

#include <boost/json.hpp>

#include <cstring>

namespace {

// Adds whole events until the size is reached, so the stream ends past tamano by less than one
// event. The time advances one second every twenty events: n = 1300 is second 65, written as
// 09:31:05.
QByteArray flujoDeEventos(qsizetype tamano) {
    const char *const piezas[] = {"Según el **art. 188 del Código del Trabajo**, el empleador ",
                                  "que despida intempestivamente al trabajador deberá pagarle ",
                                  "una indemnización de *tres meses* de remuneración; ",
                                  "| Indemnización (5 años) | 5 × USD 1.200 | USD 6.000 |\n"};
    QByteArray flujo;
    for (qint64 n = 1; flujo.size() < tamano; ++n) {
        boost::json::object e;
        e["n"] = n;
        // Events 25, 50, 75 and so on are steps; those between carry text, its piece picked by n %
        // 4.
        if (n % 25 == 0) {
            e["tipo"] = "paso";
            e["contenido"] = "Revisando la jurisprudencia de la Corte Nacional de Justicia…";
        } else {
            e["tipo"] = "texto";
            e["contenido"] = piezas[n % 4];
        }
        // A stream sends some twenty events a second.
        e["fecha"] = QStringLiteral("2025-03-10T09:%1:%2")
                         .arg(30 + n / 20 / 60 % 30, 2, 10, QLatin1Char('0'))
                         .arg(n / 20 % 60, 2, 10, QLatin1Char('0'))
                         .toStdString();
        // Serializing escapes the line feed that ends the table piece, so each event stays on one
        // "data: " line and the blank line after it closes the event.
        flujo += "data: " + QByteArray::fromStdString(boost::json::serialize(e)) + "\n\n";
    }
    return flujo;
}

// The floor: split at line ends, parse each "data: " line, nothing more.
qsizetype partirYLeer(const QByteArray &flujo) {
    qsizetype objetos = 0;
    const char *p = flujo.constData();
    const char *const fin = p + flujo.size();
    while (p < fin) {
        const char *linea = p;
        while (p < fin && *p != '\n' && *p != '\r')
            ++p;
        // More than six characters are required, so the blank lines between events and a "data: "
        // with nothing after it are passed over before any parse.
        if (p - linea > 6 && std::memcmp(linea, "data: ", 6) == 0) {
            boost::json::error_code ec;
            // With an error code a malformed line does not throw; it is just left out of the count
            // below.
            const auto v = boost::json::parse(boost::json::string_view(linea + 6, size_t(p - linea - 6)), ec);
            objetos += !ec && v.is_object();
        }
        // Steps over the line end, taking "\r\n" as one: the first test consumes one character
        // whatever it is, and a second goes only when a line feed follows a carriage return. At
        // the end of the bytes nothing is read.
        if (p < fin && *p++ == '\r' && p < fin && *p == '\n')
            ++p;
    }
    return objetos;
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at start-up.
    svc::iso8601::fijarLaZonaDelSistema();
    svc::memoria::guardarLosBloquesGrandes();
    QCoreApplication app(argc, argv);
    const QByteArray flujo = flujoDeEventos(2 * 1024 * 1024);
    const std::optional<QByteArray> tipo = QByteArray("text/event-stream; charset=utf-8");
    std::printf("flujo: %.1f MB\n", flujo.size() / 1e6);
    qsizetype esperados = 0, leidos = 0;
    const auto [piso, medido] = bench::mejoresEnTurnos(
        9, [&] { esperados = partirYLeer(flujo); },
        [&] { leidos = tavia::chat::leerEventos(flujo, tipo).size(); });
    // Both counts come from the last turn of each side. A reader that dropped events would do less
    // work than its floor, so a mismatch, or no events at all, ends the run with no ratio
    // reported.
    if (leidos != esperados || leidos == 0)
        return 1;
    bench::informar("chat: eventos del turno en registros / partir y leer las lineas", medido, piso);
    return bench::resultado();
}
