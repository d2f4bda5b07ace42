#include "actualizaciones.h"
#include "entorno.h"

#include "common/para_pruebas.h"
#include "plataforma/actualizador.h"
#include "plataforma/desempaque.h"
#include "plataforma/instalacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using tavia::plataforma::ActualizadorDeLinux;
using tavia::plataforma::InstalacionPorUsuario;
using V = prueba::VarianteDeActualizacion;

namespace {

const QString clave = QStringLiteral(CLAVE_PRIVADA_DE_PRUEBA);

QString leerEnlace(const QString &ruta) {
    return QFileInfo(ruta).symLinkTarget();
}

void escribir(const QString &ruta, const QByteArray &contenido,
              QFileDevice::Permissions permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
    f.close();
    QVERIFY(f.setPermissions(permisos));
}

// Runs tar on a tree and gives the gzip package; `extra` goes before the folder.
QByteArray empaquetar(const QString &carpeta, QStringList extra = {}) {
    QTemporaryDir salida;
    const QString archivo = salida.filePath(u"p.tar.gz"_s);
    QProcess tar;
    tar.start(u"tar"_s, QStringList{u"--create"_s, u"--use-compress-program=gzip -1"_s,
                                    u"--file="_s + archivo, u"--directory="_s + carpeta}
                            << extra << u"."_s);
    if (!tar.waitForFinished(120'000) || tar.exitCode() != 0)
        qFatal("tar no pudo empaquetar %s", qPrintable(carpeta));
    QFile f(archivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A per-user install of the built program as version 0.1.0, in a folder beside the build, so that
// the program can be hard-linked rather than copied.
struct InstalacionDePrueba {
    QTemporaryDir carpeta{QDir::current().filePath(u"instalacion-XXXXXX"_s)};
    InstalacionPorUsuario instalacion;

    InstalacionDePrueba() {
        instalacion = {carpeta.path(), u"0.1.0"_s};
        const QString programa = instalacion.programaDe(u"0.1.0"_s);
        QDir().mkpath(QFileInfo(programa).absolutePath());
        if (::link(PROGRAMA_TAVIA, programa.toLocal8Bit().constData()) != 0 &&
            !QFile::copy(QStringLiteral(PROGRAMA_TAVIA), programa))
            qFatal("No se pudo poner el programa en la instalación de prueba");
        escribir(instalacion.carpetaDe(u"0.1.0"_s) + u"/share/tavia/version"_s, "0.1.0\n");
        escribir(carpeta.filePath(InstalacionPorUsuario::marca), {});
        QFile::link(u"versiones/0.1.0"_s, instalacion.actual());
    }
    QStringList versiones() const {
        return QDir(instalacion.versiones()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList descargas() const {
        return QDir(instalacion.descargas())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// A package whose program, if it were ever run, would leave a file named "ejecutado" beside the
// install's folders; `arreglar` may add to the tree before it is packed.
QByteArray paqueteTrampa(const std::function<void(const QString &)> &arreglar = {},
                         const QStringList &extra = {}) {
    QTemporaryDir arbol;
    escribir(arbol.filePath(u"share/tavia/version"_s), "0.2.0\n");
    escribir(arbol.filePath(u"bin/tavia"_s), "#!/bin/sh\ntouch \"$(dirname \"$0\")/../../../ejecutado\"\n",
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (arreglar)
        arreglar(arbol.path());
    return empaquetar(arbol.path(), extra);
}

} // namespace

class PruebaActualizador : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void listado_data();
    void listado();
    void actualizaTrasLaSalida();
    void nadaDudosoSeInstala_data();
    void nadaDudosoSeInstala();
    void sinMarcaNoSeActualiza();
};

void PruebaActualizador::initTestCase() {
    if (clave.isEmpty())
        QSKIP("Esta compilación no tiene clave de prueba de las actualizaciones (TAVIA_CLAVE_DE_PRUEBA).");
}

void PruebaActualizador::listado_data() {
    QTest::addColumn<QString>("linea");
    QTest::addColumn<bool>("aceptada");
    const QString p = u"-rw-r--r-- 0/0           6 2026-12-15 02:15 "_s;
    const QString l = u"lrwxrwxrwx 0/0           0 2026-12-15 02:15 "_s;
    const QString h = u"hrw-r--r-- 0/0           0 2026-12-15 02:15 "_s;
    QTest::newRow("archivo") << p + u"./share/tavia/version"_s << true;
    QTest::newRow("carpeta") << u"drwxr-xr-x 0/0 0 2026-12-15 02:15 ./bin/"_s << true;
    QTest::newRow("nombre con blancos") << p + u"./share/doc/mi archivo.txt"_s << true;
    QTest::newRow("absoluta") << p + u"/etc/passwd"_s << false;
    QTest::newRow("sube al principio") << p + u"../fuera"_s << false;
    QTest::newRow("sube en medio") << p + u"./bin/../../fuera"_s << false;
    QTest::newRow("enlace dentro") << l + u"./lib/a.so -> ../share/a.so"_s << true;
    QTest::newRow("enlace fuera") << l + u"./bin/x -> ../../etc/passwd"_s << false;
    QTest::newRow("enlace absoluto") << l + u"./bin/x -> /etc/passwd"_s << false;
    QTest::newRow("enlace ambiguo") << l + u"./a -> b -> ../../c"_s << false;
    QTest::newRow("enlace duro fuera") << h + u"./bin/x link to ../x"_s << false;
    QTest::newRow("dispositivo") << u"crw-r--r-- 0/0 1,3 2026-12-15 02:15 ./null"_s << false;
    QTest::newRow("nombre escapado") << p + u"./a\\nb"_s << false;
}

void PruebaActualizador::listado() {
    QFETCH(QString, linea);
    QFETCH(bool, aceptada);
    const QString listado = u"drwxr-xr-x 0/0 0 2026-12-15 02:15 ./\n"_s + linea + u'\n';
    bool rechazada = false;
    try {
        tavia::plataforma::revisarListado(listado);
    } catch (const std::exception &) {
        rechazada = true;
    }
    QCOMPARE(!rechazada, aceptada);
}

void PruebaActualizador::actualizaTrasLaSalida() {
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    QDir().mkpath(i.instalacion.carpetaDe(u"0.0.9"_s)); // older than the one in use: goes at the switch
    // The built program again, repackaged as 0.2.0.
    QTemporaryDir arbol;
    QDir().mkpath(arbol.filePath(u"bin"_s));
    QVERIFY(QFile::copy(QStringLiteral(PROGRAMA_TAVIA), arbol.filePath(u"bin/tavia"_s)));
    escribir(arbol.filePath(u"share/tavia/version"_s), "0.2.0\n");
    prueba::publicarActualizacion(entorno.servicio(), u"buena"_s, u"0.2.0"_s, empaquetar(arbol.path()),
                                  clave);

    ActualizadorDeLinux a(i.instalacion);
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QVERIFY(pruebas::esperar(a.hayActualizacion()));
    QList<int> progreso;
    pruebas::esperar(a.descargar([&](int p) { progreso.append(p); }));
    QVERIFY(!progreso.isEmpty());
    QCOMPARE(progreso.last(), 100);
    QVERIFY(std::is_sorted(progreso.begin(), progreso.end()));
    QVERIFY(QFileInfo(i.instalacion.programaDe(u"0.2.0"_s)).isExecutable());
    QCOMPARE(i.descargas(), QStringList());
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    a.aplicarAlSalir();

    // The step waits for the program's process to end before it switches anything.
    QProcess programa;
    programa.start(u"sleep"_s, {u"60"_s});
    QVERIFY(programa.waitForStarted());
    QVERIFY(a.lanzarElPaso(programa.processId()));
    QTest::qWait(500);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    programa.kill();
    programa.waitForFinished();
    QTRY_COMPARE_WITH_TIMEOUT(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.2.0"_s),
                              60'000);
    QTRY_COMPARE_WITH_TIMEOUT(i.versiones(), (QStringList{u"0.1.0"_s, u"0.2.0"_s}), 10'000);

    // Once switched, the same feed has nothing newer for the new version.
    ActualizadorDeLinux nueva(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.2.0"_s)));
    nueva.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QVERIFY(!pruebas::esperar(nueva.hayActualizacion()));
}

void PruebaActualizador::nadaDudosoSeInstala_data() {
    QTest::addColumn<QString>("canal");
    QTest::addColumn<int>("variante");
    QTest::addColumn<QByteArray>("paquete");
    const QByteArray trampa = paqueteTrampa();
    QTest::newRow("firma mala") << u"firma-mala"_s << int(V::firmaMala) << trampa;
    QTest::newRow("hash malo") << u"hash-malo"_s << int(V::hashMalo) << trampa;
    QTest::newRow("direccion ajena") << u"direccion-ajena"_s << int(V::direccionAjena) << trampa;
    QTest::newRow("cortado") << u"cortado"_s << int(V::cortada) << trampa;
    QTest::newRow("entrada con ..")
        << u"puntos"_s << int(V::buena)
        << paqueteTrampa([](const QString &d) { escribir(d + u"/fuera.txt"_s, "x"); },
                         {u"--absolute-names"_s, u"--transform=s,^\\./fuera\\.txt$,../fuera.txt,"_s});
    QTest::newRow("enlace fuera") << u"enlace"_s << int(V::buena) << paqueteTrampa([](const QString &d) {
        QFile::link(u"../../../ejecutado"_s, d + u"/share/enlace"_s);
    });
}

void PruebaActualizador::nadaDudosoSeInstala() {
    QFETCH(QString, canal);
    QFETCH(int, variante);
    QFETCH(QByteArray, paquete);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    prueba::publicarActualizacion(entorno.servicio(), canal, u"0.2.0"_s, paquete, clave,
                                  static_cast<V>(variante));
    ActualizadorDeLinux a(i.instalacion);
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/"_s + canal);

    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    svc::paraPruebas::capturarErrores({});

    QCOMPARE(lineas.size(), 1);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    QCOMPARE(i.descargas(), QStringList());
    QVERIFY(!a.lanzarElPaso(QCoreApplication::applicationPid()));
    QVERIFY(!QFileInfo::exists(i.carpeta.filePath(u"ejecutado"_s)));
    QVERIFY(!QFileInfo::exists(i.carpeta.filePath(u"descargas/fuera.txt"_s)));
}

void PruebaActualizador::sinMarcaNoSeActualiza() {
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    QVERIFY(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)));
    QFile::remove(i.carpeta.filePath(InstalacionPorUsuario::marca));
    QVERIFY(!InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)));
    prueba::publicarActualizacion(entorno.servicio(), u"buena"_s, u"0.2.0"_s, paqueteTrampa(), clave);

    ActualizadorDeLinux a(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)));
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.size(), 1);
    QVERIFY(entorno.servicio().registroDe(u"/actualizaciones/buena"_s).isEmpty());
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
}

QTEST_MAIN(PruebaActualizador)
#include "prueba_actualizador.moc"
