// Opening a 1–2 MB case on the ruling card to its first painted screen, against a bare parse of
// the same bytes plus a detached text layout of every text the case holds, the two taken in turns,
// with the program's look installed as start-up does.
#include "comun.h"
#include "ficha_en_memoria.h"

#include "ficha_page.h"
#include "fichas_de_prueba.h"
#include "tema/letra.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Walks the value depth first and appends each string to r, which is not cleared. Object keys,
// numbers, booleans and nulls add nothing, so the floor lays out values alone.
void textosDe(const boost::json::value &v, QStringList &r) {
    if (v.is_string())
        r << QString::fromUtf8(v.as_string().data(), qsizetype(v.as_string().size()));
    else if (v.is_array())
        for (const auto &x : v.as_array())
            textosDe(x, r);
    else if (v.is_object())
        for (const auto &x : v.as_object())
            textosDe(x.value(), r);
}

} // namespace

int main(int argc, char **argv) {
    // Comes first because the fonts, the document and the page below all need the application to
    // exist.
    const auto app = bench::aplicacion(argc, argv);
    const boost::json::value &causa = prueba::causasDeLasFichas().at(prueba::kCausaGrande);
    const QByteArray bytes = bench::enSobre(causa);
    std::printf("causa: %.2f MB\n", bytes.size() / 1e6);
    const QSize pantalla(1280, 832);

    // Made once, outside the turns, and outlives every page that is given it.
    const bench::SinFavoritas compendio;
    const bench::Par par = bench::mejoresEnTurnos(
        5,
        [&] {
            const auto v =
                boost::json::parse(boost::json::string_view(bytes.constData(), size_t(bytes.size())));
            QStringList textos;
            textosDe(v, textos);
            QTextDocument doc;
            // Set before the text goes in, so the whole document is laid out in this font.
            doc.setDefaultFont(tavia::Letra::manrope(13).fuente);
            QTextCursor cursor(&doc);
            for (const QString &t : textos) {
                cursor.insertText(t);
                cursor.insertBlock();
            }
            // A width makes the text wrap: 1280 - 52 = 1228 pixels.
            doc.setTextWidth(pantalla.width() - 52);
            // Asking for the size makes the layout run to the end of the document; without it part
            // of that work could stay undone and the floor would come out too low.
            if (doc.documentLayout()->documentSize().height() <= 0)
                std::abort();
        },
        [&] {
            // A new page each turn, so nothing an earlier one built is reused. It is destroyed
            // inside the timed function, as the floor's document is.
            tavia::ficha::FichaPage pagina(QString::fromLatin1(prueba::kCausaGrande),
                                           std::make_shared<bench::CausaEnMemoria>(bytes), {}, compendio);
            pagina.resize(pantalla);
            pagina.show();
            // The case reaches the page through the event loop, so events are turned until causa()
            // holds it; rendering sooner would draw a page without its case.
            while (!pagina.causa())
                QCoreApplication::processEvents();
            // Rendering into an image paints the page within this call instead of waiting for a
            // paint event, so the first screen is complete when the time is taken.
            QImage imagen(pantalla, QImage::Format_ARGB32_Premultiplied);
            pagina.render(&imagen);
        });
    bench::informar("ficha: abrir la causa grande hasta su primera pantalla", par.medido, par.piso);
    return bench::resultado();
}
