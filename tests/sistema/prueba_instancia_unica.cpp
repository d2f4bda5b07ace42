// The single-instance socket: where it lives, who may talk over it, and how much one connection may
// bring.
#include "plataforma/instancia_unica.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tavia::plataforma::InstanciaUnica;

namespace {

QString enlace(int i) {
    return u"tavia://radar/causa/%1"_s.arg(17000000000000 + i);
}

// Sets an environment variable for one scope, and puts back what was there.
class Variable {
public:
    Variable(const char *nombre, const QString &valor)
        : _nombre(nombre), _habia(qEnvironmentVariableIsSet(nombre)), _antes(qgetenv(nombre)) {
        if (valor.isNull())
            qunsetenv(nombre);
        else
            qputenv(nombre, QFile::encodeName(valor));
    }
    ~Variable() {
        if (_habia)
            qputenv(_nombre, _antes);
        else
            qunsetenv(_nombre);
    }
    Variable(const Variable &) = delete;
    Variable &operator=(const Variable &) = delete;

private:
    const char *_nombre = nullptr;
    bool _habia = false;
    QByteArray _antes;
};

// The folder `ruta` made with the given permissions.
void carpeta(const QString &ruta, QFile::Permissions permisos) {
    QVERIFY(QDir().mkpath(ruta));
    QVERIFY(QFile::setPermissions(ruta, permisos));
}

constexpr QFile::Permissions soloDelUsuario = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions deTodos = soloDelUsuario | QFile::ReadGroup | QFile::WriteGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                       QFile::ExeOther;

} // namespace

class PruebaInstanciaUnica : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { tavia::plataforma::paraPruebas::fijarUsuarioDeLaInstancia(std::nullopt); }

    void carpetaDelSocket_data();
    void carpetaDelSocket();
    void socketTomadoPorOtroUsuario();
    void conexionDeOtroUsuario();
    void cuantosEnlacesPorConexion_data();
    void cuantosEnlacesPorConexion();
};

// The socket lives in the user's runtime folder when it is private, else in a private folder of
// the user's own; a folder anyone else could enter or have made first is never used.
void PruebaInstanciaUnica::carpetaDelSocket_data() {
    QTest::addColumn<QString>("runtime");  // "": unset; "privada", "abierta", "relativa"
    QTest::addColumn<QString>("propia");   // the fallback folder as found: "", "privada", "abierta", "enlace"
    QTest::addColumn<QString>("esperada"); // "runtime", "propia" or "" (none: start as the first)
    QTest::newRow("runtime privada") << u"privada"_s << u""_s << u"runtime"_s;
    QTest::newRow("runtime abierta") << u"abierta"_s << u""_s << u"propia"_s;
    QTest::newRow("runtime relativa") << u"relativa"_s << u""_s << u"propia"_s;
    QTest::newRow("sin runtime") << u""_s << u""_s << u"propia"_s;
    QTest::newRow("propia ya hecha") << u""_s << u"privada"_s << u"propia"_s;
    QTest::newRow("propia abierta a otros") << u""_s << u"abierta"_s << u""_s;
    QTest::newRow("propia es un enlace") << u""_s << u"enlace"_s << u""_s;
}

void PruebaInstanciaUnica::carpetaDelSocket() {
    QFETCH(QString, runtime);
    QFETCH(QString, propia);
    QFETCH(QString, esperada);
    QTemporaryDir raiz;
    QVERIFY(raiz.isValid());
    const QString dirRuntime = raiz.filePath(u"run"_s);
    const QString tmp = raiz.filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(tmp));
    const QString dirPropio = tmp + u"/tavia-"_s + QString::number(::geteuid());
    if (runtime == u"privada")
        carpeta(dirRuntime, soloDelUsuario);
    else if (runtime == u"abierta")
        carpeta(dirRuntime, deTodos);
    if (propia == u"privada")
        carpeta(dirPropio, soloDelUsuario);
    else if (propia == u"abierta")
        carpeta(dirPropio, deTodos);
    else if (propia == u"enlace") {
        carpeta(raiz.filePath(u"otra"_s), soloDelUsuario);
        QVERIFY(QFile::link(raiz.filePath(u"otra"_s), dirPropio));
    }

    const Variable xdg("XDG_RUNTIME_DIR", runtime.isEmpty()        ? QString()
                                          : runtime == u"relativa" ? u"run"_s
                                                                   : dirRuntime);
    const Variable tmpdir("TMPDIR", tmp);
    const QString elegida = InstanciaUnica::carpetaPorUsuario();
    const QString nombre = u"tavia-prueba"_s;
    if (esperada.isEmpty()) {
        QCOMPARE(elegida, QString());
        // Nothing to hand over to and nothing to listen on: the program starts as the first.
        InstanciaUnica instancia(nombre, elegida);
        QVERIFY(!instancia.entregarAOtra({enlace(1)}));
        QVERIFY(!instancia.escuchar());
        return;
    }
    QCOMPARE(elegida, esperada == u"runtime" ? dirRuntime : dirPropio);
    QVERIFY(InstanciaUnica::esCarpetaPrivada(elegida));
    InstanciaUnica primera(nombre, elegida);
    QVERIFY(primera.escuchar());
    // Nobody else may connect to the socket itself either.
    struct stat socket {};
    QCOMPARE(::lstat(QFile::encodeName(elegida + u'/' + nombre).constData(), &socket), 0);
    QVERIFY(S_ISSOCK(socket.st_mode));
    QCOMPARE(socket.st_mode & (S_IRWXG | S_IRWXO), 0u);
    QSignalSpy rutas(&primera, &InstanciaUnica::rutaRecibida);
    InstanciaUnica segunda(nombre, elegida);
    QVERIFY(segunda.entregarAOtra({u"tavia"_s, enlace(1)}));
    QTRY_COMPARE(rutas.size(), 1);
    QCOMPARE(rutas[0][0].toUrl(), QUrl(enlace(1)));
}

// Whoever listens on the socket first gets nothing unless it runs as the same user, and the program
// then starts as the first instance, taking the socket over.
void PruebaInstanciaUnica::socketTomadoPorOtroUsuario() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nombre = u"tavia-prueba"_s;
    QLocalServer ajeno;
    QVERIFY(ajeno.listen(dir.filePath(nombre)));
    tavia::plataforma::paraPruebas::fijarUsuarioDeLaInstancia(::geteuid() + 1);

    InstanciaUnica instancia(nombre, dir.path());
    QVERIFY(!instancia.entregarAOtra({u"tavia"_s, enlace(1)}));
    // The other end saw the connection and not a byte of it.
    QTRY_VERIFY(ajeno.hasPendingConnections());
    QLocalSocket *recibida = ajeno.nextPendingConnection();
    QTRY_COMPARE(recibida->state(), QLocalSocket::UnconnectedState);
    QCOMPARE(recibida->readAll(), QByteArray());

    QVERIFY(instancia.escuchar());
    tavia::plataforma::paraPruebas::fijarUsuarioDeLaInstancia(std::nullopt);
    QSignalSpy rutas(&instancia, &InstanciaUnica::rutaRecibida);
    InstanciaUnica segunda(nombre, dir.path());
    QVERIFY(segunda.entregarAOtra({enlace(2)}));
    QTRY_COMPARE(rutas.size(), 1);
    QCOMPARE(rutas[0][0].toUrl(), QUrl(enlace(2)));
    QVERIFY(!ajeno.hasPendingConnections());
}

// A connection from another user is closed unread.
void PruebaInstanciaUnica::conexionDeOtroUsuario() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    InstanciaUnica instancia(u"tavia-prueba"_s, dir.path());
    QVERIFY(instancia.escuchar());
    QSignalSpy rutas(&instancia, &InstanciaUnica::rutaRecibida);
    tavia::plataforma::paraPruebas::fijarUsuarioDeLaInstancia(::geteuid() + 1);
    QLocalSocket intruso;
    intruso.connectToServer(dir.filePath(u"tavia-prueba"_s));
    QVERIFY(intruso.waitForConnected(5000));
    intruso.write(enlace(1).toUtf8() + '\n');
    intruso.flush();
    QTRY_COMPARE(intruso.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(rutas.size(), 0);
}

// However many links one connection brings, at most a few are read and only the last of those is
// opened: a flood of them does not become a flood of pages and requests.
void PruebaInstanciaUnica::cuantosEnlacesPorConexion_data() {
    QTest::addColumn<int>("enlaces");
    QTest::addColumn<bool>("cierra"); // the sender ends the connection after writing
    QTest::addColumn<int>("abierto"); // the link opened, by its index among those sent
    QTest::newRow("uno") << 1 << true << 0;
    QTest::newRow("dos: el ultimo") << 2 << true << 1;
    QTest::newRow("diez mil") << 10000 << false << InstanciaUnica::enlacesPorConexion - 1;
    QTest::newRow("diez mil y cierra") << 10000 << true << InstanciaUnica::enlacesPorConexion - 1;
}

void PruebaInstanciaUnica::cuantosEnlacesPorConexion() {
    QFETCH(int, enlaces);
    QFETCH(bool, cierra);
    QFETCH(int, abierto);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    InstanciaUnica instancia(u"tavia-prueba"_s, dir.path());
    QVERIFY(instancia.escuchar());
    QSignalSpy rutas(&instancia, &InstanciaUnica::rutaRecibida);
    QLocalSocket emisor;
    emisor.connectToServer(dir.filePath(u"tavia-prueba"_s));
    QVERIFY(emisor.waitForConnected(5000));
    QByteArray lineas;
    for (int i = 0; i < enlaces; ++i)
        lineas += enlace(i).toUtf8() + '\n';
    emisor.write(lineas);
    if (cierra)
        emisor.disconnectFromServer();
    QTRY_COMPARE(rutas.size(), 1);
    QCOMPARE(rutas[0][0].toUrl(), QUrl(enlace(abierto)));
    // The rest is not waited for: the instance has closed the connection.
    QTRY_COMPARE(emisor.state(), QLocalSocket::UnconnectedState);
    QCoreApplication::processEvents();
    QCOMPARE(rutas.size(), 1);
}

QTEST_GUILESS_MAIN(PruebaInstanciaUnica)
#include "prueba_instancia_unica.moc"
