#include "plataforma/instancia_unica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

// A line longer than this is not an address the program could use.
constexpr qsizetype largoMaximo = 2048;

std::optional<unsigned> &usuarioDePrueba() {
    static std::optional<unsigned> u;
    return u;
}

uid_t usuarioDelOtro() {
    return usuarioDePrueba() ? static_cast<uid_t>(*usuarioDePrueba()) : ::geteuid();
}

// Whether the process at the other end of a connected local socket runs as this user: the kernel
// says who listened (for a client) or who connected (for the server).
bool delMismoUsuario(qintptr descriptor) {
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) == 0 &&
           largo == sizeof credenciales && credenciales.uid == usuarioDelOtro();
}

} // namespace

// What one connection brought so far.
struct InstanciaUnica::Lectura {
    int lineas = 0;
    QUrl ultima;
    bool terminada = false;
};

InstanciaUnica::InstanciaUnica(QString nombre, QString carpeta, QObject *parent)
    : QObject(parent), _nombre(std::move(nombre)), _carpeta(std::move(carpeta)) {}

InstanciaUnica::~InstanciaUnica() = default;

QString InstanciaUnica::nombrePorUsuario() {
    const QByteArray usuario =
        QByteArray::number(static_cast<qulonglong>(::getuid())) + QDir::homePath().toUtf8();
    return u"tavia-"_s + QString::fromLatin1(
                             QCryptographicHash::hash(usuario, QCryptographicHash::Sha256).toHex().left(16));
}

bool InstanciaUnica::esCarpetaPrivada(const QString &carpeta) {
    struct stat s {};
    return !carpeta.isEmpty() && ::lstat(QFile::encodeName(carpeta).constData(), &s) == 0 &&
           S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() && (s.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString InstanciaUnica::carpetaPorUsuario() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && esCarpetaPrivada(runtime))
        return QDir::cleanPath(runtime);
    // Anyone may make this name first: it is used only when it turns out to be ours and private.
    const QString propia =
        QDir::tempPath() + u"/tavia-"_s + QString::number(static_cast<qulonglong>(::geteuid()));
    if (::mkdir(QFile::encodeName(propia).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return esCarpetaPrivada(propia) ? propia : QString();
}

QString InstanciaUnica::_ruta() const {
    if (!esCarpetaPrivada(_carpeta))
        return {};
    return _carpeta + u'/' + _nombre;
}

QList<QUrl> InstanciaUnica::direcciones(const QStringList &argumentos) {
    QList<QUrl> r;
    for (const auto &a : argumentos) {
        if (a.size() > largoMaximo)
            continue;
        const QUrl u(a, QUrl::StrictMode);
        if (u.isValid() && u.scheme() == u"tavia")
            r.append(u);
    }
    return r;
}

bool InstanciaUnica::entregarAOtra(const QStringList &argumentos) {
    const QString ruta = _ruta();
    if (ruta.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(ruta);
    if (!socket.waitForConnected(500))
        return false;
    // Whoever listens there gets the links only if it is this same user.
    if (!delMismoUsuario(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    for (const auto &u : direcciones(argumentos))
        socket.write(u.toEncoded() + '\n');
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool InstanciaUnica::escuchar() {
    const QString ruta = _ruta();
    if (ruta.isEmpty())
        return false;
    _servidor = new QLocalServer(this);
    // Made straight in the folder, which only this user can enter, and then closed to everyone
    // else. QLocalServer::UserAccessOption gives the same end, but through a folder of random name
    // whose making seeds the toolkit's random generator first, which costs more than this whole
    // step of start-up.
    if (!_servidor->listen(ruta)) {
        // A socket left in our private folder by a process that died, or by one that is not this
        // user's own program: take it over.
        QLocalServer::removeServer(ruta);
        if (!_servidor->listen(ruta))
            return false;
    }
    if (::chmod(QFile::encodeName(ruta).constData(), S_IRWXU) != 0) {
        _servidor->close();
        return false;
    }
    connect(_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = _servidor->nextPendingConnection())
            _atender(s);
    });
    return true;
}

void InstanciaUnica::_atender(QLocalSocket *socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!delMismoUsuario(socket->socketDescriptor())) {
        socket->abort();
        return;
    }
    auto lectura = std::make_shared<Lectura>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, lectura] { _leer(socket, *lectura); });
    // A sender ends its connection after its last link: that one is opened.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, lectura] {
        _leer(socket, *lectura);
        _terminar(socket, *lectura);
    });
    _leer(socket, *lectura);
}

void InstanciaUnica::_leer(QLocalSocket *socket, Lectura &lectura) {
    if (lectura.terminada)
        return;
    while (lectura.lineas < enlacesPorConexion && socket->canReadLine()) {
        ++lectura.lineas;
        const QByteArray linea = socket->readLine(largoMaximo + 2).trimmed();
        if (const auto u = direcciones({QString::fromUtf8(linea)}); !u.isEmpty())
            lectura.ultima = u.first();
    }
    // Whatever comes after the last link taken, or a line no address is that long, is not read.
    if (lectura.lineas >= enlacesPorConexion || socket->bytesAvailable() > largoMaximo)
        _terminar(socket, lectura);
}

void InstanciaUnica::_terminar(QLocalSocket *socket, Lectura &lectura) {
    if (lectura.terminada)
        return;
    lectura.terminada = true;
    if (lectura.ultima.isValid())
        Q_EMIT rutaRecibida(lectura.ultima);
    socket->abort();
    socket->deleteLater();
}

void paraPruebas::fijarUsuarioDeLaInstancia(std::optional<unsigned> uid) {
    usuarioDePrueba() = uid;
}

} // namespace tavia::plataforma
