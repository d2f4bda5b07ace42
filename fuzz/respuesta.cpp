// The answer markup and the finding of citations on any text: the blocks (also as a reveal parses
// them, a part at a time), the texts the drawing
// counts through, the fallback links, the cited article numbers and the verified links. Citations
// are cut from the input itself (six characters at its start, four at its middle), so that they
// occur in it.
#include "citas.h"
#include "destino_citado.h"
#include "marcado.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace tavia::chat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t largo) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(largo));
    const QList<DestinoCitado> destinos{destinoDeArticulo(u"ley"_s, u"5"_s),
                                        destinoDeArticulo(u"ley"_s, u"12"_s),
                                        destinoDeCausa(u"17731201801234"_s)};

    // Two verified citations cut from the input, at every place they occur.
    QList<tavia::chat::EnlaceComprobado> enlaces;
    for (const QString &cita : {texto.left(6).trimmed(), texto.mid(texto.size() / 2, 4).trimmed()}) {
        if (cita.isEmpty())
            continue;
        tavia::chat::EnlaceComprobado e;
        e.cita = cita;
        e.tipo = enlaces.isEmpty() ? u"articulo"_s : u"causa"_s;
        e.norma = u"ley"_s;
        e.numero = u"5"_s;
        e.causa = cita;
        for (qsizetype i = texto.indexOf(cita); i >= 0; i = texto.indexOf(cita, i + 1))
            e.posiciones.append({i, i + cita.size()});
        enlaces.append(e);
    }
    const LoComprobado comprobado(texto, enlaces);
    CuentaDeCitas cuenta = comprobado.cuenta();

    // Parsed as a reveal does, in three steps, the blocks are those of the whole text at once.
    TrozosQueCrecen creciente;
    creciente.trozos(texto.left(texto.size() / 3));
    creciente.trozos(texto.left(texto.size() * 2 / 3));
    if (creciente.trozos(texto) != trozos(texto.split(u'\n')))
        std::abort();

    for (const bool escribiendo : {true, false}) {
        const QString visto = escribiendo ? sinMarcaAbierta(texto) : texto;
        for (const Trozo &t : trozos(visto.split(u'\n'))) {
            for (const TextoDelTrozo &parte : textosDelTrozo(t)) {
                tramosEnLinea(parte.texto, escribiendo, destinos, escribiendo ? nullptr : &cuenta,
                              parte.enlazable);
                enlazarSinComprobar(parte.texto, destinos);
            }
            for (const QStringList &fila : t.filas)
                for (const QString &celda : fila)
                    causaDeLaCorte(celda);
        }
    }
    for (const QString &numeros : numerosCitados(texto))
        trozosDeLaEnumeracion(numeros);
    destinosDeLoComprobado(enlaces);
    return 0;
}
