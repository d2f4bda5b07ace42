// Reading the largest answers of the case, radar and jurimetrics clients into records, against a
// bare Boost.JSON parse of the same bytes.
#include "comun.h"

#include "common/iso8601.h"
#include "runtime/memoria.h"

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/causa.h"
#include "proxy/jurimetria.h"
#include "proxy/radar.h"
#include "servicio.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Wraps the data in the envelope the test service answers with, the form ResponseModel::fromJson
// reads in medir, and keeps just the body's bytes.
QByteArray enSobre(const boost::json::value &data) {
    return prueba::Respuesta::sobre(data).cuerpo;
}

// The fixture case with three full readings, its rulings repeated up to ten over four passes.
QByteArray causaConDiezResoluciones() {
    // c is an object of its own, so replacing its rulings below does not reach what it was read
    // from.
    boost::json::object c = prueba::ServicioDePrueba::fixture(u"causas/causas.json"_s)
                                .at("Causas")
                                .at("09332201900123")
                                .as_object();
    const boost::json::array base = c["Resoluciones"].as_array();
    boost::json::array diez;
    for (int i = 0; i < 10; ++i) {
        // Cycles through the fixture's rulings: with three, i = 0 to 9 takes 0, 1, 2, 0, 1, 2, 0,
        // 1, 2, 0. The fixture must hold at least one, as the remainder is taken by its size.
        boost::json::object r = base[size_t(i) % base.size()].as_object();
        // Repeated rulings would share an id; 5000 to 5009 keeps the ten distinct.
        r["IdActuacion"] = 5000 + i;
        // Integer division gives three rulings to a pass: i = 0 to 2 fall in pass 1, 3 to 5 in 2,
        // 6 to 8 in 3, and i = 9 alone in 4.
        r["Vuelta"] = 1 + i / 3;
        diez.push_back(std::move(r));
    }
    c["Resoluciones"] = std::move(diez);
    return enSobre(std::move(c));
}

QByteArray observatorio() {
    return enSobre(
        prueba::ServicioDePrueba::fixture(u"jurimetria/observatorio.json"_s).at("PorMateria").at("36"));
}

QByteArray tableroDe200() {
    // Held by value for the whole function, since muestras below is a reference into it.
    const auto radar = prueba::ServicioDePrueba::fixture(u"radar/radar.json"_s);
    boost::json::object t = radar.at("Tablero").as_object();
    const auto &muestras = radar.at("Causas").as_array();
    boost::json::array causas;
    for (int i = 0; i < 200; ++i) {
        boost::json::object c = muestras[size_t(i) % muestras.size()].as_object();
        // The index padded to four digits makes each id unique and of equal length: i = 7 gives
        // 09332202500007.
        c["IdJuicio"] = QStringLiteral("0933220250%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        causas.push_back(std::move(c));
    }
    // Kept equal to the number of cases put in the array, so the board's count and its list agree.
    t["EnSeguimiento"] = 200;
    t["Causas"] = std::move(causas);
    return enSobre(std::move(t));
}

// Times the floor and the typed reading on the same bytes, already built by the caller and so
// outside the measure. Both sides do the same number of rounds, so vueltas lengthens each sample
// without shifting the ratio.
template <typename T> void medir(const char *nombre, const QByteArray &bytes, int vueltas) {
    const auto [piso, medido] = bench::mejoresEnTurnos(
        9,
        [&] {
            for (int i = 0; i < vueltas; ++i) {
                auto v =
                    boost::json::parse(boost::json::string_view(bytes.constData(), size_t(bytes.size())));
                if (!v.is_object())
                    std::abort();
            }
        },
        [&] {
            for (int i = 0; i < vueltas; ++i) {
                const auto r = svc::ResponseModel<T>::fromJson(svc::Json::decode(bytes));
                if (!r.data)
                    std::abort();
            }
        });
    std::printf("%s: %.0f kB\n", nombre, bytes.size() / 1e3);
    bench::informar(nombre, medido, piso);
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at start-up.
    svc::iso8601::fijarLaZonaDelSistema();
    svc::memoria::guardarLosBloquesGrandes();
    QCoreApplication app(argc, argv);
    medir<tavia::compendio::Causa>("causa con diez resoluciones / parse", causaConDiezResoluciones(), 100);
    medir<tavia::jurimetria::JurimetriaObservatorio>("observatorio completo / parse", observatorio(), 100);
    medir<tavia::radar::RadarTablero>("tablero de 200 causas / parse", tableroDe200(), 50);
    return bench::resultado();
}
