#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TavIA"));
    QApplication::setApplicationName(QStringLiteral("TavIA"));
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("TavIA"));
    ventana.setMinimumSize(390, 600);
    ventana.resize(1280, 832);
    ventana.show();
    return app.exec();
}
