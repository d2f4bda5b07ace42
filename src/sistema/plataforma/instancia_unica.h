#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace tavia::plataforma {

// One running program per user. The desktop hands a "tavia:" address to a new process; that
// process passes it to the running one over a local socket that only the same user can reach,
// and ends.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(QString nombre = nombrePorUsuario(), QObject *parent = nullptr);
    ~InstanciaUnica() override;

    // True when another instance took the addresses: this process should end with code 0.
    bool entregarAOtra(const QStringList &argumentos);
    // Starts listening for addresses from later processes.
    bool escuchar();

    // The "tavia:" addresses among the arguments.
    static QList<QUrl> direcciones(const QStringList &argumentos);
    static QString nombrePorUsuario();

Q_SIGNALS:
    void rutaRecibida(const QUrl &ruta);

private:
    void _leer(QLocalSocket *socket);

    QString _nombre;
    QLocalServer *_servidor = nullptr;
};

} // namespace tavia::plataforma
