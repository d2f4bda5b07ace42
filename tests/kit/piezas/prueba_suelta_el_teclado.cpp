// Clicking outside a text field ends its editing; the click itself still does its work.
#include "piezas/suelta_el_teclado.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using tavia::SueltaElTeclado;

// Each data row gives the line edit the focus, clicks one widget, then checks whether the line
// edit still has it.
class PruebaSueltaElTeclado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clics_data();
    void clics();
};

void PruebaSueltaElTeclado::clics_data() {
    QTest::addColumn<QString>("donde");
    QTest::addColumn<bool>("sigueEditando");
    QTest::newRow("fuera, en un rotulo") << u"rotulo"_s << false;
    QTest::newRow("en un boton") << u"boton"_s << false;
    QTest::newRow("dentro del campo") << u"campo"_s << true;
    QTest::newRow("en otro campo") << u"nota"_s << false;
}

void PruebaSueltaElTeclado::clics() {
    QFETCH(QString, donde);
    QFETCH(bool, sigueEditando);
    auto *contenido = new QWidget;
    auto *capa = new QVBoxLayout(contenido);
    auto *campo = new QLineEdit;
    auto *rotulo = new QLabel(u"Buscar en el compendio"_s);
    rotulo->setMinimumHeight(40);
    auto *boton = new QPushButton(u"Buscar"_s);
    boton->setFocusPolicy(Qt::NoFocus); // a control that never takes the focus itself
    auto *nota = new QTextEdit;
    capa->addWidget(campo);
    capa->addWidget(rotulo);
    capa->addWidget(boton);
    capa->addWidget(nota);
    SueltaElTeclado marco(contenido);
    marco.resize(400, 400);
    marco.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marco));
    // hasFocus() holds only inside the active window, so without this activation the setFocus()
    // below would not show and the test would fail before its click.
    marco.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&marco));
    campo->setFocus();
    QTRY_VERIFY(campo->hasFocus());

    QSignalSpy pulsado(boton, &QPushButton::clicked);
    // A QTextEdit is a scroll area: mouse presses land on its viewport, not on the edit itself.
    // The casts give the branches one common type.
    QWidget *destino = donde == u"rotulo"  ? static_cast<QWidget *>(rotulo)
                       : donde == u"boton" ? static_cast<QWidget *>(boton)
                       : donde == u"nota"  ? nota->viewport()
                                           : static_cast<QWidget *>(campo);
    // No waiting after the click: the focus must have moved by the time it returns.
    QTest::mouseClick(destino, Qt::LeftButton);
    QCOMPARE(campo->hasFocus(), sigueEditando);
    // The button refuses the focus, so the loss comes from the frame around it; one clicked signal
    // shows that the press still got through.
    QCOMPARE(pulsado.size(), donde == u"boton" ? 1 : 0);
    if (donde == u"nota")
        QVERIFY(nota->hasFocus());
}

QTEST_MAIN(PruebaSueltaElTeclado)
#include "prueba_suelta_el_teclado.moc"
