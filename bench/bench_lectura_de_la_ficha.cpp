// Opening a ruling card whose open ruling has a long reading (its grounds, one paragraph each) to
// its first painted screen, at 10 KB, 100 KB and 1 MB of reading, against the floor of the same
// paragraphs each laid out once, in a detached document, at the width the card shows it at. The
// two sides are taken in turns and their medians compared: a paragraph laid out again for each
// width its parents try, or for the widths of the window before and after its scroll bar shows,
// costs a multiple of its floor.
#include "comun.h"
#include "ficha_en_memoria.h"

#include "ficha_page.h"
#include "fichas_de_prueba.h"
#include "piezas/parrafo.h"
#include "tema/letra.h"

#include <QElapsedTimer>

#include <string>

using namespace Qt::StringLiterals;

namespace {

const char *const kCaso = "17281201500777";

// Legal prose of about 1.6 KB, made different for each ground so that no two are alike.
std::string textoDelPunto(int i) {
    std::string t = "Punto " + std::to_string(i + 1) + ". ";
    while (t.size() < 1600)
        t += "La Sala repasa los hechos probados, las normas invocadas por cada parte y los precedentes "
             "de la Corte Nacional sobre la deducibilidad de costos sustentados en documentos emitidos "
             "en el exterior (artículo " +
             std::to_string(10 + i % 90) +
             " de la Ley de Régimen Tributario Interno), y concluye que el criterio se mantiene. ";
    return t;
}

// The three-vueltas case with the reading of each ruling of its last vuelta, the one that opens,
// grown to about `bytes` of grounds.
QByteArray causaConLectura(qsizetype bytes) {
    boost::json::object c = prueba::causasDeLasFichas().at(kCaso).as_object();
    auto &resoluciones = c["Resoluciones"].as_array();
    std::int64_t ultima = 0;
    for (const auto &r : resoluciones)
        ultima = std::max(ultima, r.as_object().at("Vuelta").to_number<std::int64_t>());
    for (auto &r : resoluciones) {
        auto &x = r.as_object();
        if (x.at("Vuelta").to_number<std::int64_t>() != ultima || !x.contains("Lectura"))
            continue;
        auto &lectura = x["Lectura"].as_object();
        const auto originales = lectura.at("Fundamento").as_array();
        boost::json::array fundamentos;
        qsizetype puestos = 0;
        for (int k = 0; puestos < bytes; ++k) {
            boost::json::object f = originales.at(std::size_t(k) % originales.size()).as_object();
            f.erase("Tramos");
            const std::string texto = textoDelPunto(k);
            puestos += qsizetype(texto.size());
            f["Texto"] = texto;
            fundamentos.push_back(std::move(f));
        }
        lectura["Fundamento"] = std::move(fundamentos);
    }
    return bench::enSobre(c);
}

struct Abierta {
    std::unique_ptr<tavia::ficha::FichaPage> pagina;
    qint64 ns = 0;
};

// The card built, shown and painted at the desktop size; the time it took.
Abierta abrir(const QByteArray &bytes, const tavia::compendio::Compendio &compendio) {
    QElapsedTimer reloj;
    reloj.start();
    auto pagina = std::make_unique<tavia::ficha::FichaPage>(
        QString::fromLatin1(kCaso), std::make_shared<bench::CausaEnMemoria>(bytes), QStringList{}, compendio);
    pagina->resize(bench::kEscritorio);
    while (!pagina->causa())
        QCoreApplication::processEvents();
    bench::mostrar(*pagina);
    return {std::move(pagina), reloj.nsecsElapsed()};
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    const bench::SinFavoritas compendio;
    const QFont fuente = tavia::Letra::manrope(12, {.alto = 1.55}).fuente;
    std::vector<bench::Par> pares;
    for (const qsizetype tamano : {qsizetype(10'000), qsizetype(100'000), qsizetype(1'000'000)}) {
        const QByteArray bytes = causaConLectura(tamano);
        // The paragraphs the card shows, and the width it shows each at, read from one opening.
        QList<std::pair<QString, int>> parrafos;
        {
            const Abierta a = abrir(bytes, compendio);
            for (const tavia::Parrafo *p : a.pagina->cuerpo()->findChildren<tavia::Parrafo *>())
                if (p->isVisibleTo(a.pagina.get()))
                    parrafos.append({p->texto(), p->width()});
        }
        const bench::Par par = bench::medianasEnTurnos(
            tamano >= 1'000'000 ? 7 : 15,
            [&] {
                QElapsedTimer reloj;
                reloj.start();
                for (const auto &[texto, ancho] : std::as_const(parrafos))
                    bench::maquetarEntero(texto, fuente, ancho);
                return reloj.nsecsElapsed();
            },
            [&] { return abrir(bytes, compendio).ns; });
        std::printf("lectura de %lld KB, %lld párrafos: abrir %.1f ms, maquetar cada uno una vez %.1f ms\n",
                    static_cast<long long>(tamano / 1000), static_cast<long long>(parrafos.size()),
                    par.medido / 1e6, par.piso / 1e6);
        pares.push_back(par);
    }
    bench::informar("ficha: abrir una lectura de 1 MB frente a maquetar cada párrafo una vez",
                    pares[2].medido, pares[2].piso, 2.0);
    bench::cifra("ficha: abrir una lectura de 100 KB frente a una de 10 KB",
                 double(pares[1].medido) / double(pares[0].medido), 12, "x");
    bench::cifra("ficha: abrir una lectura de 1 MB frente a una de 100 KB",
                 double(pares[2].medido) / double(pares[1].medido), 12, "x");
    return bench::resultado();
}
