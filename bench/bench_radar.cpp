// The radar board with the local fake's 200 followed cases read ten times, as the poll reads it:
// the first read builds every card, each later one only compares and keeps them. Against a bare
// parse of the same bytes plus building the cards once, and the resident memory after the tenth
// read against the second.
#include "comun.h"

#include "common/json.h"
#include "common/response_model.h"
#include "piezas/destinos.h"
#include "piezas_del_radar.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "radar_page.h"
#include "runtime/memoria.h"
#include "servicio.h"

#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::radar;

namespace {

constexpr int kCausas = 200;
constexpr int kLecturas = 10;
constexpr double kMetaDeLectura = 0.3;
constexpr double kMetaDeMemoria = 1.02;

// The board the local fake serves when it follows `n` cases, in its envelope; with `n` zero, the
// same board emptied.
QByteArray tablero(int n) {
    prueba::ServicioDePrueba servicio;
    prueba::llenarElRadar(servicio, n);
    boost::json::value t = prueba::leerElTablero(servicio);
    if (n == 0) {
        t.as_object()["Causas"] = boost::json::array();
        t.as_object()["EnSeguimiento"] = 0;
    }
    return prueba::Respuesta::sobre(t).cuerpo;
}

// The service as the poll meets it: the same bytes every time, read as the client reads them. It
// answers at once, so the page's own read at set-up would already build every card: until it is
// told to fill up, it answers with the board of no cases.
class RadarDeBytes : public Radar {
public:
    RadarDeBytes(QByteArray vacio, QByteArray lleno) : _vacio(std::move(vacio)), _lleno(std::move(lleno)) {}
    void llenar() { _listo = true; }
    QCoro::Task<svc::ResponseModel<RadarTablero>> tablero() const override {
        co_return svc::ResponseModel<RadarTablero>::fromJson(svc::Json::decode(_listo ? _lleno : _vacio));
    }
    QCoro::Task<svc::ResponseModel<RadarAvisos>> avisos() const override { co_return {}; }

private:
    QByteArray _vacio;
    QByteArray _lleno;
    bool _listo = false;
};

// Lets every layout and paint that the last step asked for happen, as the next frame would.
void asentar() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv) {
    svc::memoria::guardarLosBloquesGrandes();
    const auto app = bench::aplicacion(argc, argv);
    const QByteArray bytes = tablero(kCausas);
    RadarDeBytes radar(tablero(0), bytes);
    const QSize ventana(1280, 832);

    // The floor: a bare parse of the bytes and the 200 cards built once, laid out in a column.
    const auto datos = svc::ResponseModel<RadarTablero>::fromJson(svc::Json::decode(bytes)).data;
    const qint64 piso = bench::mejor(3, [&] {
        auto v = boost::json::parse(boost::json::string_view(bytes.constData(), size_t(bytes.size())));
        if (!v.is_object())
            std::abort();
        QWidget caja;
        auto *col = new QVBoxLayout(&caja);
        for (const auto &c : datos->causas)
            col->addWidget(new TarjetaDeCausa(c, QDate::currentDate(), {}));
        caja.resize(ventana);
        caja.show();
        asentar();
    });

    Contador refresco;
    auto pagina = std::make_unique<RadarPage>(radar, refresco, [](bool) {});
    pagina->resize(ventana);
    pagina->show();
    asentar();
    if (!pagina->controlador().tablero() || !pagina->tarjetasVisibles().isEmpty()) {
        std::printf("el tablero no empezó vacío\n");
        return 2;
    }

    radar.llenar();
    QList<qint64> tiempos;
    qint64 memoriaTras2 = 0;
    for (int i = 0; i < kLecturas; ++i) {
        QElapsedTimer t;
        t.start();
        pagina->controlador().consultar();
        asentar();
        tiempos.append(t.nsecsElapsed());
        if (i == 1)
            memoriaTras2 = bench::rssKb();
    }
    if (pagina->tarjetasVisibles().size() != kCausas) {
        std::printf("el tablero no muestra las %d causas\n", kCausas);
        return 2;
    }
    const qint64 memoriaTras10 = bench::rssKb();

    char detalle[128];
    std::snprintf(detalle, sizeof detalle, "[primera %.3f ms, piso %.3f ms: %.2fx]", tiempos[0] / 1e6,
                  piso / 1e6, double(tiempos[0]) / double(piso));
    std::printf("tablero de %d causas / primera lectura: %.2f x del piso %s\n", kCausas,
                double(tiempos[0]) / double(piso), detalle);
    qint64 peor = 0;
    for (int i = 1; i < kLecturas; ++i)
        peor = std::max(peor, tiempos[i]);
    // What of a later read is the client's parse of the answer, which no board can skip.
    const qint64 lectura = bench::mejor(3, [&] {
        if (!svc::ResponseModel<RadarTablero>::fromJson(svc::Json::decode(bytes)).data)
            std::abort();
    });
    std::printf(
        "tablero de %d causas / lectura del cliente sola: %.3f ms, %.2f x de la peor lectura posterior\n",
        kCausas, lectura / 1e6, double(lectura) / double(peor));
    std::snprintf(detalle, sizeof detalle, "[peor %.3f ms, primera %.3f ms]", peor / 1e6, tiempos[0] / 1e6);
    bench::cifra("tablero de 200 causas / lecturas 2 a 10 frente a la primera",
                 double(peor) / double(tiempos[0]), kMetaDeLectura, "x", detalle);
    std::snprintf(detalle, sizeof detalle, "[tras la 2.ª %.1f MB, tras la 10.ª %.1f MB]",
                  memoriaTras2 / 1024.0, memoriaTras10 / 1024.0);
    bench::cifra("tablero de 200 causas / memoria tras 10 lecturas frente a 2",
                 double(memoriaTras10) / double(memoriaTras2), kMetaDeMemoria, "x", detalle);
    return bench::resultado();
}
