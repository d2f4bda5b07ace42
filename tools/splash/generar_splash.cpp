// Draws the two splash pictures (assets/marca/splash-claro.png and splash-oscuro.png) from the
// brand marks, so that they always match the program's own drawing:
//   generar_splash <carpeta de salida>
#include "marca/marca.h"
#include "plataforma/apariencia.h"
#include "tema/tema.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    tavia::plataforma::seguirAlEscritorio();
    tavia::instalarAspecto(app);
    const QString carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"assets/marca"_s;
    QDir().mkpath(carpeta);
    for (bool oscuro : {false, true}) {
        tavia::plataforma::Apariencia::instancia().forzarOscuro(oscuro);
        tavia::plataforma::Apariencia::instancia().forzarMenosMovimiento(true);
        QCoreApplication::processEvents();
        tavia::Marca marca(56, 40, 14);
        marca.setAttribute(Qt::WA_TranslucentBackground);
        marca.adjustSize();
        const qreal escala = 2.0;
        QImage imagen((marca.size() + QSize(8, 8)) * escala, QImage::Format_ARGB32_Premultiplied);
        imagen.setDevicePixelRatio(escala);
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        marca.render(&p, QPoint(4, 4), QRegion(), QWidget::DrawChildren);
        p.end();
        imagen.save(carpeta + (oscuro ? u"/splash-oscuro.png"_s : u"/splash-claro.png"_s));
    }
    return 0;
}
