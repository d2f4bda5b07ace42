// An answer of about 1,500 words with two tables of 12 rows, drawn as the word-by-word reveal feeds
// it: one prefix per step, a few to about 30 characters longer each time, into the chat's own list,
// one screen high as the chat page lays it out at the desktop size, and following the answer's end
// as it grows. The floor is laying out the
// whole final text once in a detached QTextDocument; a step (the renderer taking the prefix, the
// list laying it out, bringing the new end into view and painting what changed) should take at most
// a fifth of it at the 95th percentile. The blocks that did not change must not be made again.
#include "comun.h"

#include "lista_del_chat.h"
#include "plataforma/apariencia.h"
#include "tema/letra.h"
#include "tema/tema.h"
#include "texto_de_tavia.h"

#include <algorithm>
#include <limits>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr int kAncho = 680; // the chat's column on a desktop, less the isotype beside the answer
// The chat's list as the page lays it out in a window of the desktop size: beside the pinned
// history (250 wide), between the page's header and its composer.
const QSize kLista(1030, 708);
constexpr double kMeta = 0.2;
constexpr int kVueltas = 5;

const char *const kFrases[] = {
    "Según el art. 188 del Código del Trabajo, el empleador que despida intempestivamente al trabajador "
    "deberá pagarle una indemnización que depende del tiempo de servicio.",
    "La Corte Nacional de Justicia ha sostenido que el despido intempestivo puede probarse con cualquier "
    "medio admitido por la ley, incluida la declaración de testigos.",
    "A ello se suma la bonificación por desahucio del art. 185, equivalente al veinticinco por ciento de "
    "la última remuneración mensual por cada año de servicio.",
    "El Servicio de Rentas Internas absolvió que las indemnizaciones laborales están exentas del impuesto "
    "a la renta en la parte que no exceda lo que fija la ley.",
    "Conviene reunir los roles de pago, el contrato y el aviso de salida antes de presentar la demanda, "
    "porque el plazo de prescripción corre desde la terminación.",
};

QString tabla(int semilla) {
    QString t = u"| Causa | Fecha | Sala | Resultado |\n|---|---|---|---|\n"_s;
    const char *const salas[] = {"Sala de lo Laboral", "Sala Especializada de lo Civil",
                                 "Tribunal de Garantías"};
    const char *const resultados[] = {"Casa", "No casa", "Parcialmente aceptada", "Rechazada"};
    for (int i = 0; i < 12; ++i)
        t += u"| %1 | %2/0%3/20%4 | %5 | %6 |\n"_s.arg(17731201801234LL + semilla * 100 + i)
                 .arg(10 + i)
                 .arg(1 + i % 9)
                 .arg(15 + i % 9)
                 .arg(QString::fromUtf8(salas[(i + semilla) % 3]),
                      QString::fromUtf8(resultados[(i * 3 + semilla) % 4]));
    return t;
}

// About 1,500 words: headings, paragraphs with marks, lists, a quote and two tables.
QString respuesta() {
    QString t = u"## Indemnización por despido intempestivo\n\n"_s;
    int f = 0;
    const auto parrafo = [&](int frases) {
        for (int i = 0; i < frases; ++i, ++f) {
            QString frase = QString::fromUtf8(kFrases[f % 5]);
            if (f % 3 == 0)
                frase.replace(u"Corte Nacional de Justicia"_s, u"**Corte Nacional de Justicia**"_s);
            if (f % 4 == 1)
                frase.replace(u"despido intempestivo"_s, u"*despido intempestivo*"_s);
            t += frase + u' ';
        }
        t += u"\n\n"_s;
    };
    for (int seccion = 0; seccion < 5; ++seccion) {
        t += u"### Sección %1\n\n"_s.arg(seccion + 1);
        parrafo(3);
        parrafo(3);
        t += u"- Hasta tres años de servicio: *tres meses* de remuneración.\n"_s
             u"- Más de tres años: un mes por año de servicio, sin exceder de **veinticinco meses**.\n"_s
             u"- La bonificación del `art. 185` se paga aparte.\n\n"_s;
        if (seccion == 1 || seccion == 3)
            t += tabla(seccion) + u"\n"_s;
        if (seccion == 2)
            t +=
                u"> El trabajo es un derecho y un deber social, y un derecho económico, fuente de realización "_s
                u"personal y base de la economía.\n\n"_s;
        parrafo(2);
    }
    return t;
}

int palabras(const QString &t) {
    static const QRegularExpression blancos(u"\\s+"_s);
    return int(t.split(blancos, Qt::SkipEmptyParts).size());
}

// The reveal's cuts: a step of 3 to 30 characters, then on to the next blank, as the answer view
// does when it shows a word at a time.
QList<qsizetype> cortes(const QString &t) {
    QList<qsizetype> r;
    quint32 azar = 12345;
    qsizetype hasta = 0;
    while (hasta < t.size()) {
        azar = azar * 1103515245u + 12345u;
        const qsizetype paso = 3 + qsizetype((azar >> 16) % 28);
        const qsizetype blanco = t.indexOf(u' ', hasta + paso);
        hasta = blanco < 0 ? t.size() : blanco;
        r.append(hasta);
    }
    return r;
}

// Everything a step set off: the layout, the paint of what changed, the list brought to its new end
// (queued behind that paint) and the paint of the strip it brings in.
void asentar() {
    bench::pintarLoPendiente();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);

    const QString texto = respuesta();
    const QList<qsizetype> pasos = cortes(texto);
    std::printf("respuesta: %d palabras, %lld caracteres, %lld pasos\n", palabras(texto),
                static_cast<long long>(texto.size()), static_cast<long long>(pasos.size()));

    const Estilo parrafo = Letra::manrope(15, {.alto = 1.75});
    const auto maquetar = [&] { bench::maquetarEntero(texto, parrafo.fuente, kAncho); };
    // Before and after the reveals, so that a busy moment of the machine cannot raise it.
    qint64 piso = bench::mejor(9, maquetar);

    // Each step's time is the best of several reveals, as the floor is the best of several layouts:
    // both sides then leave out what the machine's other work adds.
    QList<qint64> tiempos(pasos.size(), std::numeric_limits<qint64>::max());
    QList<qint64> soloPoner(pasos.size(), std::numeric_limits<qint64>::max());
    qint64 hechos = 0;
    int rehechos = 0; // blocks made again although their text and place were the same
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
        // The answer alone in the chat's list, as wide as the chat's column, following its end.
        auto *lista = new chat::ListaDelChat;
        auto *respuesta = new chat::TextoDeTavia({.escribiendo = true, .cursor = true});
        lista->burbujas()->addWidget(respuesta);
        lista->burbujas()->addStretch(1);
        const std::unique_ptr<QWidget> ventana = bench::ventanaCon(lista, kLista);
        ventana->setAttribute(Qt::WA_DontShowOnScreen);
        bench::mostrar(*ventana);
        lista->alFinal();
        asentar();
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            QList<QWidget *> bloques;
            QStringList textos;
            if (vuelta == 0)
                for (int b = 0; b < respuesta->bloques(); ++b) {
                    bloques.append(respuesta->bloque(b));
                    textos.append(respuesta->textoDelBloque(b));
                }
            const int antes = respuesta->hechos();
            QElapsedTimer reloj;
            reloj.start();
            respuesta->poner({.texto = texto.left(pasos[i]), .escribiendo = true, .cursor = true});
            soloPoner[i] = std::min(soloPoner[i], reloj.nsecsElapsed());
            asentar();
            tiempos[i] = std::min(tiempos[i], reloj.nsecsElapsed());
            if (vuelta > 0)
                continue;
            hechos += respuesta->hechos() - antes;
            // Only the last block holds the cursor: any other block with the same text is the same.
            for (int b = 0; b + 1 < bloques.size() && b + 1 < respuesta->bloques(); ++b)
                if (respuesta->textoDelBloque(b) == textos[b] && respuesta->bloque(b) != bloques[b])
                    ++rehechos;
        }
        respuesta->poner({.texto = texto, .escribiendo = false});
        asentar();
        // Followed to the end: the answer's last line is in view.
        const QScrollBar *barra = lista->verticalScrollBar();
        if (respuesta->height() <= ventana->height() || barra->value() != barra->maximum())
            return 1;
    }

    piso = std::min(piso, bench::mejor(9, maquetar));
    if (getenv("VER"))
        for (qsizetype i = 0; i < pasos.size(); ++i)
            std::fprintf(
                stderr, "%lld %lld %lld %s\n", (long long)i, (long long)tiempos[i] / 1000,
                (long long)soloPoner[i] / 1000,
                qPrintable(texto.mid(std::max<qsizetype>(0, pasos[i] - 25), 25).replace(u'\n', u'/')));
    std::sort(tiempos.begin(), tiempos.end());
    const qint64 p95 = tiempos[qsizetype(double(tiempos.size() - 1) * 0.95)];
    bench::informar("respuesta revelada en la lista del chat: paso p95 / maquetar el texto entero", p95, piso,
                    kMeta);
    char detalle[64];
    std::snprintf(detalle, sizeof detalle, "[bloques hechos: %.2f por paso]",
                  double(hechos) / double(pasos.size()));
    bench::cifra("respuesta revelada: bloques rehechos sin cambio", rehechos, 0, "bloques", detalle);
    return bench::resultado();
}
