// Turns a splash picture into the form the program shows it from without decoding it
// (plataforma/splash_nativo.cpp):
//   pixeles_de_la_marca <png> <salida>
// The output holds the width and the height as two 32-bit numbers, then the rows of premultiplied
// ARGB32 pixels, all in the byte order of the machine that builds the program, which runs it.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <array>
#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: pixeles_de_la_marca <png> <salida>\n");
        return 2;
    }
    QImageReader lector(QString::fromLocal8Bit(argv[1]), "png");
    // The conversion the program made when it read the PNG itself.
    const QImage imagen = lector.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (imagen.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(lector.errorString()));
        return 1;
    }
    QFile salida(QString::fromLocal8Bit(argv[2]));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(salida.errorString()));
        return 1;
    }
    const std::array<quint32, 2> medidas{quint32(imagen.width()), quint32(imagen.height())};
    bool bien =
        salida.write(reinterpret_cast<const char *>(medidas.data()), sizeof medidas) == sizeof medidas;
    const qint64 fila = qint64(imagen.width()) * 4;
    for (int y = 0; bien && y < imagen.height(); ++y)
        bien = salida.write(reinterpret_cast<const char *>(imagen.constScanLine(y)), fila) == fila;
    if (!bien || !salida.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(salida.errorString()));
        return 1;
    }
    return 0;
}
