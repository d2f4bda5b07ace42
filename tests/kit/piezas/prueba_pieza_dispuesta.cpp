// A widget that paints its parts itself places them where child widgets of the same hints would
// stand, and draws its texts as Texto draws them: the same layouts are built once of widgets and
// once of parts, and compared box by box and pixel by pixel.
#include "piezas/pieza_dispuesta.h"
#include "piezas/texto.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// What a part asks of a layout: a text that wraps (height for width), or a box of fixed hints.
struct Pedido {
    QSize sugerido;
    QSize menor;
    bool envuelve = false; // the height is what the hint's area needs at the width given
    QSizePolicy politica{QSizePolicy::Preferred, QSizePolicy::Preferred};
    Qt::Alignment alineacion;
    int anchoMaximo = QWIDGETSIZE_MAX;

    int alto(int w) const {
        const int area = sugerido.width() * sugerido.height();
        return std::max(menor.height(), (area + std::max(w, 1) - 1) / std::max(w, 1));
    }
};

class Medido : public QWidget {
public:
    explicit Medido(const Pedido &p) : _p(p) {
        QSizePolicy politica = p.politica;
        politica.setHeightForWidth(p.envuelve);
        setSizePolicy(politica);
        setMaximumWidth(p.anchoMaximo);
    }
    QSize sizeHint() const override { return _p.sugerido; }
    QSize minimumSizeHint() const override { return _p.menor; }
    bool hasHeightForWidth() const override { return _p.envuelve; }
    int heightForWidth(int w) const override { return _p.envuelve ? _p.alto(w) : -1; }

private:
    Pedido _p;
};

PiezaDispuesta *piezaDe(const Pedido &p) {
    PiezaDispuesta::Medidas m{.sizeHint = [p] { return p.sugerido; },
                              .minimumSizeHint = [p] { return p.menor; },
                              .politica = p.politica};
    if (p.envuelve)
        m.heightForWidth = [p](int w) { return p.alto(w); };
    auto *pieza = new PiezaDispuesta(m, p.alineacion);
    pieza->setMaximumWidth(p.anchoMaximo);
    return pieza;
}

// A card's arrangement: a box with padding holding, side by side or stacked, a pill, a column of
// texts (some of them hidden) and a link.
struct Forma {
    bool ancha = true;
    QList<Pedido> partes; // pill, column's texts..., link
    QList<bool> visibles; // the column's texts
};

// Builds the arrangement with `agregar` placing each part, in a top layout of the box's padding.
std::unique_ptr<QVBoxLayout> disponer(const Forma &f, const std::function<void(QBoxLayout *, int)> &agregar) {
    auto capa = std::make_unique<QVBoxLayout>();
    capa->setContentsMargins(14, 12, 14, 12);
    capa->setSpacing(0);
    auto *texto = new QVBoxLayout;
    texto->setContentsMargins(0, 0, 0, 0);
    texto->setSpacing(2);
    for (int i = 1; i + 1 < f.partes.size(); ++i)
        agregar(texto, i);
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(13);
    const int ultima = int(f.partes.size()) - 1;
    if (f.ancha) {
        agregar(fila, 0);
        fila->addLayout(texto, 1);
        agregar(fila, ultima);
        capa->addLayout(fila);
    } else {
        auto *columna = new QVBoxLayout;
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(8);
        agregar(fila, 0);
        fila->addStretch(1);
        agregar(fila, ultima);
        columna->addLayout(fila);
        columna->addLayout(texto);
        capa->addLayout(columna);
    }
    return capa;
}

Pedido texto(QSize sugerido, int alto) {
    return {.sugerido = sugerido, .menor = QSize(0, alto), .envuelve = true};
}

Forma forma(bool ancha, int topeDeLaPildora, QList<bool> visibles, QSize titulo = {232, 20}) {
    Pedido pildora{.sugerido = {71, 22},
                   .menor = {30, 22},
                   .alineacion = Qt::AlignVCenter,
                   .anchoMaximo = topeDeLaPildora};
    Pedido ver{.sugerido = {36, 17},
               .menor = {0, 17},
               .envuelve = true,
               .politica = {QSizePolicy::Fixed, QSizePolicy::Preferred},
               .alineacion = Qt::AlignVCenter};
    return {ancha, {pildora, texto(titulo, 20), texto({179, 15}, 15), texto({200, 22}, 22), ver}, visibles};
}

QImage lienzo(QSize s) {
    QImage i(s, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::white);
    return i;
}

} // namespace

class PruebaPiezaDispuesta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { instalarAspecto(*qApp); }

    void dondeEstariaUnWidget_data() {
        QTest::addColumn<Forma>("f");
        QTest::addColumn<int>("ancho");
        QTest::newRow("ancha, todo") << forma(true, QWIDGETSIZE_MAX, {true, true, true}) << 692;
        QTest::newRow("ancha, sin detalle") << forma(true, QWIDGETSIZE_MAX, {true, false, true}) << 692;
        QTest::newRow("ancha, solo el título") << forma(true, QWIDGETSIZE_MAX, {true, false, false}) << 500;
        // Less room than the hints ask: every part gives some of it up.
        QTest::newRow("ancha y estrecha")
            << forma(true, QWIDGETSIZE_MAX, {true, true, false}, {900, 20}) << 420;
        QTest::newRow("píldora con tope") << forma(true, 40, {true, true, true}) << 692;
        QTest::newRow("apilada") << forma(false, QWIDGETSIZE_MAX, {true, true, true}) << 330;
        QTest::newRow("apilada, sin resultados") << forma(false, QWIDGETSIZE_MAX, {true, true, false}) << 330;
    }
    void dondeEstariaUnWidget() {
        QFETCH(Forma, f);
        QFETCH(int, ancho);

        QWidget caja;
        QList<QWidget *> widgets;
        for (const Pedido &p : f.partes)
            widgets.append(new Medido(p));
        const auto visible = [&](int i) { return i == 0 || i == f.partes.size() - 1 || f.visibles[i - 1]; };
        std::unique_ptr<QVBoxLayout> deWidgets = disponer(f, [&](QBoxLayout *l, int i) {
            l->addWidget(widgets[i], 0, f.partes[i].alineacion);
            widgets[i]->setVisible(visible(i));
        });
        caja.setLayout(deWidgets.release());

        QList<PiezaDispuesta *> piezas(f.partes.size(), nullptr);
        std::unique_ptr<QVBoxLayout> dePiezas = disponer(f, [&](QBoxLayout *l, int i) {
            if (visible(i))
                l->addItem(piezas[i] = piezaDe(f.partes[i]));
        });

        QCOMPARE(dePiezas->heightForWidth(ancho), caja.heightForWidth(ancho));
        QCOMPARE(dePiezas->sizeHint().width(), caja.sizeHint().width());
        QCOMPARE(dePiezas->minimumSize(), caja.minimumSizeHint());
        const QRect r(0, 0, ancho, caja.heightForWidth(ancho));
        caja.setGeometry(r);
        caja.layout()->activate();
        dePiezas->setGeometry(r);
        for (int i = 0; i < f.partes.size(); ++i)
            if (visible(i))
                QCOMPARE(piezas[i]->caja(), widgets[i]->geometry());
    }

    void lineasComoTexto_data() {
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("lineas");
        QTest::addColumn<int>("ancho");
        const QString largo = u"17731-2018-01234 · María Fernanda Cevallos vs. Corte Nacional de Justicia"_s;
        QTest::newRow("una línea") << u"Código del Trabajo · Art. 188"_s << 0 << 400;
        QTest::newRow("envuelta") << largo << 0 << 260;
        QTest::newRow("cortada con elipsis") << largo << 1 << 200;
        QTest::newRow("con salto") << u"Vigente\núltima reforma 2023"_s << 0 << 300;
        QTest::newRow("justo") << u"Ver →"_s << 1 << 36;
    }
    void lineasComoTexto() {
        QFETCH(QString, t);
        QFETCH(int, lineas);
        QFETCH(int, ancho);
        const Estilo estilo = Letra::mono(13, {.color = &Colores::tinta});
        Texto widget(t, estilo);
        widget.setMaximoDeLineas(lineas);
        LineasDeTexto pintadas(estilo, lineas);
        pintadas.setTexto(t);

        QCOMPARE(pintadas.sizeHint(), widget.sizeHint());
        QCOMPARE(pintadas.minimumSizeHint(), widget.minimumSizeHint());
        for (const int w : {ancho, ancho / 2, ancho * 2})
            QCOMPARE(pintadas.heightForWidth(w), widget.heightForWidth(w));

        const QSize s(ancho, widget.heightForWidth(ancho));
        widget.resize(s);
        QImage deWidget = lienzo(s);
        widget.render(&deWidget, {}, {}, QWidget::DrawChildren);
        QImage dePiezas = lienzo(s);
        {
            QPainter p(&dePiezas);
            pintadas.pintar(p, QRect(QPoint(0, 0), s), Qt::black);
        }
        QCOMPARE(dePiezas, deWidget);
    }
};

QTEST_MAIN(PruebaPiezaDispuesta)
#include "prueba_pieza_dispuesta.moc"
