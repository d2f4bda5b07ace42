// An answer that cites one text thousands of times, at three sizes: finding the link of every
// occurrence against copying as many destinations out of a plain list, and reading the answer for
// its occurrences and their links, which must grow with the text and not with its square.
#include "comun.h"

#include "citas.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace tavia::chat;

namespace {

const QString kCita = u"art. 7"_s;

QString textoDe(int n) {
    return QString(kCita + u"; "_s).repeated(n);
}

// Even occurrences lead to one law, odd ones to another.
QList<EnlaceComprobado> enlacesDe(int n) {
    QList<EnlaceComprobado> r;
    for (const QString &norma : {u"ley-a"_s, u"ley-b"_s}) {
        EnlaceComprobado e;
        e.cita = kCita;
        e.tipo = u"articulo"_s;
        e.norma = norma;
        e.numero = u"7"_s;
        r.append(e);
    }
    for (int k = 0; k < n; ++k)
        r[k % 2].posiciones.append({qint64(k) * 8, qint64(k) * 8 + 6});
    return r;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int tamanos[] = {4000, 40000, 400000};
    for (const int n : tamanos) {
        const QString texto = textoDe(n);
        const QList<EnlaceComprobado> enlaces = enlacesDe(n);
        const LoComprobado comprobado(texto, enlaces);
        const QList<DestinoCitado> lista(n, *comprobado.destinoDe(kCita, 0));
        int halladas = 0;
        const bench::Par busqueda = bench::medianasEnTurnos(
            5,
            [&] {
                return bench::mejor(1, [&] {
                    for (int k = 0; k < n; ++k)
                        halladas += std::optional<DestinoCitado>(lista.at(k)).has_value();
                });
            },
            [&] {
                return bench::mejor(1, [&] {
                    for (int k = 0; k < n; ++k)
                        halladas += comprobado.destinoDe(kCita, k).has_value();
                });
            });
        if (halladas != 10 * n)
            std::abort();
        const QByteArray nombre =
            "buscar el enlace de " + QByteArray::number(n) + " apariciones / copiarlos de una lista";
        bench::informar(nombre.constData(), busqueda.medido, busqueda.piso, 10.0);
    }

    // Reading the whole answer: its occurrences numbered, their links paired, and the text cut into
    // runs of plain text and links a paragraph at a time, as drawing its blocks does. Each size
    // against a tenth of it, in turns.
    const auto leer = [](int n) {
        const QString texto = textoDe(n);
        const QList<EnlaceComprobado> enlaces = enlacesDe(n);
        constexpr int kPorParrafo = 50;
        const QString parrafo = textoDe(kPorParrafo);
        return [=] {
            return bench::mejor(1, [&] {
                const LoComprobado c(texto, enlaces);
                CuentaDeCitas cuenta = c.cuenta();
                for (int k = 0; k < n; k += kPorParrafo)
                    if (cuenta.partir(parrafo).size() != 2 * kPorParrafo)
                        std::abort();
            });
        };
    };
    for (const int n : {tamanos[1], tamanos[2]}) {
        const bench::Par par = bench::medianasEnTurnos(5, leer(n / 10), leer(n));
        const QByteArray nombre = "leer " + QByteArray::number(n) + " apariciones / " +
                                  QByteArray::number(n / 10) + " (diez veces el texto)";
        bench::informar(nombre.constData(), par.medido, par.piso, 12.0);
    }
    return bench::resultado();
}
