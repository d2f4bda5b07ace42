// A norm of 1,000 articles (about 1 MB, with a table and an OCR passage every fifty) given to the
// legal-text view: cutting it into pieces and painting its first screen (with the layout that
// drawing it asks for), against laying the whole text out once in a detached QTextDocument at the
// same width.
#include "comun.h"

#include "tema/letra.h"
#include "texto_con_tablas.h"

#include <QScrollArea>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr int kAncho = 720;
constexpr double kMeta = 0.5;

QString norma() {
    QString t;
    for (int i = 1; i <= 1000; ++i) {
        t += u"Art. %1.- De las obligaciones del contribuyente. "_s.arg(i);
        for (int k = 0; k < 8; ++k)
            t += u"El sujeto pasivo deberá llevar los registros contables que exija la ley, conservar los "
                 u"comprobantes durante el plazo de prescripción y facilitar a la administración tributaria "
                 u"las inspecciones y verificaciones que ordene. "_s;
        t += u"\n\n"_s;
        if (i % 50 == 0)
            t += u"**Cuadro de tarifas**\n\n| Tramo | Tarifa |\n|---|---|\n| Hasta 11.722 | 0 % |\n| Más de "
                 u"11.722 | "
                 u"5 % |\n\n```\nTexto leído de la página escaneada del Registro Oficial.\n```\n\n"_s;
    }
    return t;
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv);
    const QString texto = norma();
    std::printf("texto: %lld caracteres\n", static_cast<long long>(texto.size()));
    const Estilo cuerpo = Letra::manrope(13.5, {.alto = 1.6});
    const auto bare = [&] {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(cuerpo.fuente);
        doc.setPlainText(texto);
        doc.setTextWidth(kAncho);
        if (doc.size().height() <= 0)
            std::abort();
    };
    const auto vista = [&] {
        QScrollArea pagina;
        pagina.setAttribute(Qt::WA_DontShowOnScreen);
        pagina.setWidgetResizable(true);
        pagina.setWidget(new normativa::TextoConTablas(texto, {}));
        pagina.resize(kAncho, 832);
        pagina.show();
        pagina.repaint();
        // A piece drawn for the first time corrects its estimated height: that layout and the paint
        // after it belong to the first screen too.
        QCoreApplication::sendPostedEvents();
        pagina.repaint();
    };
    const bench::Par par = bench::mejoresEnTurnos(3, bare, vista);
    bench::informar("texto de 1.000 artículos, primera pantalla, veces maquetar todo el texto", par.medido,
                    par.piso, kMeta);
    return bench::resultado();
}
