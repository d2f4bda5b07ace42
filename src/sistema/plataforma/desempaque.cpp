#include "plataforma/desempaque.h"

#include "common/excepciones.h"
#include "plataforma/instalacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

[[noreturn]] void rechazar(const QString &entrada) {
    throw svc::StateError(u"El paquete de la actualización trae una entrada no permitida: %1"_s.arg(entrada));
}

// The segments of a relative name inside the package, or none when it is absolute or climbs out.
// `desde` is where a link's target is read from.
std::optional<QStringList> segmentosDentro(const QString &nombre, QStringList desde = {}) {
    if (nombre.isEmpty() || nombre.startsWith(u'/'))
        return std::nullopt;
    for (const QString &s : nombre.split(u'/', Qt::SkipEmptyParts)) {
        if (s == u".")
            continue;
        if (s == u"..") {
            if (desde.isEmpty())
                return std::nullopt;
            desde.removeLast();
        } else {
            desde.append(s);
        }
    }
    return desde;
}

void revisarNombre(const QString &nombre) {
    // tar escapes what is not printable with a backslash; no name of ours has one.
    if (nombre.contains(u'\\') || !segmentosDentro(nombre) || nombre.split(u'/').contains(u".."_s))
        rechazar(nombre);
}

// The system's tar, with its arguments as a list, in the C locale so that its listing reads the same
// everywhere. The program's end stops it: after the event loop has ended nothing would wait for it.
QCoro::Task<QByteArray> tar(QStringList argumentos) {
    const QString programa = QStandardPaths::findExecutable(u"tar"_s);
    if (programa.isEmpty())
        throw svc::StateError(u"No se encontró tar para desempaquetar la actualización."_s);
    // Shared with that stop, which holds it while this frame ends inside its wait.
    const auto proceso = std::make_shared<QProcess>();
    auto entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(u"LC_ALL"_s, u"C"_s);
    proceso->setProcessEnvironment(entorno);
    proceso->setProcessChannelMode(QProcess::SeparateChannels);
    proceso->setProgram(programa);
    proceso->setArguments(argumentos);
    bool alCerrar = false;
    QMetaObject::Connection alSalir;
    if (const auto *app = QCoreApplication::instance())
        alSalir = QObject::connect(app, &QCoreApplication::aboutToQuit, proceso.get(),
                                   [&alCerrar, debil = std::weak_ptr<QProcess>(proceso)] {
                                       alCerrar = true;
                                       if (const auto p = debil.lock()) {
                                           p->kill();
                                           p->waitForFinished(5000);
                                       }
                                   });
    if (!co_await qCoro(*proceso).start(QIODevice::ReadOnly)) {
        QObject::disconnect(alSalir);
        throw svc::StateError(u"No se pudo ejecutar tar para desempaquetar la actualización."_s);
    }
    co_await qCoro(*proceso).waitForFinished(120'000);
    QObject::disconnect(alSalir);
    if (alCerrar)
        throw svc::StateError(u"El programa terminó mientras se desempaquetaba la actualización: se hará "
                              "de nuevo en el próximo arranque."_s);
    if (proceso->state() != QProcess::NotRunning) {
        proceso->kill();
        proceso->waitForFinished(1000);
        throw svc::StateError(u"tar no terminó de desempaquetar la actualización."_s);
    }
    if (proceso->exitStatus() != QProcess::NormalExit || proceso->exitCode() != 0)
        throw svc::StateError(u"tar no pudo leer el paquete de la actualización."_s);
    co_return proceso->readAllStandardOutput();
}

// After unpacking: every link still points inside, and only files, folders and links are there.
void revisarArbol(const QString &destino) {
    const auto raiz = std::filesystem::path(destino.toStdString()).lexically_normal();
    QDirIterator it(destino, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const auto camino = std::filesystem::path(ruta.toStdString());
        std::error_code e;
        const auto estado = std::filesystem::symlink_status(camino, e);
        if (e)
            rechazar(ruta);
        if (std::filesystem::is_symlink(estado)) {
            const auto destinoDelEnlace = std::filesystem::read_symlink(camino, e);
            if (e || destinoDelEnlace.is_absolute())
                rechazar(ruta);
            const auto final = (camino.parent_path() / destinoDelEnlace).lexically_normal();
            const auto relativo = final.lexically_relative(raiz);
            if (relativo.empty() || *relativo.begin() == "..")
                rechazar(ruta);
        } else if (!std::filesystem::is_regular_file(estado) && !std::filesystem::is_directory(estado)) {
            rechazar(ruta);
        }
    }
}

} // namespace

void revisarListado(const QString &listado) {
    // "<type><mode> <uid>/<gid> <size> <date> <time> <name>[ -> <target>| link to <target>]"
    static const QRegularExpression linea(u"^(.)\\S*\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+ (.*)$"_s);
    for (const QString &l : listado.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = linea.match(l);
        if (!m.hasMatch())
            rechazar(l);
        const QChar tipo = m.captured(1).at(0);
        const QString resto = m.captured(2);
        if (tipo == u'-' || tipo == u'd') {
            revisarNombre(resto);
        } else if (tipo == u'l' || tipo == u'h') {
            const QString separador = tipo == u'l' ? u" -> "_s : u" link to "_s;
            // A name that holds the separator itself cannot be told from its target.
            if (resto.count(separador) != 1)
                rechazar(resto);
            const QString nombre = resto.section(separador, 0, 0);
            const QString objetivo = resto.section(separador, 1);
            revisarNombre(nombre);
            if (tipo == u'h') {
                revisarNombre(objetivo); // a hard link names another entry of the package
            } else {
                QStringList carpeta = *segmentosDentro(nombre);
                if (carpeta.isEmpty())
                    rechazar(resto);
                carpeta.removeLast();
                if (objetivo.contains(u'\\') || !segmentosDentro(objetivo, carpeta))
                    rechazar(resto);
            }
        } else {
            rechazar(resto);
        }
    }
}

QCoro::Task<> desempaquetar(QString paquete, QString destino) {
    const QString archivo = u"--file="_s + QFileInfo(paquete).absoluteFilePath();
    // Built before each co_await: GCC cannot keep a braced list alive across one.
    const QStringList listar{u"--list"_s, u"--verbose"_s, u"--numeric-owner"_s, u"--quoting-style=escape"_s,
                             u"--gzip"_s, archivo};
    const QByteArray listado = co_await tar(listar);
    revisarListado(QString::fromUtf8(listado));

    if (QFileInfo::exists(destino) || !QDir().mkpath(destino))
        throw svc::StateError(u"No se pudo preparar la carpeta de la actualización."_s);
    const QStringList extraer{
        u"--extract"_s,          u"--gzip"_s, u"--no-same-owner"_s,
        u"--no-overwrite-dir"_s, archivo,     u"--directory="_s + QFileInfo(destino).absoluteFilePath()};
    std::exception_ptr error;
    try {
        co_await tar(extraer);
        revisarArbol(destino);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        quitarDentroDe(QFileInfo(destino).absolutePath(), destino);
        std::rethrow_exception(error);
    }
}

} // namespace tavia::plataforma
