// A megabyte of letters without a space, as a hostile or broken answer may bring, against the same
// megabyte cut into words: laying out and painting a text piece, a case-law card and an assistant's
// answer that hold it. Without breaks within reach of each line the long word costs minutes; with
// them, about what the words cost.
#include "comun.h"

#include "piezas/fila_de_causa.h"
#include "piezas/texto.h"
#include "texto_de_tavia.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

constexpr qsizetype kLargo = 1 << 20;

QString texto(bool conBlancos) {
    QString r;
    r.reserve(kLargo + kLargo / 8);
    for (qsizetype i = 0; i < kLargo; ++i) {
        r.append(QChar(char16_t(u'a' + i % 26)));
        if (conBlancos && i % 8 == 7)
            r.append(u' ');
    }
    return r;
}

// Laid out at a card's width and painted once, as a first show does.
void pintar(QWidget &w) {
    w.resize(600, w.heightForWidth(600));
    QImage img(600, 800, QImage::Format_ARGB32_Premultiplied);
    w.render(&img);
}

void pieza(const QString &t) {
    Texto w(t, Letra::manrope(14));
    pintar(w);
}

void respuesta(const QString &t) {
    chat::TextoDeTavia w({.texto = t});
    pintar(w);
}

void tarjeta(const QString &t) {
    compendio::CausaFila c;
    c.causa = u"17731201801234"_s;
    c.porQueAparece = t;
    ModeloDeCausas modelo;
    modelo.poner({c}, {});
    DelegadoDeCausa d;
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 600, 0);
    o.rect.setHeight(d.sizeHint(o, modelo.index(0)).height());
    QImage img(600, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    d.paint(&p, o, modelo.index(0));
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::aplicacion(argc, argv);
    const QString palabras = texto(true);
    const QString palabra = texto(false);
    const struct {
        const char *nombre;
        void (*f)(const QString &);
    } casos[] = {{"texto con una palabra de 1 MB / con palabras", pieza},
                 {"tarjeta de causa con una palabra de 1 MB / con palabras", tarjeta},
                 {"respuesta del asistente con una palabra de 1 MB / con palabras", respuesta}};
    for (const auto &c : casos) {
        const bench::Par par = bench::mejoresEnTurnos(
            3, [&] { c.f(palabras); }, [&] { c.f(palabra); });
        bench::informar(c.nombre, par.medido, par.piso, 2.0);
    }
    return bench::resultado();
}
