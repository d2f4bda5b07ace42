#include "runtime/errores.h"

#include "common/excepciones.h"
#include "common/para_pruebas.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QQueue>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

#include <cxxabi.h>
#include <qcoro/qcorotimer.h>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace svc {

namespace {

// Up to `rafaga` lines go out at once; beyond that they wait in order and leave one per `paso`.
constexpr int rafaga = 20;
constexpr int pasoMs = 50;

struct Registro {
    std::function<void(const QString &)> destino;
    QQueue<QString> pendientes;
    int disponibles = rafaga;
    QElapsedTimer reloj;
    QTimer *temporizador = nullptr;
};

Registro &registro() {
    static Registro r;
    return r;
}

// The one way out of the log. Qt's messages arrive from any thread.
void salida(const QString &linea) {
    static QMutex cerrojo;
    const QString limpia = sinDatosDeLasDirecciones(linea);
    const QMutexLocker bajoCerrojo(&cerrojo);
    auto &r = registro();
    if (r.destino) {
        r.destino(limpia);
        return;
    }
    const QByteArray bytes = limpia.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void mensajeDeQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje) {
    try {
        salida(qFormatLogMessage(tipo, contexto, mensaje));
    } catch (...) {
    }
}

void recargar() {
    auto &r = registro();
    if (!r.reloj.isValid()) {
        r.reloj.start();
        return;
    }
    const qint64 pasos = r.reloj.elapsed() / pasoMs;
    if (pasos > 0) {
        r.disponibles = static_cast<int>(std::min<qint64>(rafaga, r.disponibles + pasos));
        r.reloj.restart();
    }
}

void vaciar() {
    auto &r = registro();
    recargar();
    while (!r.pendientes.isEmpty() && r.disponibles > 0) {
        --r.disponibles;
        salida(r.pendientes.dequeue());
    }
    if (r.pendientes.isEmpty() && r.temporizador)
        r.temporizador->stop();
}

void poner(const QString &linea) {
    auto &r = registro();
    if (r.destino) {
        salida(linea);
        return;
    }
    recargar();
    if (r.pendientes.isEmpty() && r.disponibles > 0) {
        --r.disponibles;
        salida(linea);
        return;
    }
    r.pendientes.enqueue(linea);
    if (!QCoreApplication::instance()) {
        // Without an event loop nothing would release the queue: write it now.
        while (!r.pendientes.isEmpty())
            salida(r.pendientes.dequeue());
        return;
    }
    if (!r.temporizador) {
        r.temporizador = new QTimer(QCoreApplication::instance());
        r.temporizador->setInterval(pasoMs);
        QObject::connect(r.temporizador, &QTimer::timeout, [] { vaciar(); });
    }
    if (!r.temporizador->isActive())
        r.temporizador->start();
}

QString sinSaltos(QString t) {
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

} // namespace

QString sinDatosDeLasDirecciones(QString linea) {
    // Both forms hold one of these: a line without either goes out as it is, with no expression
    // compiled for it (the first lines come at start-up, before the window shows).
    if (!linea.contains(u"://"_s) && !linea.contains(u'?'))
        return linea;
    // An address with a scheme: keep the scheme, host and path, drop user info, query and fragment.
    static const QRegularExpression conEsquema(
        uR"(\b([A-Za-z][A-Za-z0-9+.\-]*://)(?:[^/\s'"<>@]*@)?([^\s'"<>?#]*)(?:\?[^\s'"<>#]*)?(?:#[^\s'"<>]*)?)"_s);
    // A bare path with a query string.
    static const QRegularExpression ruta(uR"((^|[\s'"(<])(/[^\s'"<>?#]*)\?[^\s'"<>#]*)"_s);
    linea.replace(conEsquema, u"\\1\\2"_s);
    linea.replace(ruta, u"\\1\\2"_s);
    return linea;
}

QtMessageHandler Errores::recibirLosMensajesDeQt() {
    return qInstallMessageHandler(mensajeDeQt);
}

QString Errores::tipoDe(const std::exception &error) {
    if (const auto *e = dynamic_cast<const Error *>(&error))
        return e->tipo();
    int estado = 0;
    const char *crudo = typeid(error).name();
    char *legible = abi::__cxa_demangle(crudo, nullptr, nullptr, &estado);
    QString nombre = QString::fromLatin1(estado == 0 && legible ? legible : crudo);
    std::free(legible);
    return nombre;
}

void Errores::anotar(const QString &tipo, const QString &texto) {
    try {
        poner(QStringLiteral("[app] ") + tipo + QStringLiteral(": ") + sinSaltos(texto));
    } catch (...) {
    }
}

void Errores::anotar(const std::exception &error) {
    try {
        if (const auto *e = dynamic_cast<const Error *>(&error))
            anotar(e->tipo(), e->texto());
        else
            anotar(tipoDe(error), QString::fromLocal8Bit(error.what()));
    } catch (...) {
    }
}

void Errores::anotar(const std::exception_ptr &error) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        anotar(e);
    } catch (...) {
        anotar(QStringLiteral("desconocido"), QStringLiteral("error sin descripción"));
    }
}

QCoro::Task<> Errores::avisar(std::exception_ptr error) {
    anotar(error);
    QTimer paso;
    paso.setSingleShot(true);
    paso.start(0);
    co_await paso;
}

void paraPruebas::capturarErrores(std::function<void(const QString &)> destino) {
    auto &r = registro();
    r.destino = std::move(destino);
}

void paraPruebas::reiniciarErrores() {
    auto &r = registro();
    r.pendientes.clear();
    r.disponibles = rafaga;
    r.reloj.invalidate();
    if (r.temporizador)
        r.temporizador->stop();
}

} // namespace svc
