// capturas <carpeta> [filtro]
// Renders every sample in light and dark at phone, tablet and desktop sizes to
// <carpeta>/<muestra>-<claro|oscuro>-<ancho>x<alto>.png. A filter keeps the samples whose name
// contains it.
#include "muestras.h"

#include "piezas/disposicion.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTextStream>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace capturas {

QList<Muestra> &registro() {
    static QList<Muestra> r;
    return r;
}

QWidget *pagina(const QList<std::pair<QString, QWidget *>> &secciones, std::optional<qreal> tope) {
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 14, 0, 40);
    columna->setSpacing(10);
    for (const auto &[titulo, w] : secciones) {
        if (!titulo.isEmpty()) {
            auto *t = new Texto(titulo.toUpper(),
                                Letra::mono(9, {.color = &Colores::magenta, .em = 0.14, .peso = 700}));
            columna->addSpacing(8);
            columna->addWidget(t);
        }
        columna->addWidget(w);
    }
    columna->addStretch(1);
    auto *margen = new QWidget;
    auto *m = new QVBoxLayout(margen);
    m->addWidget(new Columna(contenido, tope));
    // The side margin follows the window's class.
    new VigiaDeVentana(margen, [margen, m] {
        const int lado = qRound(margenLateral(margen));
        m->setContentsMargins(lado, 0, lado, 0);
    });
    const int lado = qRound(margenLateral(margen));
    m->setContentsMargins(lado, 0, lado, 0);
    auto *desplazable = new QScrollArea;
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setWidget(margen);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return desplazable;
}

} // namespace capturas

namespace {

void asentar() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QImage tomar(const capturas::Muestra &m, QSize tamano) {
    QWidget ventana;
    ventana.setAttribute(Qt::WA_DontShowOnScreen);
    auto *capa = new QVBoxLayout(&ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    ventana.setAutoFillBackground(true);
    QWidget *w = m.crear();
    capa->addWidget(w);
    ventana.resize(m.desde.value_or(tamano));
    ventana.show();
    QApplication::setActiveWindow(&ventana); // so a sample can show a focused field
    asentar();
    if (m.desde) {
        // In steps, as an edge dragged by the mouse: the screen crosses each class on the way.
        constexpr int kPasos = 8;
        for (int i = 1; i <= kPasos; ++i) {
            ventana.resize(m.desde->width() + (tamano.width() - m.desde->width()) * i / kPasos,
                           m.desde->height() + (tamano.height() - m.desde->height()) * i / kPasos);
            asentar();
        }
    }
    if (m.completa) {
        // Grow to the full content, keeping the screen class of the nominal size.
        if (auto *d = qobject_cast<QScrollArea *>(w); d && d->widget()) {
            const int resto = d->widget()->height() - d->viewport()->height();
            if (resto > 0) {
                d->setMinimumHeight(d->height() + resto);
                d->setFixedHeight(d->height() + resto);
                ventana.setFixedSize(tamano.width(), tamano.height() + resto);
                asentar();
            }
        }
    }
    return ventana.grab().toImage();
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "uso: capturas <carpeta> [filtro]\n";
        return 2;
    }
    const QDir carpeta(args.at(1));
    if (!QDir().mkpath(carpeta.absolutePath())) {
        QTextStream(stderr) << "No se pudo crear la carpeta " << carpeta.absolutePath() << "\n";
        return 1;
    }
    const QString filtro = args.value(2);
    auto &apariencia = plataforma::Apariencia::instancia();
    apariencia.forzarMenosMovimiento(true); // pictures of the resting state, no blends half way
    apariencia.forzarOscuro(false);
    plataforma::seguirAlEscritorio();
    instalarAspecto(app);

    const QList<QSize> tamanos{{390, 844}, {820, 1180}, {1180, 820}, {1280, 832}};
    int hechas = 0;
    for (const bool oscuro : {false, true}) {
        apariencia.forzarOscuro(oscuro);
        for (const capturas::Muestra &m : capturas::registro()) {
            if (!filtro.isEmpty() && !m.nombre.contains(filtro))
                continue;
            for (const QSize &t : tamanos) {
                const QString nombre = u"%1-%2-%3x%4.png"_s.arg(m.nombre, oscuro ? u"oscuro"_s : u"claro"_s)
                                           .arg(t.width())
                                           .arg(t.height());
                if (!tomar(m, t).save(carpeta.filePath(nombre))) {
                    QTextStream(stderr) << "No se pudo escribir " << nombre << "\n";
                    return 1;
                }
                ++hechas;
            }
        }
    }
    QTextStream(stdout) << hechas << " capturas en " << carpeta.absolutePath() << "\n";
    return 0;
}
