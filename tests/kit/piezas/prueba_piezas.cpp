#include "foco.h"
#include "marca/marca.h"
#include "piezas/accesible.h"
#include "piezas/boton_magenta.h"
#include "piezas/busqueda.h"
#include "piezas/campo.h"
#include "piezas/capas.h"
#include "piezas/detalle.h"
#include "piezas/disposicion.h"
#include "piezas/espera.h"
#include "piezas/ir_arriba.h"
#include "piezas/para_pruebas.h"
#include "piezas/parrafo.h"
#include "piezas/pila.h"
#include "piezas/pulsable.h"
#include "piezas/seleccion.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "piezas/zona_seleccionable.h"
#include "plataforma/apariencia.h"
#include "redimensiones.h"
#include "tema/franjas.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimerEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// A top-level window of a given size holding one widget, laid out.
struct Ventana {
    QWidget w;
    explicit Ventana(QWidget *hijo, QSize tamano) {
        auto *capa = new QVBoxLayout(&w);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(hijo, 0, Qt::AlignTop);
        w.resize(tamano);
        w.show();
        QCoreApplication::processEvents();
    }
};

QWidget *bloque(int alto) {
    auto *b = new QWidget;
    b->setFixedHeight(alto);
    return b;
}

// Counts the paints each widget gets from the moment it is made.
class Pintadas : public QObject {
public:
    Pintadas() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            ++_de[static_cast<QWidget *>(o)];
        return false;
    }
    int de(const QWidget *w) const { return _de.value(w); }
    // The widgets painted other than `w`.
    QList<const QWidget *> otras(const QWidget *w) const {
        QList<const QWidget *> r;
        for (auto it = _de.cbegin(); it != _de.cend(); ++it)
            if (it.key() != w)
                r.append(it.key());
        return r;
    }

private:
    QHash<const QWidget *, int> _de;
};

// A block as tall as a long text at any width: its height comes from heightForWidth.
class BloqueLargo : public QWidget {
public:
    explicit BloqueLargo(int alto) : _alto(alto) {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return _alto; }
    QSize sizeHint() const override { return QSize(100, _alto); }

private:
    int _alto = 0;
};

// The largest difference, in any channel of any pixel, between two images of one size and format.
int mayorDiferencia(const QImage &a, const QImage &b) {
    int mayor = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *fa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *fb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            mayor =
                std::max({mayor, std::abs(qRed(fa[x]) - qRed(fb[x])), std::abs(qGreen(fa[x]) - qGreen(fb[x])),
                          std::abs(qBlue(fa[x]) - qBlue(fb[x])), std::abs(qAlpha(fa[x]) - qAlpha(fb[x]))});
    }
    return mayor;
}

// A widget that paints itself with `pintar`.
class Pintado : public QWidget {
public:
    explicit Pintado(std::function<void(QPainter &)> pintar) : _pintar(std::move(pintar)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        _pintar(p);
    }

private:
    std::function<void(QPainter &)> _pintar;
};

// A widget whose height follows its width, that notes every width it is measured at.
class Anotado : public QWidget {
public:
    Anotado() {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        anchos.append(w);
        return 40;
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

    mutable QList<int> anchos;
};

// A scroll view whose viewport is `alto` high over content `contenido` high.
QScrollArea *vista(int alto, int contenido) {
    auto *v = new QScrollArea;
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setWidgetResizable(true);
    v->setWidget(bloque(contenido));
    v->setFixedHeight(alto);
    return v;
}

} // namespace

class PruebaPiezas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tab from control to control brings each into view in the area that scrolls over it, going
    // down and coming back up, by the kit's Tab or by Qt's own; and clear of the round button that
    // floats over the bottom of a page once it is scrolled.
    void elTabuladorMuestraElControl_data() {
        QTest::addColumn<bool>("flotante");
        QTest::addColumn<bool>("deQt");
        QTest::newRow("sin botón") << false << false;
        QTest::newRow("bajo el botón de volver arriba") << true << false;
        QTest::newRow("bajo el botón, con el Tab de Qt") << true << true;
    }
    void elTabuladorMuestraElControl() {
        QFETCH(bool, flotante);
        QFETCH(bool, deQt);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        QWidget ventana;
        auto *area = new QScrollArea;
        auto *contenido = new QWidget;
        auto *columna = new QVBoxLayout(contenido);
        // Room under the last control, as a page leaves for the button.
        columna->setContentsMargins(0, 0, 0, 73);
        QList<Pulsable *> botones;
        for (int i = 0; i < 30; ++i) {
            botones.append(new Pulsable(
                new Texto(u"Opción %1"_s.arg(i + 1), Letra::manrope(13)), [] {}, u"Opción %1"_s.arg(i + 1),
                44));
            columna->addWidget(botones.last());
        }
        area->setWidget(contenido);
        area->setWidgetResizable(true);
        auto *conBoton = flotante ? new ConIrArriba(area, 13) : nullptr;
        (new QVBoxLayout(&ventana))->addWidget(conBoton ? static_cast<QWidget *>(conBoton) : area);
        ventana.resize(300, 400);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        const auto enLaVista = [&](QWidget *w) {
            if (!area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint()), w->size())))
                return false;
            if (!conBoton || !conBoton->boton()->isVisible())
                return true;
            const QRectF circulo =
                conBoton->boton()->circulo().translated(conBoton->boton()->mapTo(&ventana, QPoint()));
            return !circulo.intersects(QRectF(QRect(w->mapTo(&ventana, QPoint()), w->size())));
        };
        const auto tabular = [&](bool siguiente) {
            if (deQt)
                QTest::keyClick(QApplication::focusWidget(), siguiente ? Qt::Key_Tab : Qt::Key_Backtab);
            else
                QVERIFY(accesible::tabular(&ventana, siguiente));
            // The button shows, and the control is brought clear of it, as the loop turns.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        };
        botones.first()->setFocus(Qt::TabFocusReason);
        for (Pulsable *b : botones.mid(1)) {
            tabular(true);
            QCOMPARE(QApplication::focusWidget(), b);
            QVERIFY2(enLaVista(b), qPrintable(b->etiqueta()));
        }
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QVERIFY(!conBoton || conBoton->boton()->isVisible());
        for (qsizetype i = botones.size() - 2; i >= 0; --i) {
            tabular(false);
            QCOMPARE(QApplication::focusWidget(), botones[i]);
            QVERIFY2(enLaVista(botones[i]), qPrintable(botones[i]->etiqueta()));
        }
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*qApp);
    }

    void rejilla_data() {
        QTest::addColumn<int>("columnas");
        QTest::addColumn<QList<int>>("altos");
        QTest::addColumn<QList<QRect>>("esperado");
        // 320 wide, gap 10: slots of 100.
        QTest::newRow("3 columnas, ultima fila corta")
            << 3 << QList<int>{20, 40, 20, 10, 10, 10, 30}
            << QList<QRect>{{0, 0, 100, 40},    {110, 0, 100, 40},  {220, 0, 100, 40}, {0, 50, 100, 10},
                            {110, 50, 100, 10}, {220, 50, 100, 10}, {0, 70, 100, 30}};
        QTest::newRow("una columna") << 1 << QList<int>{20, 30}
                                     << QList<QRect>{{0, 0, 320, 20}, {0, 30, 320, 30}};
        QTest::newRow("cero columnas apila")
            << 0 << QList<int>{20, 30} << QList<QRect>{{0, 0, 320, 20}, {0, 30, 320, 30}};
        QTest::newRow("sin celdas") << 1 << QList<int>{} << QList<QRect>{};
    }
    void rejilla() {
        QFETCH(int, columnas);
        QFETCH(QList<int>, altos);
        QFETCH(QList<QRect>, esperado);
        QList<QWidget *> celdas;
        for (int a : altos) {
            auto *c = new QWidget;
            c->setMinimumHeight(a);
            c->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            celdas.append(c);
        }
        auto *r = new Rejilla(columnas, celdas, 10);
        const int alto = esperado.isEmpty() ? 0 : esperado.last().bottom() + 1;
        QCOMPARE(r->disposicion()->heightForWidth(320), alto);
        r->disposicion()->setGeometry(QRect(0, 0, 320, alto));
        for (qsizetype i = 0; i < celdas.size(); ++i)
            QCOMPARE(celdas[i]->geometry(), esperado[i]);
        delete r;
    }

    void columna_data() {
        QTest::addColumn<QSize>("ventana");
        QTest::addColumn<qreal>("tope");
        QTest::addColumn<int>("ancho");
        const qreal sinTope = -1;
        QTest::newRow("telefono ignora el tope") << QSize(390, 844) << 720.0 << 390;
        QTest::newRow("horizontal con 720") << QSize(1180, 820) << 720.0 << 720;
        QTest::newRow("horizontal por defecto") << QSize(1180, 820) << sinTope << 620;
        QTest::newRow("vertical por defecto") << QSize(820, 1180) << sinTope << 560;
        QTest::newRow("tope mayor que el espacio") << QSize(820, 1180) << 2000.0 << 820;
        QTest::newRow("tope infinito") << QSize(1280, 832) << Columna::sinTope << 1280;
    }
    // A column laid out by hand measures a child it takes, shown, only at its own width: never at
    // the width Qt gives a widget never placed.
    void laPilaMideSoloASuAncho() {
        PilaSinTope pila;
        pila.setMargenes({10, 0, 10, 0});
        pila.resize(320, 200);
        pila.show();
        auto *ultimo = new Anotado;
        pila.agregar(ultimo, 8);
        auto *primero = new Anotado;
        pila.insertar(ultimo, primero);
        for (const Anotado *a : {primero, ultimo}) {
            QVERIFY(!a->anchos.isEmpty());
            for (const int w : a->anchos)
                QCOMPARE(w, 300);
            QCOMPARE(a->width(), 300);
        }
        QCOMPARE(ultimo->y(), 48);
    }

    void columna() {
        QFETCH(QSize, ventana);
        QFETCH(qreal, tope);
        QFETCH(int, ancho);
        auto *hijo = new QWidget;
        auto *c = new Columna(hijo, tope < 0 ? std::nullopt : std::optional<qreal>(tope));
        QWidget w;
        auto *capa = new QVBoxLayout(&w);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(c);
        w.resize(ventana);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(hijo->width(), ancho);
        QCOMPARE(hijo->x(), (ventana.width() - ancho) / 2);
        QCOMPARE(hijo->y(), 0);
    }

    // The class follows the window: a phone-sized window that grows gets the cap.
    void columnaSigueLaVentana() {
        auto *hijo = new QWidget;
        QWidget w;
        auto *capa = new QVBoxLayout(&w);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(new Columna(hijo));
        w.resize(500, 800);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(hijo->width(), 500);
        w.resize(1000, 800);
        QTRY_COMPARE(hijo->width(), 620);
    }

    void conLateral_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("lateralPrimero");
        QTest::addColumn<QRect>("principal");
        QTest::addColumn<QRect>("lateral");
        QTest::newRow("1023 apila") << 1023 << false << QRect(0, 0, 1023, 100) << QRect(0, 112, 1023, 50);
        QTest::newRow("1023 lateral primero")
            << 1023 << true << QRect(0, 62, 1023, 100) << QRect(0, 0, 1023, 50);
        QTest::newRow("1024 lado a lado") << 1024 << false << QRect(0, 0, 704, 100) << QRect(0, 0, 300, 50);
    }
    void conLateral() {
        QFETCH(int, ancho);
        QFETCH(bool, lateralPrimero);
        QFETCH(QRect, principal);
        QFETCH(QRect, lateral);
        auto *p = bloque(100);
        auto *l = bloque(50);
        auto *c = new ConLateral(p, l, 300, 20, lateralPrimero);
        Ventana v(c, QSize(ancho, 700));
        QCOMPARE(QRect(p->mapTo(c, QPoint(0, 0)), p->size()), principal);
        // The side part sits in its own box; measure it in the piece's coordinates.
        const QRect enC(l->mapTo(c, QPoint(0, 0)), l->size());
        if (ancho >= 1024)
            QCOMPARE(enC, QRect(principal.width() + 20, 0, 300, 50));
        else
            QCOMPARE(enC, lateral);
    }

    // Side by side, a main part taller than the layouts' cap (524,287 px) keeps its whole height, as
    // a norm's long text does on its page, and the side part keeps its own at the top.
    void conLateralMuyAlto() {
        auto *principal = new BloqueLargo(600000);
        auto *lateral = bloque(50);
        auto *c = new ConLateral(principal, lateral, 300, 20);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setWidget(c);
        area.resize(1100, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(c->lado());
        QTRY_COMPARE(principal->height(), 600000);
        QCOMPARE(lateral->height(), 50);
        QCOMPARE(lateral->mapTo(c, QPoint(0, 0)).y(), 0);
        QCOMPARE(principal->mapTo(c, QPoint(0, 0)).y(), 0);
    }

    // A block added to a scroll page's column that does not squeeze, or a line shown in one of its
    // blocks, leaves the other blocks as they are: none is squeezed into the page's old height
    // before the page grows, and stretched back.
    void unBloqueQueCreceNoApretaALosDemas_data() {
        QTest::addColumn<bool>("bloqueNuevo");
        QTest::newRow("un bloque que se añade") << true;
        QTest::newRow("una línea que aparece en un bloque corto") << false;
    }
    void unBloqueQueCreceNoApretaALosDemas() {
        QFETCH(bool, bloqueNuevo);
        const auto bloqueDeTexto = [](const QString &t) {
            auto *b = new QWidget;
            columnaEn(b)->addWidget(new Texto(t));
            return b;
        };
        const QString largo =
            u"Un bloque de una página de detalle, con un texto que ocupa más de una línea."_s;
        QList<QWidget *> bloques;
        for (int i = 0; i < 30; ++i)
            bloques.append(bloqueDeTexto(i == 3 ? u"Breve."_s : largo));
        auto *pagina = new QWidget;
        QVBoxLayout *columna = columnaQueNoAprietaEn(pagina, 12);
        for (QWidget *b : std::as_const(bloques))
            columna->addWidget(b);
        columna->addStretch(1);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setWidget(pagina);
        QWidget ventana;
        columnaEn(&ventana)->addWidget(area);
        ventana.resize(360, 600);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        const auto asentar = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
        };
        asentar();
        const int alto = pagina->height();
        pruebas::Redimensiones redimensiones;
        for (QWidget *b : std::as_const(bloques))
            if (b != bloques[3])
                redimensiones.vigilar(b);
        if (bloqueNuevo) {
            columna->insertWidget(columna->count() - 1, bloqueDeTexto(largo));
        } else {
            bloques[3]->layout()->addWidget(new Texto(u"Una línea que se añade."_s));
        }
        asentar();
        QVERIFY(pagina->height() > alto);
        QCOMPARE(redimensiones.redimensionados().size(), 0);
    }

    // A press on the text of a selectable area takes the keyboard; the keys that move a view then
    // move the view that shows that text, whether the area wraps a whole page with the view inside
    // (the chat, the legislation, the radar) or the view holds the area (a detail page's body).
    void lasTeclasMuevenLaVistaTrasPulsar_data() {
        QTest::addColumn<bool>("zonaAlrededor");
        QTest::newRow("la zona envuelve la vista") << true;
        QTest::newRow("la vista envuelve la zona") << false;
    }
    void lasTeclasMuevenLaVistaTrasPulsar() {
        QFETCH(bool, zonaAlrededor);
        auto *bloques = new QWidget;
        auto *columna = new QVBoxLayout(bloques);
        QList<Texto *> textos;
        for (int i = 0; i < 60; ++i) {
            textos.append(new Texto(u"Párrafo %1 de un texto largo que se lee de arriba abajo."_s.arg(i)));
            columna->addWidget(textos.last());
        }
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(bloques);
        QWidget *raiz = area;
        if (zonaAlrededor)
            raiz = new ZonaSeleccionable(area);
        else
            new SeleccionEntreBloques(bloques);
        Ventana v(raiz, QSize(400, 300));
        raiz->setFixedSize(400, 300);
        QCoreApplication::processEvents();
        QScrollBar *barra = area->verticalScrollBar();
        QVERIFY(barra->maximum() > 600);
        QTest::mouseClick(textos[1], Qt::LeftButton, {}, QPoint(20, 5));
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        QTest::keyClick(foco, Qt::Key_PageDown);
        QCOMPARE(barra->value(), barra->pageStep());
        QTest::keyClick(foco, Qt::Key_Down);
        QCOMPARE(barra->value(), barra->pageStep() + barra->singleStep());
        QTest::keyClick(foco, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(barra->value(), barra->maximum());
        QTest::keyClick(foco, Qt::Key_PageUp);
        QCOMPARE(barra->value(), barra->maximum() - barra->pageStep());
        QTest::keyClick(foco, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(barra->value(), 0);
    }

    void esqueleto_data() {
        QTest::addColumn<int>("lineas");
        QTest::addColumn<int>("alto");
        QTest::newRow("1") << 1 << 32 + 9;
        QTest::newRow("4") << 4 << 32 + 4 * 9 + 3 * 8;
        QTest::newRow("0") << 0 << 32;
    }
    void esqueleto() {
        QFETCH(int, lineas);
        QFETCH(int, alto);
        auto *e = new Esqueleto(lineas);
        Ventana v(e, QSize(332, 400));
        QCOMPARE(e->height(), alto);
        const QList<QRectF> b = e->barras();
        QCOMPARE(b.size(), lineas);
        for (qsizetype i = 0; i < b.size(); ++i) {
            QCOMPARE(b[i].height(), 9.0);
            QCOMPARE(b[i].width(), i == b.size() - 1 ? 300 * 0.62 : 300.0);
        }
    }

    void esperaConTope() {
        // The real limit is 15 s.
        {
            EsperaConTope e([] {}, new Esqueleto(2));
            QCOMPARE(e.temporizador().interval(), 15000);
            QVERIFY(e.temporizador().isActive());
        }
        paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(60));
        int reintentos = 0;
        auto *placeholder = new Esqueleto(2);
        auto *e = new EsperaConTope([&reintentos] { ++reintentos; }, placeholder);
        Ventana v(e, QSize(390, 300));
        QVERIFY(!e->vencida());
        QVERIFY(placeholder->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(e->vencida(), 2000);
        QVERIFY(!placeholder->isVisible());
        QVERIFY(e->botonReintentar()->isVisible());
        QTest::mouseClick(e->botonReintentar(), Qt::LeftButton);
        QCOMPARE(reintentos, 1);
        QVERIFY(!e->vencida());
        QVERIFY(placeholder->isVisible());
        QVERIFY(e->temporizador().isActive());
        // A new placeholder does not restart the limit.
        QTest::qWait(30);
        const int restante = e->temporizador().remainingTime();
        e->setEspera(new Esqueleto(3));
        QVERIFY(e->temporizador().remainingTime() <= restante);
        QTRY_VERIFY_WITH_TIMEOUT(e->vencida(), 2000);
        QCOMPARE(reintentos, 1);
        paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(0));
    }

    void esperaDestruidaNoDejaTemporizador() {
        paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(20));
        int reintentos = 0;
        auto *e = new EsperaConTope([&reintentos] { ++reintentos; }, new Esqueleto(1));
        QPointer<const QTimer> tope(&e->temporizador());
        QVERIFY(tope->isActive());
        delete e;
        QVERIFY(tope.isNull());
        QTest::qWait(60);
        QCOMPARE(reintentos, 0);
        paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds(0));
    }

    void campoClave() {
        auto *c = new Campo(u"Contraseña"_s, {.esClave = true});
        Ventana v(c, QSize(390, 200));
        QCOMPARE(c->controlador()->echoMode(), QLineEdit::Password);
        QVERIFY(!c->claveVisible());
        QCOMPARE(c->ojo()->etiqueta(), u"Mostrar la contraseña"_s);
        QCOMPARE(c->ojo()->size(), QSize(44, 44));
        QTest::mouseClick(c->ojo(), Qt::LeftButton);
        QVERIFY(c->claveVisible());
        QVERIFY(c->ojo()->tachado());
        QCOMPARE(c->controlador()->echoMode(), QLineEdit::Normal);
        QCOMPARE(c->ojo()->etiqueta(), u"Ocultar la contraseña"_s);
        QTest::mouseClick(c->ojo(), Qt::LeftButton);
        QVERIFY(!c->claveVisible());
    }

    void campoBorde() {
        auto *c = new Campo(u"Correo"_s);
        Ventana v(c, QSize(390, 200));
        QApplication::setActiveWindow(&v.w);
        c->controlador()->clearFocus();
        QCOMPARE(c->colorDelBorde(), Colores::de().borde);
        c->controlador()->setFocus();
        QTRY_VERIFY(c->controlador()->hasFocus());
        QCOMPARE(c->colorDelBorde(), marca::violeta());
        c->setConError(true);
        QCOMPARE(c->colorDelBorde(), Colores::de().rojo);
        QVERIFY(!Campo(u"x"_s).ojo()); // only password fields carry the eye
    }

    // A blink of the caret repaints the field alone: it paints the box's fill under its text itself,
    // so neither the box nor the window under it is painted again.
    void parpadeoDelCampo() {
        auto *c = new Campo(u"Correo"_s);
        Ventana v(c, QSize(390, 200));
        QApplication::setActiveWindow(&v.w);
        auto *entrada = static_cast<EntradaDeCampo *>(c->controlador());
        entrada->setFocus();
        QTRY_VERIFY(entrada->hasFocus());
        QVERIFY(entrada->parpadeo().isActive());
        v.w.repaint();
        const Pintadas pintadas;
        QTimerEvent tic(entrada->parpadeo().timerId());
        QCoreApplication::sendEvent(&entrada->parpadeo(), &tic);
        QTRY_VERIFY(pintadas.de(entrada) > 0);
        QCoreApplication::processEvents();
        QCOMPARE(pintadas.otras(entrada), QList<const QWidget *>());
        // The field shows the box's fill where it stands.
        QCOMPARE(v.w.grab().toImage().pixelColor(entrada->mapTo(&v.w, QPoint(2, 2))), Colores::de().hundido);
    }

    // Qt's own entry follows a change of theme made after it was built.
    void campoSigueAlTema() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        auto *c = new Campo(u"Correo"_s, {.activo = false});
        Ventana v(c, QSize(390, 200));
        plataforma::Apariencia::instancia().forzarOscuro(true);
        QCOMPARE(c->controlador()->palette().color(QPalette::Active, QPalette::Text),
                 Colores::oscuro().tinta);
        QCOMPARE(c->controlador()->palette().color(QPalette::Disabled, QPalette::Text),
                 Colores::oscuro().tinta);
        QCOMPARE(c->controlador()->palette().color(QPalette::PlaceholderText), Colores::oscuro().apagado);
        plataforma::Apariencia::instancia().forzarOscuro(false);
        QCOMPARE(c->controlador()->palette().color(QPalette::Active, QPalette::Text), Colores::claro().tinta);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    void campoLargoMaximo() {
        auto *c = new Campo(u"Código"_s, {.largoMaximo = 20});
        Ventana v(c, QSize(390, 200));
        QApplication::clipboard()->setText(u"123456789012345678901234567890"_s);
        c->controlador()->paste();
        QCOMPARE(c->texto(), u"12345678901234567890"_s);
    }

    // The width is that of `cabe` in the fields' letter.
    void pistaQueCabe_data() {
        QTest::addColumn<QString>("pista");
        QTest::addColumn<QString>("cabe");
        QTest::addColumn<QString>("esperada");
        const QString usuario = u"nombre@estudiojuridico.ec o su usuario"_s;
        QTest::newRow("entera") << u"Buscar por tema"_s << u"Buscar por tema"_s << u"Buscar por tema"_s;
        QTest::newRow("tras la ultima palabra que cabe")
            << usuario << u"nombre@estudiojuridico.ec o su usu"_s << u"nombre@estudiojuridico.ec o su…"_s;
        QTest::newRow("sin la coma antes de los puntos")
            << u"Buscar por tema, norma o número"_s << u"Buscar por tema, no"_s << u"Buscar por tema…"_s;
        QTest::newRow("primera palabra demasiado larga")
            << usuario << u"nombre@estudio…"_s << u"nombre@estudio…"_s;
        QTest::newRow("una sola palabra")
            << u"nombre@estudiojuridico.ec"_s << u"nombre@estudio…"_s << u"nombre@estudio…"_s;
    }
    void pistaQueCabe() {
        QFETCH(QString, pista);
        QFETCH(QString, cabe);
        QFETCH(QString, esperada);
        const QFontMetrics fm(Letra::manrope(14).fuente);
        const int ancho = fm.horizontalAdvance(cabe);
        const QString r = tavia::pistaQueCabe(pista, fm, ancho);
        QCOMPARE(r, esperada);
        QVERIFY(fm.horizontalAdvance(r) <= ancho);
    }

    // A long hint in a narrow field shows the longest start of it in whole words, with "…", that
    // the field can show as it is.
    void pistaLargaEnElCampo() {
        const QString pista = u"nombre@estudiojuridico.ec o su usuario registrado"_s;
        const auto imagen = [](const QString &p, int ancho) {
            auto *c = new Campo(u"Correo o usuario"_s, {.pista = p});
            Ventana v(c, QSize(ancho, 120));
            return c->controlador()->grab().toImage();
        };
        QString cabe;
        QStringList palabras = pista.split(u' ');
        while (cabe.isEmpty() && palabras.size() > 1) {
            palabras.removeLast();
            const QString corta = palabras.join(u' ') + u"…"_s;
            const QImage angosta = imagen(corta, 300);
            if (imagen(corta, 600).copy(angosta.rect()) == angosta)
                cabe = corta;
        }
        QVERIFY(!cabe.isEmpty());
        QCOMPARE(imagen(pista, 300), imagen(cabe, 300));
    }

    void textoLargo_data() {
        QTest::addColumn<int>("lineas");
        QTest::addColumn<QString>("enlace");
        QTest::newRow("exactamente 3") << 3 << QString();
        QTest::newRow("una mas") << 4 << u"Ver más"_s;
        QTest::newRow("una") << 1 << QString();
    }
    void textoLargo() {
        QFETCH(int, lineas);
        QFETCH(QString, enlace);
        QStringList partes;
        for (int i = 0; i < lineas; ++i)
            partes.append(u"Línea %1"_s.arg(i + 1));
        auto *t = new TextoLargo(partes.join(u'\n'), Letra::manrope(13, {.alto = 1.45}), 3);
        Ventana v(t, QSize(390, 400));
        QTRY_COMPARE(t->textoDelEnlace(), enlace);
        QCOMPARE(t->texto()->lineas(), qMin(lineas, 3));
        if (enlace.isEmpty())
            return;
        QTest::mouseClick(t->enlace(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(t->abierto());
        QCOMPARE(t->textoDelEnlace(), u"Ver menos"_s);
        QCOMPARE(t->texto()->lineas(), lineas);
        QTest::mouseClick(t->enlace(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(t->textoDelEnlace(), u"Ver más"_s);
        QCOMPARE(t->texto()->lineas(), 3);
    }

    // A long paragraph cut at 2 lines keeps letters up to the ellipsis, not whole words only.
    void textoConElipsis() {
        auto *t = new Texto(QString(200, u'a'), Letra::manrope(13));
        t->setMaximoDeLineas(2);
        Ventana v(t, QSize(200, 200));
        QVERIFY(t->seSale());
        QCOMPARE(t->lineas(), 2);
        QCOMPARE(t->height(), t->heightForWidth(t->width()));
        t->setTexto(u"corto"_s);
        QVERIFY(!t->seSale());
        QCOMPARE(t->lineas(), 1);
    }

    // The height a text asks for at any width is the height of the lines it draws there, also
    // after it was asked at other widths and after its text changed.
    void altoDelTextoSegunElAncho_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("despues");
        QTest::newRow("una palabra") << u"Comparables"_s << u"Comparables de la Corte Nacional"_s;
        QTest::newRow("con espacios") << u"sobre 1.204 de 1.530 sentencias"_s << u"sí"_s;
        QTest::newRow("letras que se salen") << u"ff ff fff"_s << u"jjj fff ///"_s;
        QTest::newRow("con salto") << u"Resultado\nglobal"_s << u"Resultado global"_s;
    }
    void altoDelTextoSegunElAncho() {
        QFETCH(QString, texto);
        QFETCH(QString, despues);
        const Estilo estilo = Letra::manrope(12, {.alto = 1.4, .color = {}, .em = 0.02, .peso = 600});
        auto lineasA = [&](const QString &t, int ancho) {
            Texto referencia(t, estilo);
            referencia.resize(ancho, 100);
            return qCeil(referencia.lineas() * estilo.altoDeLinea());
        };
        Texto t(texto, estilo);
        for (const QString &actual : {texto, despues}) {
            t.setTexto(actual);
            const int natural = qCeil(QFontMetricsF(estilo.fuente).horizontalAdvance(actual));
            QList<int> esperados;
            for (int ancho = 1; ancho <= natural + 40; ++ancho)
                esperados.append(lineasA(actual, ancho));
            // Twice over, so that the second pass answers from what the first one measured.
            for (int vuelta = 0; vuelta < 2; ++vuelta)
                for (int ancho = 1; ancho <= natural + 40; ++ancho)
                    QCOMPARE(t.heightForWidth(ancho), esperados[ancho - 1]);
        }
    }

    // A paragraph's unwrapped size, which its parents ask first, is told without laying its
    // document out when it is one line of words in a fixed line height, and it is exact: the width
    // its document gives as its ideal one, trailing spaces and all, and laid out at that width its
    // text stays on one line.
    void parrafoEnteroSinMaquetar_data() {
        QTest::addColumn<QList<Trozo>>("trozos");
        QTest::addColumn<bool>("sinMaquetar");
        const auto negrita = std::optional<int>(800);
        QTest::newRow("un trozo") << QList<Trozo>{{.texto = u"Se niega el recurso de casación."_s}} << true;
        QTest::newRow("pesos, cursiva y enlace")
            << QList<Trozo>{{.texto = u"AVAVA Ty To "_s},
                            {.texto = u"WAVE fi ffl"_s, .peso = negrita},
                            {.texto = u" Vía «Tributario», "_s, .cursiva = true},
                            {.texto = u"artículo 10"_s, .subrayado = true, .alPulsar = [] {}},
                            {.texto = u" y "_s},
                            {.texto = u"artículo 11"_s, .subrayado = true, .alPulsar = [] {}}}
            << true;
        QTest::newRow("palabra sin fin")
            << QList<Trozo>{{.texto = u"Corte "_s + QString(700, u'x') + u" fin"_s}} << true;
        QTest::newRow("espacio al final") << QList<Trozo>{{.texto = u"Resultado global "_s}} << true;
        QTest::newRow("espacios en negrita al final")
            << QList<Trozo>{{.texto = u"Resultado"_s}, {.texto = u" global  "_s, .peso = negrita}} << true;
        QTest::newRow("con salto") << QList<Trozo>{{.texto = u"Resultado\u2028global"_s}} << false;
    }
    void parrafoEnteroSinMaquetar() {
        QFETCH(QList<Trozo>, trozos);
        QFETCH(bool, sinMaquetar);
        const Estilo estilo = Letra::manrope(15, {.alto = 1.3});
        Parrafo p(trozos, estilo);
        int maquetaciones = 0;
        paraPruebas::verMaquetaciones([&](const Parrafo *, qreal) { ++maquetaciones; });
        const QSize natural = p.sizeHint();
        paraPruebas::verMaquetaciones({});
        QCOMPARE(maquetaciones == 0, sinMaquetar);
        if (!sinMaquetar)
            return;
        // In the font's own line height the document is laid out unwrapped to tell its width.
        QCOMPARE(natural.width(), Parrafo(trozos, Letra::manrope(15)).sizeHint().width());
        const int linea = Parrafo({{.texto = u"A"_s}}, estilo).heightForWidth(1);
        QCOMPARE(natural.height(), linea);
        p.resize(natural);
        const QRectF caja = p.cajaDeLasLineas();
        p.resize(4 * natural.width(), natural.height());
        QCOMPARE(p.cajaDeLasLineas(), caja);
    }

    // The same of a paragraph, measured and then painted at its own width, after it was measured at
    // many other widths and after its pieces changed; every other piece is in bold. Its heights
    // are those of its document laid out at each width, though it lays its document out only to
    // be drawn.
    void altoDelParrafoSegunElAncho_data() {
        QTest::addColumn<QStringList>("trozos");
        QTest::addColumn<QStringList>("despues");
        // Whether at half its unwrapped width each line breaks between words, none inside one.
        QTest::addColumn<bool>("entrePalabras");
        // The line height, as a multiple of the size; 21.7 px falls between two of the layout's
        // 1/64 px steps.
        QTest::addColumn<qreal>("alto");
        QTest::newRow("dos trozos") << QStringList{u"El criterio jurídico, "_s, u"potenciado por IA"_s}
                                    << QStringList{u"sí"_s} << true << 1.3;
        QTest::newRow("con salto") << QStringList{u"Resultado\u2028global"_s}
                                   << QStringList{u"Resultado global "_s, u"de 1.530 sentencias"_s} << false
                                   << 1.55;
        QTest::newRow("varias líneas")
            << QStringList{u"La Sala repasa los hechos probados, las normas invocadas por cada parte y "_s,
                           u"los precedentes de la Corte Nacional sobre la deducibilidad de costos "_s,
                           u"sustentados en documentos emitidos en el exterior, y concluye que el criterio "
                           u"se mantiene.\u2028Así se declara."_s}
            << QStringList{u"Se niega el recurso de casación interpuesto por la administración tributaria, "_s,
                           u"con costas. "_s}
            << true << 1.55;
        QTest::newRow("palabras más anchas que la línea")
            << QStringList{u"Corte "_s, QString(60, u'x'), u" fin de "_s + QString(40, u'W') + u" y más"_s}
            << QStringList{u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW "_s, u"iiiiiiiiiiiiiiiiiiiiiii"_s}
            << false << 1.3;
    }
    void altoDelParrafoSegunElAncho() {
        QFETCH(QStringList, trozos);
        QFETCH(QStringList, despues);
        QFETCH(bool, entrePalabras);
        QFETCH(qreal, alto);
        auto enTrozos = [](const QStringList &textos) {
            QList<Trozo> r;
            for (qsizetype i = 0; i < textos.size(); ++i)
                r.append({.texto = textos[i], .peso = i % 2 ? std::optional<int>(800) : std::nullopt});
            return r;
        };
        const Estilo estilo = Letra::manrope(14, {.alto = alto});
        // The height of a paragraph drawn first at the width, read from its document laid out there.
        auto dibujado = [&](const QStringList &textos, int ancho) {
            Parrafo r(enTrozos(textos), estilo);
            r.resize(ancho, 1);
            (void)r.grab();
            return r.heightForWidth(ancho);
        };
        // Asked last before the pieces change, and first after.
        const QList<int> justoAntes{60, 200};
        Parrafo p(enTrozos(trozos), estilo);
        for (const QStringList &actuales : {trozos, despues}) {
            p.setTrozos(enTrozos(actuales));
            Parrafo referencia(enTrozos(actuales), estilo);
            for (const int ancho : justoAntes)
                QCOMPARE(p.heightForWidth(ancho), dibujado(actuales, ancho));
            const QSize natural = referencia.sizeHint();
            QCOMPARE(p.sizeHint(), natural);
            QList<int> esperados;
            for (int ancho = 1; ancho < natural.width(); ancho += 7)
                esperados.append(dibujado(actuales, ancho));
            // Widening, then narrowing, so that the second pass answers from what the first one
            // measured, a width a little narrower than one laid out by the lines laid out there;
            // none of it lays the document out, which is drawn at none of these widths.
            int maquetaciones = 0;
            paraPruebas::verMaquetaciones([&](const Parrafo *de, qreal) { maquetaciones += &p == de; });
            for (int ancho = 1, i = 0; ancho < natural.width(); ancho += 7, ++i)
                QCOMPARE(p.heightForWidth(ancho), esperados[i]);
            for (qsizetype i = esperados.size() - 1; i >= 0; --i)
                QCOMPARE(p.heightForWidth(1 + 7 * int(i)), esperados[i]);
            // As wide as its text unwrapped or wider, as its parents' size hints ask, the height is
            // the unwrapped one.
            for (const int ancho : {natural.width(), natural.width() + 1, 10 * natural.width() + 3})
                QCOMPARE(p.heightForWidth(ancho), natural.height());
            paraPruebas::verMaquetaciones({});
            QCOMPARE(maquetaciones, 0);
            // And so at no width, where the document does not wrap.
            QCOMPARE(p.heightForWidth(-1), natural.height());
            // Measured and painted at a width, then at each width a scroll bar's breadth narrower,
            // as a scroll area tries: the same pixels as a paragraph laid out there afresh, and
            // fewer layouts than widths wherever the lines break as they broke a pixel wider.
            constexpr int kBarra = 12;
            const int ancho = qMax(natural.width() / 2 + 1, 3 * kBarra);
            maquetaciones = 0;
            paraPruebas::verMaquetaciones([&](const Parrafo *de, qreal) { maquetaciones += &p == de; });
            for (int menos = 0; menos <= kBarra; ++menos) {
                const int w = ancho - menos;
                p.resize(w, p.heightForWidth(w));
                Parrafo fresco(enTrozos(actuales), estilo);
                fresco.resize(w, fresco.heightForWidth(w));
                QCOMPARE(p.size(), fresco.size());
                QCOMPARE(p.grab().toImage(), fresco.grab().toImage());
                QCOMPARE(p.height(), dibujado(actuales, w));
            }
            paraPruebas::verMaquetaciones({});
            if (entrePalabras)
                QVERIFY2(maquetaciones <= kBarra, qPrintable(QString::number(maquetaciones)));
            for (const int ancho : justoAntes)
                p.heightForWidth(ancho);
        }
    }

    // The welcome and sign-in background is one fill of the box with hero(), at any size, screen
    // scale and place in the window, a pixel at most one colour step off where the raster engine
    // rounds a colour differently for a span that starts elsewhere or a mirrored pixel.
    void fondoHero_data() {
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<qreal>("escala");
        QTest::addColumn<bool>("oscuro");
        for (const bool oscuro : {false, true}) {
            const char *tema = oscuro ? "oscuro" : "claro";
            QTest::addRow("escritorio %s", tema) << QSize(1280, 800) << 1.0 << oscuro;
            QTest::addRow("teléfono %s", tema) << QSize(390, 812) << 1.0 << oscuro;
            QTest::addRow("ancho y bajo %s", tema) << QSize(1003, 317) << 1.0 << oscuro;
            QTest::addRow("al doble %s", tema) << QSize(701, 499) << 2.0 << oscuro;
            QTest::addRow("a 1,25 %s", tema) << QSize(640, 483) << 1.25 << oscuro;
        }
    }
    void fondoHero() {
        QFETCH(QSize, tamano);
        QFETCH(qreal, escala);
        QFETCH(bool, oscuro);
        const Colores &colores = oscuro ? Colores::oscuro() : Colores::claro();
        const QRect caja(QPoint(), tamano);
        auto pintado = [&](const std::function<void(QPainter &)> &pintar) {
            // Below a title bar and right of a margin, as a page sits in its window.
            const QPoint donde(13, 32);
            QImage imagen((tamano + QSize(donde.x(), donde.y())) * escala,
                          QImage::Format_ARGB32_Premultiplied);
            imagen.setDevicePixelRatio(escala);
            imagen.fill(Qt::transparent);
            QPainter p(&imagen);
            p.translate(donde);
            pintar(p);
            return imagen;
        };
        const QImage esperada =
            pintado([&](QPainter &p) { rellenarEnFranjas(p, caja, hero(colores, caja)); });
        const QImage hecha = pintado([&](QPainter &p) { rellenarConHero(p, caja, colores); });
        QCOMPARE(hecha.size(), esperada.size());
        const int diferencia = mayorDiferencia(hecha, esperada);
        QVERIFY2(diferencia <= 1, qPrintable(u"%1 pasos"_s.arg(diferencia)));
    }

    // Painted in part (under the painter's clip, in a partial repaint of its widget, or hanging out
    // of the image), the background covers the pixels one fill with hero() covers and no other.
    void fondoHeroEnParte_data() {
        QTest::addColumn<QPoint>("donde");
        QTest::addColumn<QRect>("recorte"); // in the box; none when null
        QTest::addColumn<bool>("repintado");
        QTest::newRow("bajo un recorte") << QPoint(13, 32) << QRect(300, 20, 500, 200) << false;
        QTest::newRow("repintado en parte") << QPoint(13, 32) << QRect(300, 20, 500, 200) << true;
        QTest::newRow("asomando de la imagen") << QPoint(-40, -50) << QRect() << false;
    }
    void fondoHeroEnParte() {
        QFETCH(QPoint, donde);
        QFETCH(QRect, recorte);
        QFETCH(bool, repintado);
        const QSize tamano(1280, 800);
        const QRect caja(QPoint(), tamano);
        auto pintado = [&](const std::function<void(QPainter &)> &pintar) {
            QImage imagen(tamano + QSize(donde.x(), donde.y()), QImage::Format_ARGB32_Premultiplied);
            imagen.fill(Qt::transparent);
            if (repintado) {
                Pintado w(pintar);
                w.resize(tamano);
                // The part lands where it lies in the box: the box itself sits at `donde`.
                w.render(&imagen, donde + recorte.topLeft(), recorte, {});
                return imagen;
            }
            QPainter p(&imagen);
            p.translate(donde);
            if (!recorte.isNull())
                p.setClipRect(recorte);
            pintar(p);
            return imagen;
        };
        const Colores &colores = Colores::oscuro();
        const QImage esperada =
            pintado([&](QPainter &p) { rellenarEnFranjas(p, caja, hero(colores, caja)); });
        const int diferencia =
            mayorDiferencia(pintado([&](QPainter &p) { rellenarConHero(p, caja, colores); }), esperada);
        QVERIFY2(diferencia <= 1, qPrintable(u"%1 pasos"_s.arg(diferencia)));
    }

    void irArriba_data() {
        QTest::addColumn<int>("desplazamiento");
        QTest::addColumn<bool>("visible");
        QTest::newRow("400") << 400 << false;
        QTest::newRow("401") << 401 << true;
        QTest::newRow("0") << 0 << false;
    }
    void irArriba() {
        QFETCH(int, desplazamiento);
        QFETCH(bool, visible);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        QScrollArea *v = vista(800, 3000);
        auto *c = new ConIrArriba(v, 20);
        Ventana w(c, QSize(400, 800));
        QCOMPARE(v->viewport()->height(), 800);
        v->verticalScrollBar()->setValue(desplazamiento);
        QTest::qWait(20);
        QCOMPARE(c->botonVisible(), visible);
        QCOMPARE(c->boton()->isVisible(), visible);
        if (visible) {
            // The circle sits 20 above the bottom.
            const QRectF circulo = c->boton()->circulo().translated(c->boton()->pos());
            QCOMPARE(circulo.bottom(), 780.0);
            QTest::mouseClick(c->boton(), Qt::LeftButton, {}, c->boton()->circulo().center().toPoint());
            QCOMPARE(v->verticalScrollBar()->value(), 0);
            QTRY_VERIFY(!c->botonVisible());
        }
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    // Scrolling a view nested inside the wrapped one does not count.
    void irArribaIgnoraVistasAnidadas() {
        auto *interior = vista(200, 3000);
        auto *contenido = new QWidget;
        auto *capa = new QVBoxLayout(contenido);
        capa->addWidget(interior);
        capa->addWidget(bloque(2000));
        auto *exterior = new QScrollArea;
        exterior->setWidgetResizable(true);
        exterior->setWidget(contenido);
        exterior->setFixedHeight(800);
        auto *c = new ConIrArriba(exterior);
        Ventana w(c, QSize(400, 800));
        interior->verticalScrollBar()->setValue(2000);
        QTest::qWait(20);
        QVERIFY(!c->botonVisible());
    }

    void irAbajo_data() {
        QTest::addColumn<int>("contenido");
        QTest::addColumn<int>("desplazamiento");
        QTest::addColumn<bool>("visible");
        QTest::newRow("quedan 49") << 1000 << 151 << true;
        QTest::newRow("quedan 48") << 1000 << 152 << false;
        QTest::newRow("no se desplaza") << 500 << 0 << false;
    }
    void irAbajo() {
        QFETCH(int, contenido);
        QFETCH(int, desplazamiento);
        QFETCH(bool, visible);
        QScrollArea *v = vista(800, contenido);
        int pulsados = 0;
        auto *c = new ConIrAbajo(v, v, 13, [&pulsados] { ++pulsados; });
        Ventana w(c, QSize(400, 800));
        v->verticalScrollBar()->setValue(desplazamiento);
        QTest::qWait(20);
        QCOMPARE(c->botonVisible(), visible);
        if (visible) {
            QCOMPARE(c->boton()->circulo().translated(c->boton()->pos()).bottom(), 800.0 - 13);
            QTest::mouseClick(c->boton(), Qt::LeftButton, {}, c->boton()->circulo().center().toPoint());
            QCOMPARE(pulsados, 1);
        }
    }

    void irAbajoSinAccionBajaAlFinal() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        QScrollArea *v = vista(800, 2000);
        auto *c = new ConIrAbajo(v, v, 13);
        Ventana w(c, QSize(400, 800));
        QTRY_VERIFY(c->botonVisible());
        QTest::mouseClick(c->boton(), Qt::LeftButton, {}, c->boton()->circulo().center().toPoint());
        QCOMPARE(v->verticalScrollBar()->value(), v->verticalScrollBar()->maximum());
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    // The glide to the top or the end yields to any other scroll that comes meanwhile (the keyboard
    // reaching a control brings it into view): the view stays where that scroll put it.
    void elDeslizamientoCedeAOtroDesplazamiento_data() {
        QTest::addColumn<bool>("arriba");
        QTest::newRow("Volver al inicio") << true;
        QTest::newRow("Ir al final") << false;
    }
    void elDeslizamientoCedeAOtroDesplazamiento() {
        QFETCH(bool, arriba);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(false);
        QScrollArea *v = vista(800, 4000);
        QWidget *c = arriba ? static_cast<QWidget *>(new ConIrArriba(v, 20)) : new ConIrAbajo(v, v, 13);
        auto *boton = arriba ? static_cast<ConIrArriba *>(c)->boton() : static_cast<ConIrAbajo *>(c)->boton();
        Ventana w(c, QSize(400, 800));
        v->verticalScrollBar()->setValue(arriba ? 2000 : 0);
        QTRY_VERIFY(boton->isVisible());
        QTest::mouseClick(boton, Qt::LeftButton, {}, boton->circulo().center().toPoint());
        QVERIFY(!c->findChildren<QAbstractAnimation *>().isEmpty());
        v->verticalScrollBar()->setValue(1000);
        QTRY_VERIFY(c->findChildren<QAbstractAnimation *>().isEmpty());
        QCOMPARE(v->verticalScrollBar()->value(), 1000);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    void pulsable() {
        int toques = 0;
        auto *conAccion = new Pulsable(
            bloque(30), [&toques] { ++toques; }, u"Abrir"_s, 44);
        Ventana v(conAccion, QSize(200, 100));
        QCOMPARE(conAccion->height(), 44);
        QTest::mouseClick(conAccion, Qt::LeftButton);
        QCOMPARE(toques, 1);
        // Released outside: no tap.
        QTest::mousePress(conAccion, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(conAccion->apretado());
        QMouseEvent fuera(QEvent::MouseMove, QPointF(500, 5), conAccion->mapToGlobal(QPointF(500, 5)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(conAccion, &fuera);
        QTest::mouseRelease(conAccion, Qt::LeftButton, {}, QPoint(500, 5));
        QCOMPARE(toques, 1);

        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(conAccion);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), u"Abrir"_s);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(toques, 2);
    }

    // A target given no label of its own is named by what it says on screen.
    void nombreSinEtiqueta() {
        auto *caja = new QWidget;
        auto *capa = new QVBoxLayout(caja);
        auto *boton = new BotonMagenta(u"Crear cuenta gratis"_s, [] {});
        auto *textos = new QWidget;
        auto *columna = new QVBoxLayout(textos);
        columna->addWidget(new Texto(u"Compendio"_s, Letra::manrope(14)));
        columna->addWidget(new Texto(u"Busca en la jurisprudencia."_s, Letra::manrope(12)));
        auto *tarjeta = new Pulsable(textos, [] {});
        auto *etiquetada = new Pulsable(
            new Texto(u"Ver"_s, Letra::manrope(12)), [] {}, u"Ver la sentencia"_s);
        for (QWidget *w : {static_cast<QWidget *>(boton), static_cast<QWidget *>(tarjeta),
                           static_cast<QWidget *>(etiquetada)})
            capa->addWidget(w);
        Ventana v(caja, QSize(300, 300));
        const auto nombre = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(nombre(boton), u"Crear cuenta gratis"_s);
        QCOMPARE(nombre(tarjeta), u"Compendio Busca en la jurisprudencia."_s);
        QCOMPARE(nombre(etiquetada), u"Ver la sentencia"_s);
    }

    // By keyboard: Tab reaches every target with an action in reading order and skips the others,
    // the ring shows only for keyboard focus, and Enter, keypad Enter and Space act once per press.
    void pulsablePorTeclado_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::newRow("espacio") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("intro") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("intro del teclado numerico") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void pulsablePorTeclado() {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QStringList toques;
        auto *fila = new QWidget;
        auto *capa = new QVBoxLayout(fila);
        auto *campo = new QLineEdit(fila);
        capa->addWidget(campo);
        auto *primero = new Pulsable(
            bloque(20), [&toques] { toques.append(u"primero"_s); }, u"Primero"_s);
        auto *sinAccion = new Pulsable(bloque(20));
        auto *segundo = new Pulsable(
            bloque(20), [&toques] { toques.append(u"segundo"_s); }, u"Segundo"_s);
        for (auto *p : {primero, sinAccion, segundo})
            capa->addWidget(p);
        Ventana v(fila, QSize(200, 200));
        QApplication::setActiveWindow(&v.w);
        campo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(campo, Qt::Key_Tab);
        QVERIFY(primero->hasFocus());
        QVERIFY(primero->conAnillo());
        QTest::keyClick(primero, Qt::Key_Tab);
        QVERIFY(segundo->hasFocus()); // the one with nothing to do is skipped
        QVERIFY(!primero->conAnillo());
        QTest::keyClick(segundo, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(toques, QStringList{u"segundo"_s});
        QKeyEvent repetida(QEvent::KeyPress, tecla, Qt::KeyboardModifiers(modificadores), QString(), true);
        QCoreApplication::sendEvent(segundo, &repetida);
        QCOMPARE(toques.size(), 1); // a held key acts once
        QTest::keyClick(segundo, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(primero->conAnillo());
        // A press never takes the focus from the field nor shows a ring.
        campo->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(segundo, Qt::LeftButton);
        QVERIFY(campo->hasFocus());
        QVERIFY(!segundo->conAnillo());
        QCOMPARE(toques.size(), 2);
    }

    // A back link's text runs to its box's edge: its ring stands round it, a little past the box,
    // over the header, and goes with the link.
    void elAnilloRodeaLaVuelta() {
        auto *cabecera = new QWidget;
        auto *capa = new QHBoxLayout(cabecera);
        capa->setContentsMargins(16, 0, 16, 0);
        auto *vuelta = new EnlaceDeVuelta;
        vuelta->setTexto(u"Radar"_s);
        vuelta->setAlPulsar([] {});
        capa->addWidget(vuelta);
        capa->addStretch(1);
        Ventana v(cabecera, QSize(390, 60));
        QApplication::setActiveWindow(&v.w);
        // The window gave it the focus as it came up, without a ring: from the keyboard it comes anew.
        vuelta->clearFocus();
        vuelta->setFocus(Qt::TabFocusReason);
        QVERIFY(vuelta->conAnillo());
        QWidget *anillo = nullptr;
        for (QWidget *w : cabecera->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != vuelta && w->isVisible())
                anillo = w;
        QVERIFY(anillo);
        QVERIFY(anillo->testAttribute(Qt::WA_TransparentForMouseEvents));
        const auto rodea = [&] {
            const QRect g = anillo->geometry();
            return g.left() <= vuelta->x() && g.right() >= vuelta->geometry().right() + 5;
        };
        QVERIFY(rodea());
        // It follows the link where its row moves it.
        capa->setContentsMargins(40, 0, 16, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(rodea());
        vuelta->clearFocus();
        QVERIFY(!anillo->isVisible());
        const QPointer<QWidget> queda(anillo);
        delete vuelta;
        QVERIFY(queda.isNull());
    }

    // A text link stands taller than its text, to be easy to hit: its ring goes round the text,
    // clear of the letters and close to them, however the link lays the text out.
    void elAnilloRodeaElTextoDelEnlace_data() {
        QTest::addColumn<QString>("clase");
        QTest::newRow("enlace") << u"enlace"_s;
        QTest::newRow("centrado") << u"centrado"_s;
        QTest::newRow("vuelta") << u"vuelta"_s;
        QTest::newRow("ver más") << u"ver más"_s;
    }
    void elAnilloRodeaElTextoDelEnlace() {
        QFETCH(QString, clase);
        QWidget *pieza = nullptr;
        Pulsable *enlace = nullptr;
        if (clase == u"enlace"_s) {
            enlace = new Enlace(u"¿Olvidaste tu contraseña?"_s,
                                Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 600}), [] {});
        } else if (clase == u"centrado"_s) {
            enlace = new EnlaceCentrado(
                u"Ver las 24 categorías"_s, [] {}, 12, 10);
        } else if (clase == u"vuelta"_s) {
            auto *vuelta = new EnlaceDeVuelta;
            vuelta->setTexto(u"Radar"_s);
            vuelta->setAlPulsar([] {});
            enlace = vuelta;
        } else {
            auto *largo = new TextoLargo(u"Una línea\notra\ny otra más"_s, Letra::manrope(13), 1);
            pieza = largo;
            enlace = largo->enlace();
        }
        // Text links stand at the edge of their column, as they do on the screens.
        auto *fila = new QWidget;
        auto *capa = new QVBoxLayout(fila);
        capa->setContentsMargins(16, 0, 16, 0);
        capa->addWidget(pieza ? pieza : enlace);
        Ventana v(fila, QSize(390, 200));
        QApplication::setActiveWindow(&v.w);
        QTRY_VERIFY(enlace->isVisible());
        const QString mal = pruebas::anilloAlTabular(enlace);
        QVERIFY2(mal.isEmpty(), qPrintable(mal));
    }

    // The round floating button's ring is its circle, not the box that holds its shadow.
    void elAnilloDelBotonRedondoEsSuCirculo() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        QScrollArea *v = vista(800, 3000);
        auto *c = new ConIrArriba(v, 20);
        Ventana w(c, QSize(400, 800));
        QApplication::setActiveWindow(&w.w);
        v->verticalScrollBar()->setValue(1000);
        QTRY_VERIFY(c->boton()->isVisible());
        BotonRedondo *b = c->boton();
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->conAnillo());
        QCOMPARE(b->cajaDelFoco(), b->circulo());
        QCOMPARE(b->radioDelFoco(), BotonRedondo::kDiametro / 2);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    // The round button takes a press only on its circle: on its shadow, beside the circle, the
    // control the page shows there takes it, as when the list's last button stands under it.
    void elBotonRedondoSoloEnSuCirculo_data() {
        QTest::addColumn<QString>("donde");
        QTest::addColumn<bool>("alBoton");
        QTest::newRow("en el círculo") << u"centro"_s << true;
        QTest::newRow("bajo el círculo") << u"abajo"_s << false;
        QTest::newRow("al lado del círculo") << u"lado"_s << false;
        QTest::newRow("en una esquina de su caja") << u"esquina"_s << false;
    }
    void elBotonRedondoSoloEnSuCirculo() {
        QFETCH(QString, donde);
        QFETCH(bool, alBoton);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        int debajo = 0;
        auto *contenido = new QWidget;
        auto *columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        columna->addWidget(bloque(2000));
        auto *mas = new Pulsable(
            bloque(120), [&debajo] { ++debajo; }, u"Cargar más"_s, 120);
        columna->addWidget(mas);
        QScrollArea *v = vista(600, 0);
        v->setWidget(contenido);
        auto *c = new ConIrArriba(v, 13);
        Ventana w(c, QSize(400, 600));
        v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
        QTRY_VERIFY(c->boton()->isVisible());
        BotonRedondo *b = c->boton();
        const QRectF circulo = b->circulo();
        const qreal r = circulo.width() / 2;
        const QPointF punto = donde == u"centro"_s  ? circulo.center()
                              : donde == u"abajo"_s ? circulo.center() + QPointF(0, r + 3)
                              : donde == u"lado"_s  ? circulo.center() + QPointF(r + 3, 0)
                                                    : QPointF(3, 3);
        const QPoint enLaVentana = b->mapTo(&w.w, punto.toPoint());
        QVERIFY(mas->geometry().contains(mas->parentWidget()->mapFrom(&w.w, enLaVentana)));
        QWidget *ahi = w.w.childAt(enLaVentana);
        QVERIFY(ahi);
        QCOMPARE(ahi == b, alBoton);
        QTest::mouseClick(ahi, Qt::LeftButton, {}, ahi->mapFrom(&w.w, enLaVentana));
        QCOMPARE(debajo, alBoton ? 0 : 1);
        QCOMPARE(v->verticalScrollBar()->value() == 0, alBoton);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }

    // A text pasted into a field of the kit is kept whole, however long: Qt's own field would cut it
    // at 32,767 characters without a word. A field with a length of its own still keeps to it.
    void unCampoGuardaLoPegadoEntero_data() {
        QTest::addColumn<QString>("campo");
        QTest::newRow("entrada") << u"entrada"_s;
        QTest::newRow("campo") << u"campo"_s;
        QTest::newRow("búsqueda") << u"busqueda"_s;
    }
    void unCampoGuardaLoPegadoEntero() {
        QFETCH(QString, campo);
        QWidget *pieza = nullptr;
        QLineEdit *entrada = nullptr;
        if (campo == u"entrada"_s) {
            entrada = new EntradaDeCampo;
            pieza = entrada;
        } else if (campo == u"campo"_s) {
            auto *c = new Campo(u"Consulta"_s, {});
            entrada = c->controlador();
            pieza = c;
        } else {
            auto *c = new CajaDeBusqueda({.pista = u"Busque una norma por su nombre…"_s});
            entrada = c->controlador();
            pieza = c;
        }
        Ventana v(pieza, QSize(600, 200));
        QString texto;
        for (int i = 0; texto.size() <= 40000; ++i)
            texto += u"Considerando "_s + QString::number(i) +
                     u": la sentencia de instancia aplicó mal la norma. "_s;
        QApplication::clipboard()->setText(texto);
        entrada->paste();
        QCOMPARE(entrada->text().size(), texto.size());
        QCOMPARE(entrada->text(), texto);
    }

    // A control of a zone drawn anew keeps the keyboard in its new form: by its object name when its
    // label changed with its state, on the control it named when it went with what it changed, on
    // the first control of rows just added; never merely on what now stands at its place.
    void elTecladoSigueAlControlPorSuNombre_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("llega"); // the object name of the control that must have it
        QTest::newRow("el mismo, con otro rótulo") << u"rotulo"_s << u"medio"_s;
        QTest::newRow("el que nombró al irse") << u"se va"_s << u"primero"_s;
        QTest::newRow("el primero de lo agregado") << u"agregado"_s << u"nuevo"_s;
        QTest::newRow("el que queda, si lo agregado no lo toma") << u"agregado sin control"_s << u"medio"_s;
    }
    void elTecladoSigueAlControlPorSuNombre() {
        QFETCH(QString, caso);
        QFETCH(QString, llega);
        auto *zona = new QWidget;
        auto *capa = new QVBoxLayout(zona);
        Ventana v(zona, QSize(400, 400));
        QApplication::setActiveWindow(&v.w);
        const auto control = [&](const QString &nombre, const QString &rotulo) {
            auto *p = new Pulsable(
                bloque(30), [] {}, rotulo, 30);
            p->setObjectName(nombre);
            capa->addWidget(p);
            return p;
        };
        // Drawn anew, a notice may come first: what stands at a control's place is then another.
        const auto dibujar = [&](bool conMedio, const QString &rotuloDelMedio, bool conAviso) {
            while (QLayoutItem *i = capa->takeAt(0)) {
                if (i->widget()) {
                    i->widget()->hide();
                    i->widget()->deleteLater();
                }
                delete i;
            }
            if (conAviso)
                control(u"aviso"_s, u"Deshacer"_s);
            control(u"primero"_s, u"Primero"_s);
            if (conMedio)
                control(u"medio"_s, rotuloDelMedio);
            control(u"ultimo"_s, u"Último"_s);
        };
        dibujar(true, u"Silenciar"_s, false);
        QCoreApplication::processEvents();
        auto *medio = zona->findChild<Pulsable *>(u"medio"_s);
        accesible::pasaA(medio, u"primero"_s);
        medio->setFocus(Qt::TabFocusReason);
        if (caso.startsWith(u"agregado"_s)) {
            accesible::FocoEnSuSitio foco(zona);
            auto *nuevas = new QWidget;
            auto *capaNueva = new QVBoxLayout(nuevas);
            capaNueva->addWidget(bloque(30));
            if (caso == u"agregado"_s) {
                auto *nuevo = new Pulsable(
                    bloque(30), [] {}, u"Ver más"_s, 30);
                nuevo->setObjectName(u"nuevo"_s);
                capaNueva->addWidget(nuevo);
            }
            capa->insertWidget(0, nuevas);
            foco.irAlPrimeroDe(nuevas);
        } else {
            const accesible::FocoEnSuSitio foco(zona);
            dibujar(caso == u"rotulo"_s, u"Reactivar"_s, caso == u"rotulo"_s);
        }
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != zona);
        QCOMPARE(QApplication::focusWidget()->objectName(), llega);
        QVERIFY(static_cast<Pulsable *>(QApplication::focusWidget())->conAnillo());
    }

    void pulsableSinAccionSeEncoge() {
        auto *p = new Pulsable(bloque(30));
        Ventana v(p, QSize(200, 100));
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(p->apretado());
        QTRY_COMPARE(p->escala(), Pulsable::kEscalaApretada);
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!p->apretado());
        QTRY_COMPARE(p->escala(), 1.0);
    }

    void isotipoQueGira_data() {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("caja");
        QTest::addColumn<int>("isotipo");
        QTest::newRow("767") << 767 << 18 << 11;
        QTest::newRow("768") << 768 << 34 << 22;
    }
    void isotipoQueGira() {
        QFETCH(int, ancho);
        QFETCH(int, caja);
        QFETCH(int, isotipo);
        auto *i = new IsotipoQueGira(true);
        Ventana v(i, QSize(ancho, 600));
        QCOMPARE(i->size(), QSize(caja, caja));
        QCOMPARE(i->tamanoDelIsotipo(), isotipo);
        QTRY_VERIFY(i->giro() > 0);
        i->setGirando(false);
        QCOMPARE(i->giro(), 0.0);
    }

    void isotipoQuietoConMenosMovimiento() {
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        auto *i = new IsotipoQueGira(true);
        Ventana v(i, QSize(800, 600));
        QTest::qWait(50);
        QCOMPARE(i->giro(), 0.0);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(std::nullopt);
    }
};

QTEST_MAIN(PruebaPiezas)
#include "prueba_piezas.moc"
