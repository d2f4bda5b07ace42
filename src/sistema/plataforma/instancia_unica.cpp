#include "plataforma/instancia_unica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {
// A line longer than this is not an address the program could use.
constexpr qsizetype largoMaximo = 2048;
} // namespace

InstanciaUnica::InstanciaUnica(QString nombre, QObject *parent)
    : QObject(parent), _nombre(std::move(nombre)) {}

InstanciaUnica::~InstanciaUnica() = default;

QString InstanciaUnica::nombrePorUsuario() {
    const QByteArray usuario =
        QByteArray::number(static_cast<qulonglong>(::getuid())) + QDir::homePath().toUtf8();
    return u"tavia-"_s + QString::fromLatin1(
                             QCryptographicHash::hash(usuario, QCryptographicHash::Sha256).toHex().left(16));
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
    QLocalSocket socket;
    socket.connectToServer(_nombre);
    if (!socket.waitForConnected(500))
        return false;
    for (const auto &u : direcciones(argumentos))
        socket.write(u.toEncoded() + '\n');
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool InstanciaUnica::escuchar() {
    _servidor = new QLocalServer(this);
    // Only this user can connect to the socket.
    _servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_servidor->listen(_nombre)) {
        // A socket left by a process that died: take it over.
        QLocalServer::removeServer(_nombre);
        if (!_servidor->listen(_nombre))
            return false;
    }
    connect(_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = _servidor->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] { _leer(s); });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            _leer(s);
        }
    });
    return true;
}

void InstanciaUnica::_leer(QLocalSocket *socket) {
    while (socket->canReadLine()) {
        const QByteArray linea = socket->readLine(largoMaximo + 2).trimmed();
        for (const auto &u : direcciones({QString::fromUtf8(linea)}))
            Q_EMIT rutaRecibida(u);
    }
    if (socket->bytesAvailable() > largoMaximo)
        socket->abort();
}

} // namespace tavia::plataforma
