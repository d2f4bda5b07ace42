// Reading a long legal text as a lawyer does: a norm's text given to the legal-text view on an
// article's page (the page's scroll area, its side column and the text's card, at the desktop size),
// then scrolled down from the top 800 px at a time, each step painted by the event loop before the
// next. The text is a run of articles of about 1,060 characters each, with a table and an OCR
// passage every fifty; its size is the first argument, in MB of UTF-8 (1 when none is given), and
// the text is cut to the article that passes it, so each text is within about 1 KB of that size.
// Three figures, each taken from one run:
//  - a step over a text ten times that size against a step over the text of that size: a step
//    costs the same whatever the text's length;
//  - a step over each text against a QTextEdit holding the same text at the same width, scrolled
//    the same way: what a plain Qt text view costs the reader;
//  - the first screen of the text against laying the whole text out once in a detached document.
// The sides are taken in turns, each on a fresh page, so that a change of the machine's load falls
// on both; a step's time is the whole walk's over its steps.
#include "comun.h"

#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/texto.h"
#include "piezas_de_normativa.h"
#include "tema/letra.h"
#include "tema/tema.h"
#include "texto_con_tablas.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr int kPaso = 800;
// Steps taken from the top: about the first 0.45 MB of any text, so both sizes walk the same.
constexpr int kPasos = 120;
constexpr int kTurnos = 3;
constexpr double kMetaDiezVeces = 1.5;
constexpr double kMetaQTextEdit = 2.0;
constexpr double kMetaPrimera = 0.5;

QString norma(qint64 bytes) {
    QString t;
    qint64 utf8 = 0;
    for (int i = 1; utf8 < bytes; ++i) {
        QString a = u"Art. %1.- De las obligaciones del contribuyente. "_s.arg(i);
        for (int k = 0; k < 8; ++k)
            a += u"El sujeto pasivo deberá llevar los registros contables que exija la ley, conservar los "
                 u"comprobantes durante el plazo de prescripción y facilitar a la administración tributaria "
                 u"las inspecciones y verificaciones que ordene. "_s;
        a += u"\n\n"_s;
        if (i % 50 == 0)
            a +=
                u"**Cuadro de tarifas**\n\n| Tramo | Tarifa |\n|---|---|\n| Hasta 11.722 | 0 % |\n| Más de "
                u"11.722 | 5 % |\n\n```\nTexto leído de la página escaneada del Registro Oficial.\n```\n\n"_s;
        utf8 += a.toUtf8().size();
        t += a;
    }
    return t;
}

// The article page's text: its plain pieces drawn as the page draws them.
QWidget *textoDelArticulo(const QString &texto) {
    return new normativa::TextoConTablas(texto, [](const QString &t) -> QWidget * {
        return new Texto(t, Letra::manrope(13, {.alto = 1.8, .color = &Colores::tintaMedia}));
    });
}

struct Pagina {
    std::unique_ptr<QWidget> ventana;
    QScrollBar *barra = nullptr;
    QWidget *texto = nullptr;
};

// The text on a detail page as an article's page lays it: beside the 290-px side column, in a card.
Pagina pagina(const QString &texto) {
    Pagina p;
    p.texto = textoDelArticulo(texto);
    auto *lado = new Esqueleto(2);
    auto *pantalla = new PantallaDeDetalle(
        {.titulo = u"Código Tributario"_s,
         .tituloMono = false,
         .seleccionable = true,
         .anchoMaximo = 1180,
         .volverA = u"Normativa"_s},
        {normativa::alLado({lado}, {new Tarjeta(p.texto, std::nullopt, QMarginsF(16, 14, 16, 16))})});
    p.barra = pantalla->cuerpo()->vista()->verticalScrollBar();
    p.ventana = bench::ventanaCon(pantalla);
    p.ventana->setAttribute(Qt::WA_DontShowOnScreen);
    return p;
}

// A QTextEdit with the same text in the plain pieces' font and line height, as wide as the text
// view on the page, as tall as the window.
Pagina desnuda(const QString &texto, int ancho) {
    Pagina p;
    auto *edit = new QTextEdit;
    edit->setReadOnly(true);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const Estilo e = Letra::manrope(13, {.alto = 1.8});
    edit->document()->setDocumentMargin(0);
    edit->document()->setDefaultFont(e.fuente);
    edit->setPlainText(texto);
    p.barra = edit->verticalScrollBar();
    p.texto = edit;
    p.ventana = bench::ventanaCon(
        edit, QSize(ancho + edit->verticalScrollBar()->sizeHint().width(), bench::kEscritorio.height()));
    p.ventana->setAttribute(Qt::WA_DontShowOnScreen);
    return p;
}

// Shows the page, then walks it from the top; the time of a step.
qint64 recorrer(Pagina &p) {
    bench::mostrar(*p.ventana);
    QCoreApplication::sendPostedEvents();
    bench::pintarLoPendiente();
    QElapsedTimer reloj;
    reloj.start();
    int pasos = 0;
    for (; pasos < kPasos && p.barra->value() < p.barra->maximum(); ++pasos) {
        p.barra->setValue(p.barra->value() + kPaso);
        bench::pintarLoPendiente();
    }
    return reloj.nsecsElapsed() / std::max(1, pasos);
}

struct Paso {
    qint64 vista = std::numeric_limits<qint64>::max();
    qint64 desnuda = std::numeric_limits<qint64>::max();
};

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv, bench::Pintado::sinDemora);
    const double mb = argc > 1 ? std::max(0.1, QByteArray(argv[1]).toDouble()) : 1.0;
    const QString chico = norma(qint64(mb * 1e6));
    const QString grande = norma(qint64(mb * 1e7));
    std::printf("textos: %.2f MB y %.2f MB (UTF-8), %d pasos de %d px desde arriba\n",
                double(chico.toUtf8().size()) / 1e6, double(grande.toUtf8().size()) / 1e6, kPasos, kPaso);

    // The text view's width on the page, for the QTextEdit.
    int ancho = 0;
    {
        Pagina p = pagina(chico);
        bench::mostrar(*p.ventana);
        ancho = p.texto->width();
    }

    Paso chicos;
    Paso grandes;
    for (int turno = 0; turno < kTurnos; ++turno)
        for (const auto &[texto, paso] : {std::pair{&chico, &chicos}, std::pair{&grande, &grandes}}) {
            {
                Pagina p = pagina(*texto);
                paso->vista = std::min(paso->vista, recorrer(p));
            }
            {
                Pagina p = desnuda(*texto, ancho);
                paso->desnuda = std::min(paso->desnuda, recorrer(p));
            }
        }
    bench::informar("texto legal: paso de 800 px con 10 veces el texto / con el texto", grandes.vista,
                    chicos.vista, kMetaDiezVeces);
    bench::informar("texto legal: paso de 800 px / QTextEdit con el mismo texto", chicos.vista,
                    chicos.desnuda, kMetaQTextEdit);
    bench::informar("texto legal, 10 veces el texto: paso de 800 px / QTextEdit con el mismo texto",
                    grandes.vista, grandes.desnuda, kMetaQTextEdit);

    // The first screen of the text of the given size.
    const Estilo cuerpo = Letra::manrope(13, {.alto = 1.8});
    const auto todo = [&] { bench::maquetarEntero(chico, cuerpo.fuente, ancho); };
    const auto primera = [&] {
        Pagina p = pagina(chico);
        bench::mostrar(*p.ventana);
        // A piece drawn for the first time may correct its estimated height: that layout and the
        // paint after it belong to the first screen too.
        QCoreApplication::sendPostedEvents();
        bench::pintarLoPendiente();
    };
    const bench::Par par = bench::mejoresEnTurnos(kTurnos, todo, primera);
    bench::informar("texto legal: primera pantalla / maquetar todo el texto", par.medido, par.piso,
                    kMetaPrimera);
    return bench::resultado();
}
