#include "piezas/busqueda.h"
#include "piezas/fila_de_causa.h"
#include "piezas/ir_arriba.h"
#include "pinturas.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <memory>
#include <QAbstractListModel>
#include <QApplication>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

void asentar() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QStringList filas(int n) {
    QStringList r;
    for (int i = 0; i < n; ++i)
        r.append(u"Causa 17230-2024-%1"_s.arg(i, 5, 10, QLatin1Char('0')));
    return r;
}

// A search page: a tall header, the search box, and a long list of rows as the body.
struct Pagina {
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    Desplazamiento controlador;
    CajaDeBusqueda *caja = nullptr;
    QStringListModel modelo;
    FilasDeLista *lista = nullptr;
    ListaConBuscadorFijo *pagina = nullptr;
    int busquedas = 0;

    Pagina() {
        modelo.setStringList(filas(300));
        auto *cabecera = new QWidget;
        cabecera->setFixedHeight(180);
        caja = new CajaDeBusqueda(OpcionesDeBusqueda{.pista = u"Buscar en el compendio"_s,
                                                     .alBuscar = [this] { ++busquedas; },
                                                     .alBorrar = [this] { caja->controlador()->clear(); },
                                                     .textoDelBoton = u"Buscar"_s});
        lista = new FilasDeLista;
        lista->setModel(&modelo);
        pagina = new ListaConBuscadorFijo(&controlador, cabecera, caja, lista);
        auto *capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(pagina);
        ventana->resize(390, 844);
        ventana->show();
        QApplication::setActiveWindow(ventana.get());
        QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
        asentar();
    }
    QScrollBar *barra() const { return pagina->vista()->verticalScrollBar(); }
    QLineEdit *campo() const { return caja->controlador(); }
};

} // namespace

class PruebaBusqueda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        plataforma::Apariencia::instancia().forzarOscuro(false);
        plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        plataforma::seguirAlEscritorio();
        instalarAspecto(*static_cast<QApplication *>(QCoreApplication::instance()));
    }

    // Rows whose data changed are painted once, in every list of the kit's rows: laid out again
    // by the paint the change asked for, they would ask for one more.
    void filasCambiadasSePintanUnaVez_data() {
        QTest::addColumn<bool>("causas");
        QTest::addColumn<int>("filas");
        QTest::newRow("filas de una búsqueda, una") << false << 1;
        QTest::newRow("filas de una búsqueda, varias") << false << 5;
        QTest::newRow("causas, una estrella") << true << 1;
        QTest::newRow("causas, varias estrellas") << true << 5;
    }
    void filasCambiadasSePintanUnaVez() {
        QFETCH(bool, causas);
        QFETCH(int, filas);
        // Rows that say they changed without saying what, each drawn whole by the list, as the
        // history's are.
        struct Modelo : QAbstractListModel {
            QStringList textos = ::filas(60);
            int rowCount(const QModelIndex &) const override { return int(textos.size()); }
            QVariant data(const QModelIndex &i, int papel) const override {
                return papel == Qt::DisplayRole ? QVariant(textos[i.row()]) : QVariant();
            }
            void cambiar(int fila) {
                textos[fila] = u"Causa 09332-2019-%1"_s.arg(fila, 5, 10, QLatin1Char('0'));
                Q_EMIT dataChanged(index(fila), index(fila));
            }
        } modelo;
        ModeloDeCausas deCausas;
        QList<compendio::CausaFila> conEstrella;
        for (int i = 0; i < 60; ++i) {
            compendio::CausaFila c;
            c.causa = u"17230202400%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            c.actor = u"Carlos Vera"_s;
            c.demandado = u"Exportadora del Pacífico S.A."_s;
            conEstrella.append(c);
        }
        deCausas.setConEstrella(true);
        deCausas.poner(conEstrella, {});
        deCausas.ponerFavoritas(QSet<QString>{});
        QWidget ventana;
        FilasDeLista *lista = nullptr;
        if (causas) {
            lista = new ListaDeCausas(&deCausas);
        } else {
            lista = new FilasDeLista;
            lista->setUniformItemSizes(false);
            lista->setModel(&modelo);
            connect(&modelo, &QAbstractItemModel::dataChanged, lista,
                    [lista] { lista->viewport()->update(); });
        }
        auto *capa = new QVBoxLayout(&ventana);
        capa->addWidget(lista);
        capa->addStretch(1);
        ventana.resize(1280, 3000);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        const int pinturas = pruebas::pinturasDe(lista->viewport(), [&] {
            QSet<QString> favoritas;
            for (int i = 0; i < filas; ++i)
                if (causas)
                    favoritas.insert(conEstrella[i].causa);
                else
                    modelo.cambiar(i);
            if (causas)
                deCausas.ponerFavoritas(favoritas);
        });
        QCOMPARE(pinturas, 1);
    }

    void cruzSoloConTexto() {
        Pagina p;
        BorrarLaBusqueda *cruz = p.caja->borrar();
        const int anchoSinCruz = p.campo()->width();
        QVERIFY(!cruz->isVisible());
        QTest::keyClick(p.campo(), Qt::Key_A);
        asentar();
        QVERIFY(cruz->isVisible());
        QCOMPARE(cruz->boton()->etiqueta(), u"Borrar la búsqueda"_s);
        QCOMPARE(p.campo()->width(), anchoSinCruz - cruz->width());
        QTest::keyClick(p.campo(), Qt::Key_Backspace);
        asentar();
        QVERIFY(!cruz->isVisible());
        QCOMPARE(p.campo()->width(), anchoSinCruz);
        // The cross runs the caller's clear action.
        QTest::keyClicks(p.campo(), u"casacion"_s);
        QTest::mouseClick(cruz->boton(), Qt::LeftButton);
        QCOMPARE(p.campo()->text(), QString());
    }

    void ocupadaSoloBuscaConLaTecla() {
        Pagina p;
        p.caja->setOcupada(true);
        QTest::mouseClick(p.caja->boton(), Qt::LeftButton);
        QCOMPARE(p.busquedas, 0);
        QTest::keyClick(p.campo(), Qt::Key_Return);
        QCOMPARE(p.busquedas, 1);
        p.caja->setOcupada(false);
        QTest::mouseClick(p.caja->boton(), Qt::LeftButton);
        QCOMPARE(p.busquedas, 2);
    }

    void buscadorFijoAlDesplazar() {
        Pagina p;
        p.campo()->setFocus();
        QTest::keyClicks(p.campo(), u"desahucio"_s);
        QVERIFY(p.campo()->hasFocus());
        QVERIFY(!p.pagina->fijado());
        const int alInicio = p.pagina->franja()->mapTo(p.pagina, QPoint(0, 0)).y();
        QVERIFY(alInicio >= 180);
        // The user scrolls past the header: the field loses focus but stays, with its text, at the top.
        p.barra()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        asentar();
        QVERIFY(p.barra()->value() > 200);
        QVERIFY(p.pagina->fijado());
        QVERIFY(!p.campo()->hasFocus());
        QCOMPARE(p.pagina->franja()->mapTo(p.pagina, QPoint(0, 0)).y(), 0);
        QVERIFY(p.campo()->isVisible());
        QCOMPARE(p.campo()->text(), u"desahucio"_s);
        // alPrincipio jumps back.
        alPrincipio(&p.controlador);
        asentar();
        QCOMPARE(p.barra()->value(), 0);
        QCOMPARE(p.pagina->franja()->mapTo(p.pagina, QPoint(0, 0)).y(), alInicio);
    }

    // Ctrl+F from anywhere on the page puts the keyboard in the search field, its text selected;
    // a box that is not on screen takes nothing.
    void ctrlFBusca() {
        Pagina p;
        QTest::keyClicks(p.campo(), u"desahucio"_s);
        p.barra()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        asentar();
        p.lista->setFocus(Qt::TabFocusReason);
        QVERIFY(!p.campo()->hasFocus());
        QTest::keyClick(p.lista, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(p.campo()->hasFocus());
        QCOMPARE(p.campo()->selectedText(), u"desahucio"_s);

        p.lista->setFocus(Qt::TabFocusReason);
        p.pagina->hide();
        QTest::keyClick(p.ventana.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!p.campo()->hasFocus());
    }

    void laRuedaSobreLasFilasMueveLaPagina() {
        Pagina p;
        p.campo()->setFocus();
        QWidget *filas = p.lista->viewport();
        const QPoint dentro(40, 20);
        QWheelEvent rueda(dentro, filas->mapToGlobal(dentro), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the platform delivers it: Qt passes a wheel on to the parents only then.
        QSpontaneKeyEvent::setSpontaneous(&rueda);
        QApplication::sendEvent(filas, &rueda);
        asentar();
        QVERIFY(p.barra()->value() > 0);
        QVERIFY(!p.campo()->hasFocus());
    }

    void resultadosQueEncogenNoQuitanElFoco() {
        Pagina p;
        p.barra()->setValue(p.barra()->maximum());
        asentar();
        p.campo()->setFocus();
        QVERIFY(p.campo()->hasFocus());
        // A narrower search leaves few rows: the page shortens under the field, which keeps the focus.
        p.modelo.setStringList(filas(3));
        asentar();
        QVERIFY(p.barra()->value() <= p.barra()->maximum());
        QVERIFY(p.campo()->hasFocus());
    }

    void alPrincipioSinVista() {
        Desplazamiento suelto;
        QVERIFY(!suelto.enlazado());
        alPrincipio(&suelto);
        alPrincipio(nullptr);
    }

    void largaSinUnWidgetPorFila() {
        Pagina p;
        QCOMPARE(p.lista->height(), 300 * p.lista->sizeHintForRow(0));
        // Rows are drawn by the view: the page holds a handful of widgets, not one per row.
        QVERIFY(p.pagina->findChildren<QWidget *>().size() < 60);
    }

    void topeDeColumna_data() {
        QTest::addColumn<QSize>("ventana");
        QTest::addColumn<qreal>("tope");
        QTest::addColumn<int>("ancho");
        QTest::newRow("teléfono sin tope aunque se pida") << QSize(390, 844) << 560.0 << 390 - 32;
        QTest::newRow("tableta horizontal, 560") << QSize(1180, 820) << 560.0 << 560;
        QTest::newRow("tableta, infinito") << QSize(1180, 820) << ListaConBuscadorFijo::sinTope << 1180 - 52;
    }
    void topeDeColumna() {
        QFETCH(QSize, ventana);
        QFETCH(qreal, tope);
        QFETCH(int, ancho);
        QWidget w;
        auto *caja = new CajaDeBusqueda(OpcionesDeBusqueda{.textoDelBoton = u"Buscar"_s});
        auto *pagina = new ListaConBuscadorFijo(nullptr, new QWidget, caja, new QWidget, tope);
        (new QVBoxLayout(&w))->addWidget(pagina);
        w.layout()->setContentsMargins(0, 0, 0, 0);
        w.resize(ventana);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        asentar();
        QCOMPARE(caja->width(), ancho);
    }
};

QTEST_MAIN(PruebaBusqueda)
#include "prueba_busqueda.moc"
