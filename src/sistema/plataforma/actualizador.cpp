#include "plataforma/actualizador.h"

#include "common/excepciones.h"
#include "plataforma/desempaque.h"
#include "runtime/errores.h"
#include "utilities/http_client_api.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>
#include <QVersionNumber>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

const QStringList &Actualizador::argumentosDeGancho() {
    static const QStringList ganchos{u"--actualizador-instalado"_s, u"--actualizador-actualizado"_s,
                                     u"--actualizador-obsoleto"_s, u"--actualizador-desinstalar"_s};
    return ganchos;
}

namespace {

constexpr QFileDevice::Permissions soloDelUsuario =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// What stopped a download, for the log: never Qt's own text, which holds the whole address.
QString causaDelCorte(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::OperationCanceledError: // the transfer time-out is the only abort left here
    case QNetworkReply::TimeoutError:
        return u"no llegó nada en 30 s"_s;
    case QNetworkReply::ConnectionRefusedError:
        return u"conexión rechazada"_s;
    case QNetworkReply::HostNotFoundError:
        return u"servidor no encontrado"_s;
    case QNetworkReply::SslHandshakeFailedError:
        return u"TLS"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"la descarga se cortó"_s;
    case QNetworkReply::TooManyRedirectsError:
        return u"demasiadas redirecciones"_s;
    default:
        return u"error de transporte %1"_s.arg(static_cast<int>(e));
    }
}

// Streams the package into `archivo`, reporting each new whole percentage of the announced size.
// Never keeps more than the announced size: a longer answer is cut off and refused. The program's
// end stops it.
QCoro::Task<> bajar(const AnuncioDeVersion &anuncio, const QString &archivo,
                    const std::function<void(int)> &progreso) {
    QFile destino(archivo);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::NewOnly, soloDelUsuario))
        throw svc::StateError(u"No se pudo guardar la descarga de la actualización."_s);
    const QUrl direccion(anuncio.paquete);
    QNetworkRequest pedido(direccion);
    pedido.setTransferTimeout(30'000);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        svc::HttpClientApi::client().get(pedido), [](QNetworkReply *r) { r->deleteLater(); });
    qint64 recibidos = 0;
    int ultimo = -1;
    bool sobra = false;
    bool sinEspacio = false;
    bool alCerrar = false;
    const auto leer = [&] {
        const QByteArray trozo = reply->readAll();
        if (sobra || sinEspacio || alCerrar || trozo.isEmpty())
            return;
        recibidos += trozo.size();
        sobra = recibidos > anuncio.tamano;
        sinEspacio = !sobra && destino.write(trozo) != trozo.size();
        if (sobra || sinEspacio) {
            QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        const int porciento = static_cast<int>(recibidos * 100 / anuncio.tamano);
        if (porciento != ultimo) {
            ultimo = porciento;
            progreso(porciento);
        }
    };
    const auto conexion = QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), leer);
    // After the event loop has ended nothing would finish the download: it stops here, at once, so
    // that its file goes with it.
    QMetaObject::Connection alSalir;
    if (const auto *app = QCoreApplication::instance())
        alSalir = QObject::connect(app, &QCoreApplication::aboutToQuit, reply.get(), [&alCerrar, &reply] {
            alCerrar = true;
            reply->abort();
        });
    co_await reply.get();
    QObject::disconnect(alSalir);
    if (!alCerrar)
        leer();
    QObject::disconnect(conexion);
    const int estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (alCerrar)
        throw svc::StateError(u"El programa terminó durante la descarga de la actualización: se hará de "
                              "nuevo en el próximo arranque."_s);
    if (sobra)
        throw svc::StateError(u"El paquete de la actualización es más grande de lo anunciado."_s);
    if (sinEspacio || !destino.flush())
        throw svc::StateError(u"No se pudo guardar la descarga de la actualización."_s);
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        throw svc::StateError(u"La dirección del paquete de la actualización redirige a otro servidor: "
                              "no se la sigue."_s);
    if (reply->error() != QNetworkReply::NoError && estado < 400)
        throw svc::TransportException(direccion.path(), causaDelCorte(reply->error()));
    if (estado != 200)
        throw svc::ApiException(estado, direccion);
}

// Whether `version` is no update here: it, or a newer one, is the version in use (a trial switched to it
// since this program started) or waits for its trial. Downloading it again would reset its count of failed
// trials and replace the folder a trial, or the program, runs from.
bool yaEsta(const InstalacionPorUsuario &instalacion, const QString &version) {
    const QVersionNumber anunciada = QVersionNumber::fromString(version);
    if (const QString enUso = versionEnUso(instalacion);
        !enUso.isEmpty() && QVersionNumber::fromString(enUso) >= anunciada)
        return true;
    const auto espera = leerPorEnsayar(instalacion);
    return espera && QVersionNumber::fromString(espera->version) >= anunciada;
}

void verificarPaquete(const QString &archivo, const AnuncioDeVersion &anuncio) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw svc::StateError(u"No se pudo leer la descarga de la actualización."_s);
    if (f.size() != anuncio.tamano)
        throw svc::StateError(u"El paquete de la actualización no tiene el tamaño anunciado."_s);
    QCryptographicHash suma(QCryptographicHash::Sha256);
    if (!suma.addData(&f) || suma.result().toHex() != anuncio.sha256.toLatin1().toLower())
        throw svc::StateError(u"El paquete de la actualización no tiene el SHA-256 anunciado."_s);
}

} // namespace

ActualizadorDeLinux::ActualizadorDeLinux() : ActualizadorDeLinux(InstalacionPorUsuario::deEsteProceso()) {}

ActualizadorDeLinux::ActualizadorDeLinux(std::optional<InstalacionPorUsuario> instalacion, QByteArray clave)
    : _instalacion(std::move(instalacion)), _clave(std::move(clave)) {}

void ActualizadorDeLinux::iniciar(const QString &canal) {
    const QUrl url(canal);
    if (canal.isEmpty() || !svc::HttpClientApi::esServidorSeguro(url))
        throw svc::StateError(u"El canal de actualizaciones no está configurado o no es https."_s);
    _canal = canal;
}

QCoro::Task<bool> ActualizadorDeLinux::hayActualizacion() {
    if (!_instalacion) {
        svc::Errores::anotar(
            u"Actualizador"_s,
            u"Esta instalación no se actualiza sola: sus versiones nuevas llegan por el gestor "
            "de paquetes del sistema o por una nueva compilación."_s);
        co_return false;
    }
    if (_clave.isEmpty()) {
        svc::Errores::anotar(u"Actualizador"_s,
                             u"Este programa se compiló sin la clave que verifica las actualizaciones: "
                             "no las busca."_s);
        co_return false;
    }
    if (_canal.isEmpty()) // the updater did not start, and that was logged then
        co_return false;
    // The HTTP layer takes a server and a path on it. Declared apart: GCC mishandles a braced
    // temporary inside a co_await expression.
    const QUrl canal(_canal);
    svc::OpcionesGet opciones{
        .server = canal.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(),
        .withClient = false};
    QString ruta = canal.path(QUrl::FullyEncoded);
    if (ruta.isEmpty())
        ruta = u"/"_s;
    if (canal.hasQuery())
        ruta += u'?' + canal.query(QUrl::FullyEncoded);
    const svc::Respuesta r = co_await svc::HttpClientApi::get(ruta, std::move(opciones));
    svc::HttpClientApi::ensureSuccess(r);
    AnuncioDeVersion anuncio = AnuncioDeVersion::leer(r.body);
    anuncio.verificar(_clave);
    // Checked only once the signature holds, so what is refused here was really announced.
    if (!esVersionValida(anuncio.version))
        throw svc::FormatException(u"El anuncio de actualización trae una versión no válida."_s);
    if (!svc::HttpClientApi::esServidorSeguro(QUrl(anuncio.paquete, QUrl::StrictMode)))
        throw svc::StateError(u"La dirección del paquete de la actualización no es https."_s);
    if (QVersionNumber::fromString(anuncio.version) <= QVersionNumber::fromString(_instalacion->version))
        co_return false;
    if (versionesRechazadas(*_instalacion).contains(anuncio.version)) {
        svc::Errores::anotar(u"Actualizador"_s,
                             u"El canal anuncia la versión %1, que no arrancó en esta "
                             "instalación: se espera una más nueva."_s.arg(anuncio.version));
        co_return false;
    }
    if (yaEsta(*_instalacion, anuncio.version)) {
        if (const auto espera = leerPorEnsayar(*_instalacion); espera && espera->version == anuncio.version)
            svc::Errores::anotar(u"Actualizador"_s,
                                 u"El canal anuncia la versión %1, que ya espera su ensayo en esta "
                                 "instalación: no se descarga otra vez."_s.arg(anuncio.version));
        co_return false;
    }
    _anuncio = std::move(anuncio);
    _descargada = false;
    co_return true;
}

QCoro::Task<> ActualizadorDeLinux::descargar(std::function<void(int)> progreso) {
    if (!_instalacion || !_anuncio)
        throw svc::StateError(u"No hay actualización que descargar."_s);
    const InstalacionPorUsuario instalacion = *_instalacion;
    const AnuncioDeVersion anuncio = *_anuncio;
    const QString privada = instalacion.descargas();
    // A link in its place would take the download, and what is removed there, out of the install.
    if (!QDir().mkpath(privada) || QFileInfo(privada).isSymLink() ||
        !QFile::setPermissions(privada, soloDelUsuario))
        throw svc::StateError(u"No se pudo preparar la carpeta de descargas."_s);
    const QString archivo = privada + u"/tavia-"_s + anuncio.version + u".tar.gz"_s;
    const QString desempaque = privada + u'/' + anuncio.version;
    const auto quitar = [&instalacion](const QString &ruta) {
        return quitarDentroDe(instalacion.raiz, ruta);
    };
    // What an earlier run left behind is never trusted.
    quitar(archivo);
    quitar(desempaque);

    std::exception_ptr error;
    try {
        co_await bajar(anuncio, archivo, progreso);
        verificarPaquete(archivo, anuncio);
        co_await desempaquetar(archivo, desempaque);
        if (!esArbolDeLaVersion(desempaque, anuncio.version))
            throw svc::StateError(u"El paquete de la actualización no trae la versión anunciada."_s);
        const QString carpeta = instalacion.carpetaDe(anuncio.version);
        // It may have come to wait for its trial, or into use, since it was asked for.
        if (yaEsta(instalacion, anuncio.version))
            throw svc::StateError(
                u"La versión %1 ya está en esta instalación: no se reemplaza."_s.arg(anuncio.version));
        if (!quitar(carpeta) || !QDir().mkpath(instalacion.versiones()) ||
            !QDir().rename(desempaque, carpeta))
            throw svc::StateError(u"No se pudo guardar la versión %1."_s.arg(anuncio.version));
    } catch (...) {
        error = std::current_exception();
    }
    quitar(archivo);
    if (error) {
        quitar(desempaque);
        std::rethrow_exception(error);
    }
    _descargada = true;
}

void ActualizadorDeLinux::aplicarAlSalir() {
    if (!_descargada || !_anuncio)
        throw svc::StateError(u"No hay actualización descargada que aplicar."_s);
    if (_alSalir || !QCoreApplication::instance())
        return;
    _alSalir = std::make_unique<QObject>();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, _alSalir.get(), [this] {
        if (!lanzarElPaso(QCoreApplication::applicationPid()))
            svc::Errores::anotar(u"Actualizador"_s, u"No se pudo pedir que se aplique la actualización."_s);
    });
}

bool ActualizadorDeLinux::lanzarElPaso(qint64 pid) const {
    if (!_instalacion || !_anuncio || !_descargada)
        return false;
    // The step is this same installed version, already trusted; the new version is never run here.
    return QProcess::startDetached(
        _instalacion->programaDe(_instalacion->version),
        {argumentoDelPasoDeActualizacion, _anuncio->version, QString::number(pid)});
}

bool prepararElActualizador(const QStringList &argumentos, Actualizador &actualizador, const QString &canal) {
    try {
        actualizador.iniciar(canal);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
        return true;
    }
    for (const auto &a : argumentos)
        if (Actualizador::argumentosDeGancho().contains(a))
            return false;
    return true;
}

QCoro::Task<> buscarActualizacion(Actualizador &actualizador) {
    try {
        if (!co_await actualizador.hayActualizacion())
            co_return;
        // The progress is consumed, never shown.
        std::function<void(int)> sinMostrar = [](int) {};
        co_await actualizador.descargar(std::move(sinMostrar));
        actualizador.aplicarAlSalir();
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
}

} // namespace tavia::plataforma
