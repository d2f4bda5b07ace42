#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tavia::plataforma {

// One running program per user. The desktop hands a "tavia:" address to a new process; that
// process passes it to the running one over a local socket in a folder only the same user can
// enter, and ends. Each side checks that the other runs as the same user; where that cannot be
// trusted, the new process starts as the first one.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(QString nombre = nombrePorUsuario(), QString carpeta = carpetaPorUsuario(),
                            QObject *parent = nullptr);
    ~InstanciaUnica() override;

    // True when another instance of this user took the addresses: this process should end with code 0.
    bool entregarAOtra(const QStringList &argumentos);
    // Starts listening for addresses from later processes.
    bool escuchar();

    // The "tavia:" addresses among the arguments.
    static QList<QUrl> direcciones(const QStringList &argumentos);
    static QString nombrePorUsuario();
    // The user's runtime folder (XDG_RUNTIME_DIR) when it is private, else a private folder of the
    // user's own in the temporary folder, made when missing; empty when neither can be trusted.
    static QString carpetaPorUsuario();
    // A folder (not a link to one) that belongs to this user and that nobody else may enter.
    static bool esCarpetaPrivada(const QString &carpeta);

    // Links a connection may bring: the last of them is the one opened, the rest are dropped.
    static constexpr int enlacesPorConexion = 4;

Q_SIGNALS:
    void rutaRecibida(const QUrl &ruta);

private:
    struct Lectura;
    // The socket's path, or empty when its folder cannot be trusted.
    QString _ruta() const;
    void _atender(QLocalSocket *socket);
    void _leer(QLocalSocket *socket, Lectura &lectura);
    void _terminar(QLocalSocket *socket, Lectura &lectura);

    QString _nombre;
    QString _carpeta;
    QLocalServer *_servidor = nullptr;
};

namespace paraPruebas {
// The user id a peer must run as, in place of this process's own; none restores it.
void fijarUsuarioDeLaInstancia(std::optional<unsigned> uid);
} // namespace paraPruebas

} // namespace tavia::plataforma
