#include "actualizaciones.h"
#include "entorno.h"

#include "common/para_pruebas.h"
#include "plataforma/actualizador.h"
#include "plataforma/desempaque.h"
#include "plataforma/instalacion.h"
#include "plataforma/instancia_unica.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tavia::plataforma::ActualizadorDeLinux;
using tavia::plataforma::InstalacionPorUsuario;
using V = prueba::VarianteDeActualizacion;

namespace {

const QString clave = QStringLiteral(CLAVE_PRIVADA_DE_PRUEBA);

// How long a started program gives a trial to show its window. Where a trial is to succeed, as long
// as the test itself waits for anything, so that a busy machine never fails it; where the version
// hangs, short, since there no verdict depends on it.
constexpr int limiteGeneroso = 120'000;
constexpr int limiteCorto = 1'000;

// Everything this test makes on disk lies in one folder beside it in the build, removed at the end
// and, first of all, when a run that was stopped short left it behind. A folder of its own is made
// there from `nombre`.
QString trabajo() {
    return QDir::current().filePath(u"prueba_actualizador-trabajo"_s);
}
QString plantilla(const QString &nombre) {
    QDir().mkpath(trabajo());
    return trabajo() + u'/' + nombre + u"-XXXXXX"_s;
}

// The built program (or another) at `destino`: hard-linked, so that no copy of it is made where one
// file will do.
void ponerElPrograma(const QString &destino, const char *programa = PROGRAMA_TAVIA) {
    QDir().mkpath(QFileInfo(destino).absolutePath());
    if (::link(programa, QFile::encodeName(destino).constData()) != 0 &&
        !QFile::copy(QString::fromLocal8Bit(programa), destino))
        qFatal("No se pudo poner el programa en %s", qPrintable(destino));
}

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
    QTemporaryDir salida(plantilla(u"paquete"_s));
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

// A per-user install of the built program as version 0.1.0.
struct InstalacionDePrueba {
    QTemporaryDir carpeta{plantilla(u"instalacion"_s)};
    // The home and the runtime folder of the program run from it, in the system's temporary folder
    // rather than beside the build, whose path may be long: the single-instance socket's path may
    // not pass 107 bytes, and fontconfig leaks at exit, as the sanitizers report, under a long home.
    QTemporaryDir usuario;
    InstalacionPorUsuario instalacion;

    InstalacionDePrueba() {
        // As the kernel names its programs' files, also once they are gone.
        instalacion = {QFileInfo(carpeta.path()).canonicalFilePath(), u"0.1.0"_s};
        ponerElPrograma(instalacion.programaDe(u"0.1.0"_s));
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
    QTemporaryDir arbol(plantilla(u"arbol"_s));
    escribir(arbol.filePath(u"share/tavia/version"_s), "0.2.0\n");
    escribir(arbol.filePath(u"bin/tavia"_s), "#!/bin/sh\ntouch \"$(dirname \"$0\")/../../../ejecutado\"\n",
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (arreglar)
        arreglar(arbol.path());
    return empaquetar(arbol.path(), extra);
}

// Installs a version straight into versiones/<v>/, as a finished download leaves it: the built
// program hard-linked, or a shell script in its place.
void ponerVersion(const InstalacionPorUsuario &i, const QString &v, const QByteArray &guion = {}) {
    if (guion.isEmpty())
        ponerElPrograma(i.programaDe(v));
    else
        escribir(i.programaDe(v), guion,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    escribir(i.carpetaDe(v) + u"/share/tavia/version"_s, v.toUtf8() + '\n');
}

// A version whose program starts and then neither shows a window nor ends, not even on SIGTERM.
// `envuelta`: its program is a script, which ignores SIGTERM too, that starts the hung one as its
// child, as a version that starts a helper does, and ends only once a file "soltar" is beside the
// install's folders, leaving that child behind.
void ponerVersionColgada(const InstalacionPorUsuario &i, const QString &v, bool envuelta = false) {
    if (envuelta) {
        ponerVersion(
            i, v,
            "#!/bin/sh\ntrap '' TERM\nraiz=\"$(dirname \"$0\")/../../..\"\necho >>\"$raiz/arranques\"\n"
            "\"$(dirname \"$0\")/colgada\" &\n"
            "while [ ! -e \"$raiz/soltar\" ]; do sleep 0.05; done\n");
        ponerElPrograma(i.carpetaDe(v) + u"/bin/colgada"_s, VERSION_COLGADA);
        return;
    }
    ponerElPrograma(i.programaDe(v), VERSION_COLGADA);
    escribir(i.carpetaDe(v) + u"/share/tavia/version"_s, v.toUtf8() + '\n');
}

// The package of a version that hangs as above.
QByteArray paqueteColgado(const QString &v) {
    QTemporaryDir arbol(plantilla(u"arbol"_s));
    ponerElPrograma(arbol.filePath(u"bin/tavia"_s), VERSION_COLGADA);
    escribir(arbol.filePath(u"share/tavia/version"_s), v.toUtf8() + '\n');
    return empaquetar(arbol.path());
}

// The installed program, started as the desktop starts it (through "actual"), in a home and a
// runtime folder of its own: its settings and its single-instance socket stay apart from the
// user's and from other tests'.
class Programa {
public:
    Programa(const InstalacionDePrueba &i, const QString &canal = {}, int limiteDelEnsayo = limiteGeneroso) {
        auto entorno = QProcessEnvironment::systemEnvironment();
        for (const auto &v :
             {u"TAVIA_DIRECTORIO"_s, u"TAVIA_CODIGO_DE_VALIDACION"_s, u"TAVIA_CLIENT_SECRET"_s,
              u"TAVIA_SITIO"_s, u"TAVIA_ENSAYO"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s})
            entorno.remove(v);
        entorno.insert(u"HOME"_s, casa(i));
        QDir().mkpath(runtime(i));
        QFile::setPermissions(runtime(i),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        entorno.insert(u"XDG_RUNTIME_DIR"_s, runtime(i));
        entorno.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        entorno.insert(u"TAVIA_ALMACEN"_s, u"memoria"_s);
        entorno.insert(u"TAVIA_ACTUALIZACIONES"_s, canal);
        entorno.insert(u"TAVIA_LIMITE_DEL_ENSAYO"_s, QString::number(limiteDelEnsayo));
        _proceso.setProcessEnvironment(entorno);
        _proceso.start(i.instalacion.actual() + u"/bin/tavia"_s, QStringList{});
        if (!_proceso.waitForStarted())
            qFatal("No se pudo arrancar el programa instalado");
    }
    ~Programa() {
        if (_proceso.state() != QProcess::NotRunning) {
            _proceso.kill();
            _proceso.waitForFinished();
        }
    }
    qint64 pid() const { return _proceso.processId(); }
    bool termino() const { return _proceso.state() == QProcess::NotRunning; }
    // The exit code once it has ended by itself, -1 when it did not exit normally. What it logged
    // goes into the test's output when that is not 0.
    int codigo() {
        const bool termino = _proceso.waitForFinished(120'000);
        const int r = termino && _proceso.exitStatus() == QProcess::NormalExit ? _proceso.exitCode() : -1;
        if (r != 0) {
            leer();
            qWarning().noquote() << "El programa" << (termino ? "terminó mal" : "no terminó") << "(" << r
                                 << "):\n"
                                 << _errores;
        }
        return r;
    }
    int terminarCon(int senal) {
        ::kill(static_cast<pid_t>(pid()), senal);
        return codigo();
    }
    // What it logged that names `texto`.
    QStringList lineasCon(const QString &texto) {
        leer();
        QStringList r;
        for (const QString &l : _errores.split(u'\n'))
            if (l.contains(texto))
                r.append(l);
        return r;
    }

    static QString casa(const InstalacionDePrueba &i) { return i.usuario.filePath(u"casa"_s); }
    static QString runtime(const InstalacionDePrueba &i) { return i.usuario.filePath(u"runtime"_s); }
    // Whether a program of that home listens for later starts: it is up, with its signals handled.
    static bool escucha(const InstalacionDePrueba &i) {
        const QByteArray antes = qgetenv("HOME");
        qputenv("HOME", casa(i).toLocal8Bit());
        const QString nombre = tavia::plataforma::InstanciaUnica::nombrePorUsuario();
        qputenv("HOME", antes);
        return tavia::plataforma::InstanciaUnica(nombre, runtime(i)).entregarAOtra({});
    }

private:
    void leer() { _errores += QString::fromLocal8Bit(_proceso.readAllStandardError()); }
    QProcess _proceso;
    QString _errores;
};

QByteArray leerArchivo(const QString &ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes that run a program of the folder `carpeta` (a path without links), as their
// executable or as the script their interpreter reads, found through the kernel's records of each
// one, also once the files are gone. One that has ended and waits to be collected runs nothing.
// A copy its parent has just forked, and that has not yet become the command it starts (the
// script's `sleep` in its waiting loop), runs the same program for a moment: it is counted only when
// `conCopias`, as whatever must be ended is.
QList<pid_t> procesosEn(const QString &carpeta, bool conCopias = false) {
    struct Proceso {
        pid_t pid;
        pid_t padre;
        QString exe;
        QByteArray linea;
    };
    QList<Proceso> hallados;
    const QString dentro = carpeta + u'/';
    for (const QString &d : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = d.toInt(&ok);
        if (!ok)
            continue;
        const QString exe = QFile::symLinkTarget(u"/proc/"_s + d + u"/exe"_s);
        const QByteArray linea = leerArchivo(u"/proc/"_s + d + u"/cmdline"_s);
        const QString guion = QString::fromLocal8Bit(linea.split('\0').value(1));
        if (!exe.startsWith(dentro) && !guion.startsWith(dentro))
            continue;
        // The parent's number is the second field after the command's name, which may hold spaces.
        const QByteArray estado = leerArchivo(u"/proc/"_s + d + u"/stat"_s);
        const QList<QByteArray> campos = estado.mid(estado.lastIndexOf(')') + 2).split(' ');
        hallados.append({pid, static_cast<pid_t>(campos.value(1).toInt()), exe, linea});
    }
    QList<pid_t> r;
    for (const Proceso &p : hallados) {
        const bool copia = std::any_of(hallados.begin(), hallados.end(), [&](const Proceso &o) {
            return o.pid == p.padre && o.exe == p.exe && o.linea == p.linea;
        });
        if (conCopias || !copia)
            r.append(p.pid);
    }
    return r;
}

// Kills, as it goes, whatever still runs from `carpetas`: a check that fails leaves nothing running.
auto sinProcesosAlFinal(QStringList carpetas) {
    return qScopeGuard([carpetas = std::move(carpetas)] {
        for (const QString &carpeta : carpetas)
            for (const pid_t pid : procesosEn(carpeta, true))
                ::kill(pid, SIGKILL);
    });
}

// Whether the hung program of the version at `carpeta` runs: as its program, or `envuelta`, as the
// child of its script, which then waits for it.
bool correLaColgada(const QString &carpeta, bool envuelta) {
    const QString programa = carpeta + (envuelta ? u"/bin/colgada"_s : u"/bin/tavia"_s);
    const auto procesos = procesosEn(carpeta);
    return std::any_of(procesos.begin(), procesos.end(), [&](pid_t pid) {
        return QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/exe"_s) == programa;
    });
}

// How many times a version's script was started: each start adds a line to this file.
int vecesArrancada(const InstalacionDePrueba &i) {
    return static_cast<int>(leerArchivo(i.carpeta.filePath(u"arranques"_s)).count('\n'));
}

// Whether process `pid` waits for a lock (flock) held by another: a line "N: -> FLOCK ... <pid> ...".
bool esperaUnCerrojo(qint64 pid) {
    QFile locks(u"/proc/locks"_s);
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &l : locks.readAll().split('\n')) {
        const QList<QByteArray> campos = l.simplified().split(' ');
        if (campos.value(1) == "->" && campos.value(2) == "FLOCK" &&
            campos.value(5) == QByteArray::number(pid))
            return true;
    }
    return false;
}

// Whether nothing is at `ruta`, not even a link.
bool nadaEn(const QString &ruta) {
    const QFileInfo f(ruta);
    return !f.exists() && !f.isSymLink();
}

// Everything in `carpeta`, links included, without following them, as paths inside it.
QStringList arbolDe(const QString &carpeta) {
    QStringList r;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(QDir(carpeta).relativeFilePath(it.next()));
    r.sort();
    return r;
}

// A folder outside the install, with what the updater must never remove: the whole tree of version
// 0.2.0, whose program leaves a file beside this folder if it is ever run, and what a download of it
// leaves.
struct CarpetaDeFuera {
    QTemporaryDir carpeta{plantilla(u"fuera"_s)};

    CarpetaDeFuera() {
        escribir(ruta(u"bin/tavia"_s), guion(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        escribir(ruta(u"share/tavia/version"_s), "0.2.0\n");
        escribir(ruta(u"0.2.0/nota"_s), "x");
        escribir(ruta(u"tavia-0.2.0.tar.gz"_s), "x");
    }
    QString ruta(const QString &dentro = {}) const {
        return dentro.isEmpty() ? carpeta.path() : carpeta.filePath(dentro);
    }
    QString ejecutado() const { return carpeta.path() + u".ejecutado"_s; }
    QByteArray guion() const { return "#!/bin/sh\ntouch '" + QFile::encodeName(ejecutado()) + "'\nexit 3\n"; }
    QStringList arbol() const { return arbolDe(carpeta.path()); }
    // `enlace`, made a link to what lies at `dentro` here, in place of what was there.
    void enlazarDesde(const QString &enlace, const QString &dentro = {}) const {
        QDir(enlace).removeRecursively();
        QFile::remove(enlace);
        QDir().mkpath(QFileInfo(enlace).absolutePath());
        QVERIFY(QFile::link(ruta(dentro), enlace));
    }
};

// How a hung version's first trial fails.
enum class PrimerFallo { plazo, arranqueMatado, liderTerminado, numeroAjeno, grupoAjeno };

} // namespace

class PruebaActualizador : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void listado_data();
    void listado();
    void loQueSeQuitaNoSeSigue_data();
    void loQueSeQuitaNoSeSigue();
    void actualizaTrasLaSalida();
    void nadaDudosoSeInstala_data();
    void nadaDudosoSeInstala();
    void noSeBuscaSinMarcaNiClave_data();
    void noSeBuscaSinMarcaNiClave();
    void unaVersionRechazadaNoSeDescarga_data();
    void unaVersionRechazadaNoSeDescarga();
    void elEnsayoDeUnaVersionBuena();
    void unaVersionConUnEnlaceNoSeEnsaya_data();
    void unaVersionConUnEnlaceNoSeEnsaya();
    void unCambioGuardaLaVersionQueCorre_data();
    void unCambioGuardaLaVersionQueCorre();
    void loQueDejoUnaDescargaNoSeSigue_data();
    void loQueDejoUnaDescargaNoSeSigue();
    void unaVersionQueSaleEnseguidaSeRechaza_data();
    void unaVersionQueSaleEnseguidaSeRechaza();
    void unaVersionQueNuncaSeMarcaSeRechaza();
    void unaVersionColgadaSeRechazaAlSegundoEnsayo_data();
    void unaVersionColgadaSeRechazaAlSegundoEnsayo();
    void unArranqueNoEsperaSinFinElEnsayoDeOtro();
    void unaVersionQueEsperaSuEnsayoNoSeDescargaOtraVez_data();
    void unaVersionQueEsperaSuEnsayoNoSeDescargaOtraVez();
    void quienEsperoElEnsayoDeOtroNoEnsaya_data();
    void quienEsperoElEnsayoDeOtroNoEnsaya();
    void quienEsperoAUnArranqueMuertoCuentaSuEnsayo();
    void elPasoRespetaLaVersionQueEspera_data();
    void elPasoRespetaLaVersionQueEspera();
    void unaSenalAplicaLaActualizacion_data();
    void unaSenalAplicaLaActualizacion();
    void cerrarDuranteLaDescargaNoDejaNada();
};

void PruebaActualizador::initTestCase() {
    QDir(trabajo()).removeRecursively();
    if (clave.isEmpty())
        QSKIP("Esta compilación no tiene clave de prueba de las actualizaciones (TAVIA_CLAVE_DE_PRUEBA).");
}

void PruebaActualizador::cleanupTestCase() {
    QVERIFY(QDir(trabajo()).removeRecursively());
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

void PruebaActualizador::loQueSeQuitaNoSeSigue_data() {
    QTest::addColumn<QString>("enlace"); // made a link to the folder outside, inside the install
    QTest::addColumn<QString>("ruta");   // what is removed, inside the install
    QTest::addColumn<bool>("quitada");
    QTest::newRow("un enlace") << u"versiones/0.2.0"_s << u"versiones/0.2.0"_s << true;
    QTest::newRow("un enlace, nombrado con una barra al final")
        << u"versiones/0.2.0"_s << u"versiones/0.2.0/"_s << true;
    QTest::newRow("una carpeta que tiene un enlace")
        << u"versiones/0.1.0/share"_s << u"versiones/0.1.0"_s << true;
    QTest::newRow("un archivo") << QString() << u"versiones/0.1.0/bin/tavia"_s << true;
    QTest::newRow("nada") << QString() << u"versiones/0.3.0"_s << true;
    QTest::newRow("pasando por un enlace") << u"descargas"_s << u"descargas/0.2.0"_s << false;
    QTest::newRow("fuera de la instalación") << QString() << u"../instalacion/../fuera"_s << false;
    QTest::newRow("la instalación misma") << QString() << u"versiones/.."_s << false;
}

void PruebaActualizador::loQueSeQuitaNoSeSigue() {
    QFETCH(QString, enlace);
    QFETCH(QString, ruta);
    QFETCH(bool, quitada);
    QTemporaryDir base(plantilla(u"quitar"_s));
    const QString raiz = base.filePath(u"instalacion"_s);
    escribir(raiz + u"/versiones/0.1.0/bin/tavia"_s, "x");
    escribir(raiz + u"/versiones/0.1.0/share/tavia/version"_s, "0.1.0\n");
    escribir(base.filePath(u"fuera/0.2.0/nota"_s), "x");
    if (!enlace.isEmpty()) {
        QDir(raiz + u'/' + enlace).removeRecursively();
        QVERIFY(QFile::link(base.filePath(u"fuera"_s), raiz + u'/' + enlace));
    }
    QStringList quedan = arbolDe(base.path());

    QCOMPARE(tavia::plataforma::quitarDentroDe(raiz, raiz + u'/' + ruta), quitada);
    // What went is what was named, nothing else.
    const QString quitado = QDir(base.path()).relativeFilePath(QDir::cleanPath(raiz + u'/' + ruta));
    if (quitada)
        quedan.removeIf([&](const QString &r) { return r == quitado || r.startsWith(quitado + u'/'); });
    QCOMPARE(arbolDe(base.path()), quedan);
    QVERIFY(!quitada || nadaEn(raiz + u'/' + ruta));
}

void PruebaActualizador::actualizaTrasLaSalida() {
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    // The built program again, repackaged as 0.2.0.
    QTemporaryDir arbol(plantilla(u"arbol"_s));
    ponerElPrograma(arbol.filePath(u"bin/tavia"_s));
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
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    programa.kill();
    programa.waitForFinished();
    // It leaves the new version for its trial at the next start, which switches to it.
    QTRY_VERIFY_WITH_TIMEOUT(tavia::plataforma::leerPorEnsayar(i.instalacion).has_value(), 60'000);
    QCOMPARE(tavia::plataforma::leerPorEnsayar(i.instalacion)->version, u"0.2.0"_s);
    QVERIFY(!tavia::plataforma::leerPorEnsayar(i.instalacion)->empezada);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));

    // Once switched, the same feed has nothing newer for the new version.
    ActualizadorDeLinux nueva(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.2.0"_s)));
    nueva.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QVERIFY(!pruebas::esperar(nueva.hayActualizacion()));
}

void PruebaActualizador::nadaDudosoSeInstala_data() {
    QTest::addColumn<QString>("canal");
    QTest::addColumn<int>("variante");
    QTest::addColumn<QByteArray>("paquete");
    QTest::addColumn<QString>("motivo"); // what the one line logged says
    const QByteArray trampa = paqueteTrampa();
    QTest::newRow("firma mala") << u"firma-mala"_s << int(V::firmaMala) << trampa << u"firma"_s;
    QTest::newRow("hash malo") << u"hash-malo"_s << int(V::hashMalo) << trampa << u"SHA-256"_s;
    QTest::newRow("direccion ajena") << u"direccion-ajena"_s << int(V::direccionAjena) << trampa
                                     << u"no es https"_s;
    QTest::newRow("cortado") << u"cortado"_s << int(V::cortada) << trampa << u"se cortó"_s;
    QTest::newRow("redirigido a otro servidor")
        << u"redirigido"_s << int(V::redirigida) << trampa << u"redirige a otro servidor"_s;
    QTest::newRow("entrada con ..")
        << u"puntos"_s << int(V::buena)
        << paqueteTrampa([](const QString &d) { escribir(d + u"/fuera.txt"_s, "x"); },
                         {u"--absolute-names"_s, u"--transform=s,^\\./fuera\\.txt$,../fuera.txt,"_s})
        << u"entrada no permitida"_s;
    QTest::newRow("enlace fuera") << u"enlace"_s << int(V::buena) << paqueteTrampa([](const QString &d) {
        QFile::link(u"../../../ejecutado"_s, d + u"/share/enlace"_s);
    }) << u"entrada no permitida"_s;
}

void PruebaActualizador::nadaDudosoSeInstala() {
    QFETCH(QString, canal);
    QFETCH(int, variante);
    QFETCH(QByteArray, paquete);
    QFETCH(QString, motivo);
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
    QVERIFY2(lineas.first().contains(motivo), qPrintable(lineas.first()));
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    QCOMPARE(i.descargas(), QStringList());
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    QVERIFY(!a.lanzarElPaso(QCoreApplication::applicationPid()));
    QVERIFY(!QFileInfo::exists(i.carpeta.filePath(u"ejecutado"_s)));
    QVERIFY(!QFileInfo::exists(i.carpeta.filePath(u"descargas/fuera.txt"_s)));
}

void PruebaActualizador::noSeBuscaSinMarcaNiClave_data() {
    QTest::addColumn<bool>("marca");
    QTest::addColumn<bool>("conClave");
    QTest::newRow("sin marca (el .deb, una compilación)") << false << true;
    QTest::newRow("sin clave (compilada sin ella)") << true << false;
}

void PruebaActualizador::noSeBuscaSinMarcaNiClave() {
    QFETCH(bool, marca);
    QFETCH(bool, conClave);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    QVERIFY(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)));
    if (!marca) {
        QFile::remove(i.carpeta.filePath(InstalacionPorUsuario::marca));
        QVERIFY(!InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)));
    }
    prueba::publicarActualizacion(entorno.servicio(), u"buena"_s, u"0.2.0"_s, paqueteTrampa(), clave);

    ActualizadorDeLinux a(InstalacionPorUsuario::delPrograma(i.instalacion.programaDe(u"0.1.0"_s)),
                          conClave ? tavia::plataforma::claveDeActualizaciones() : QByteArray());
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.size(), 1);
    QVERIFY(entorno.servicio().registroDe(u"/actualizaciones/buena"_s).isEmpty());
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
}

void PruebaActualizador::unaVersionRechazadaNoSeDescarga_data() {
    QTest::addColumn<QString>("estado");
    QTest::addColumn<int>("lineasDelRegistro");
    QTest::newRow("rechazada") << u"rechazada"_s << 1;
    QTest::newRow("esperando su ensayo, con un ensayo fallido") << u"espera"_s << 1;
    // A trial switched to it after this program had started.
    QTest::newRow("en uso") << u"en uso"_s << 0;
}

void PruebaActualizador::unaVersionRechazadaNoSeDescarga() {
    QFETCH(QString, estado);
    QFETCH(int, lineasDelRegistro);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    if (estado == u"rechazada") {
        escribir(i.instalacion.rechazadas(), "0.2.0\n");
    } else {
        ponerVersion(i.instalacion, u"0.2.0"_s, "#!/bin/sh\nexit 0\n");
        if (estado == u"espera")
            escribir(i.instalacion.porEnsayar(), "0.2.0\nfallidos 1\n");
        else
            tavia::plataforma::cambiarDeVersion(i.instalacion, u"0.2.0"_s);
    }
    const QByteArray antes = leerArchivo(i.instalacion.programaDe(u"0.2.0"_s));
    prueba::publicarActualizacion(entorno.servicio(), u"rechazada"_s, u"0.2.0"_s, paqueteTrampa(), clave);
    ActualizadorDeLinux a(i.instalacion);
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/rechazada"_s);
    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    QVERIFY(!pruebas::esperar(a.hayActualizacion()));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(lineas.size(), lineasDelRegistro);
    if (lineasDelRegistro > 0)
        QVERIFY(lineas.first().contains(u"0.2.0"_s));
    QVERIFY(entorno.servicio().registroDe(u"/paquetes/rechazada.tar.gz"_s).isEmpty());
    QCOMPARE(leerArchivo(i.instalacion.programaDe(u"0.2.0"_s)), antes);
    if (estado == u"espera")
        QCOMPARE(leerArchivo(i.instalacion.porEnsayar()), QByteArray("0.2.0\nfallidos 1\n"));

    // A newer one is.
    prueba::publicarActualizacion(entorno.servicio(), u"nueva"_s, u"0.3.0"_s, paqueteTrampa(), clave);
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/nueva"_s);
    QVERIFY(pruebas::esperar(a.hayActualizacion()));
}

void PruebaActualizador::elEnsayoDeUnaVersionBuena() {
    InstalacionDePrueba i;
    QDir().mkpath(i.instalacion.carpetaDe(u"0.0.9"_s)); // older than the one in use: goes at the switch
    ponerVersion(i.instalacion, u"0.2.0"_s);

    // With a copy already open, the trial hands the start over to it: nothing is proven either way.
    Programa abierto(i);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});
    Programa entregado(i);
    QCOMPARE(entregado.codigo(), 0);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QVERIFY(!tavia::plataforma::leerPorEnsayar(i.instalacion)->empezada);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
    QCOMPARE(abierto.terminarCon(SIGTERM), 0);

    // Alone, it shows its window: it becomes the version in use and runs on after the start that
    // tried it has ended; the version it replaces is kept, older ones go.
    Programa ensayo(i);
    QCOMPARE(ensayo.codigo(), 0);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.2.0"_s));
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    QCOMPARE(i.versiones(), (QStringList{u"0.1.0"_s, u"0.2.0"_s}));
    QCOMPARE(ensayo.lineasCon(u"0.2.0"_s), QStringList());
    const auto nueva = procesosEn(i.instalacion.carpetaDe(u"0.2.0"_s));
    QCOMPARE(nueva.size(), 1);
    ::kill(nueva.first(), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(procesosEn(i.instalacion.carpetaDe(u"0.2.0"_s)).isEmpty(), 120'000);
}

void PruebaActualizador::unaVersionConUnEnlaceNoSeEnsaya_data() {
    QTest::addColumn<QString>("enlace"); // inside the version's folder: a link to the same outside
    QTest::newRow("su carpeta") << QString();
    QTest::newRow("bin") << u"bin"_s;
    QTest::newRow("share") << u"share"_s;
    QTest::newRow("share/tavia") << u"share/tavia"_s;
}

void PruebaActualizador::unaVersionConUnEnlaceNoSeEnsaya() {
    QFETCH(QString, enlace);
    InstalacionDePrueba i;
    const CarpetaDeFuera fuera;
    const QString carpeta = i.instalacion.carpetaDe(u"0.2.0"_s);
    // Where only a part of it is a link, the rest is the same version, in the install.
    if (!enlace.isEmpty())
        ponerVersion(i.instalacion, u"0.2.0"_s, fuera.guion());
    fuera.enlazarDesde(enlace.isEmpty() ? carpeta : carpeta + u'/' + enlace, enlace);
    const QStringList loDeFuera = fuera.arbol();
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});

    // The start never runs it, removes what is in the install of it, and goes on as the version in use.
    Programa p(i);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    QVERIFY(!QFileInfo::exists(fuera.ejecutado()));
    QCOMPARE(fuera.arbol(), loDeFuera);
    QVERIFY(nadaEn(carpeta));
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(p.terminarCon(SIGTERM), 0);
    const QStringList lineas = p.lineasCon(u"0.2.0"_s);
    QCOMPARE(lineas.size(), 1);
    QVERIFY2(lineas.first().contains(u"no está completa"_s), qPrintable(lineas.first()));
}

void PruebaActualizador::unCambioGuardaLaVersionQueCorre_data() {
    QTest::addColumn<QString>("actual");     // the link's text, "<raíz>" standing for the install's folder
    QTest::addColumn<bool>("archivo");       // a file in its place
    QTest::addColumn<QString>("enUso");      // the version it names
    QTest::addColumn<bool>("viejaEnlazada"); // 0.0.9 a link to a folder outside
    QTest::addColumn<QStringList>("quedan");
    const QStringList laQueCorre{u"0.1.0"_s, u"0.2.0"_s};
    const QStringList conLaVieja{u"0.0.9"_s, u"0.1.0"_s, u"0.2.0"_s};
    QTest::newRow("nombra la que corre")
        << u"versiones/0.1.0"_s << false << u"0.1.0"_s << false << laQueCorre;
    QTest::newRow("nombra la que corre, y una más vieja es un enlace")
        << u"versiones/0.1.0"_s << false << u"0.1.0"_s << true << laQueCorre;
    QTest::newRow("nombra una más vieja")
        << u"versiones/0.0.9"_s << false << u"0.0.9"_s << false << conLaVieja;
    QTest::newRow("nombra una más vieja, por su ruta entera")
        << u"<raíz>/versiones/0.0.9/"_s << false << u"0.0.9"_s << false << conLaVieja;
    QTest::newRow("nombra una más vieja que es un enlace")
        << u"versiones/0.0.9"_s << false << QString() << true << laQueCorre;
    QTest::newRow("sale de la instalación") << u"../../x"_s << false << QString() << false << laQueCorre;
    QTest::newRow("sale de versiones/ a algo con nombre de versión")
        << u"../0.0.9"_s << false << QString() << false << laQueCorre;
    QTest::newRow("falta") << QString() << false << QString() << false << laQueCorre;
    QTest::newRow("no es un enlace") << QString() << true << QString() << false << laQueCorre;
}

void PruebaActualizador::unCambioGuardaLaVersionQueCorre() {
    QFETCH(QString, actual);
    QFETCH(bool, archivo);
    QFETCH(QString, enUso);
    QFETCH(bool, viejaEnlazada);
    QFETCH(QStringList, quedan);
    InstalacionDePrueba i;
    const CarpetaDeFuera fuera;
    ponerVersion(i.instalacion, u"0.2.0"_s, "#!/bin/sh\nexit 0\n");
    if (viejaEnlazada)
        fuera.enlazarDesde(i.instalacion.carpetaDe(u"0.0.9"_s));
    else
        ponerVersion(i.instalacion, u"0.0.9"_s, "#!/bin/sh\nexit 0\n");
    QFile::remove(i.instalacion.actual());
    if (archivo)
        escribir(i.instalacion.actual(), "versiones/0.0.9\n");
    else if (!actual.isEmpty())
        QVERIFY(
            QFile::link(QString(actual).replace(u"<raíz>"_s, i.instalacion.raiz), i.instalacion.actual()));
    const QStringList loDeFuera = fuera.arbol();
    QCOMPARE(tavia::plataforma::versionEnUso(i.instalacion), enUso);

    tavia::plataforma::cambiarDeVersion(i.instalacion, u"0.2.0"_s);
    QCOMPARE(tavia::plataforma::versionEnUso(i.instalacion), u"0.2.0"_s);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.2.0"_s));
    QCOMPARE(i.versiones(), quedan);
    QCOMPARE(fuera.arbol(), loDeFuera);
    QVERIFY(quedan.contains(u"0.0.9"_s) || nadaEn(i.instalacion.carpetaDe(u"0.0.9"_s)));
}

void PruebaActualizador::loQueDejoUnaDescargaNoSeSigue_data() {
    QTest::addColumn<QString>("enlace"); // in the install, a link to what lies at `adonde` outside
    QTest::addColumn<QString>("adonde");
    QTest::addColumn<bool>("descargada");
    QTest::newRow("lo desempaquetado") << u"descargas/0.2.0"_s << QString() << true;
    QTest::newRow("el paquete") << u"descargas/tavia-0.2.0.tar.gz"_s << u"tavia-0.2.0.tar.gz"_s << true;
    QTest::newRow("la carpeta de la versión") << u"versiones/0.2.0"_s << QString() << true;
    // Whatever went there would be outside: nothing is downloaded.
    QTest::newRow("la carpeta de las descargas") << u"descargas"_s << QString() << false;
}

void PruebaActualizador::loQueDejoUnaDescargaNoSeSigue() {
    QFETCH(QString, enlace);
    QFETCH(QString, adonde);
    QFETCH(bool, descargada);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    const CarpetaDeFuera fuera;
    fuera.enlazarDesde(i.carpeta.filePath(enlace), adonde);
    const QStringList loDeFuera = fuera.arbol();
    prueba::publicarActualizacion(entorno.servicio(), u"buena"_s, u"0.2.0"_s, paqueteTrampa(), clave);
    ActualizadorDeLinux a(i.instalacion);
    a.iniciar(entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);

    QStringList lineas;
    svc::paraPruebas::capturarErrores([&](const QString &l) { lineas.append(l); });
    pruebas::esperar(tavia::plataforma::buscarActualizacion(a));
    svc::paraPruebas::capturarErrores({});

    QCOMPARE(fuera.arbol(), loDeFuera);
    if (descargada) {
        QCOMPARE(lineas, QStringList());
        QVERIFY(tavia::plataforma::esVersionCompleta(i.instalacion, u"0.2.0"_s));
        QCOMPARE(i.descargas(), QStringList());
    } else {
        QCOMPARE(lineas.size(), 1);
        QVERIFY2(lineas.first().contains(u"descargas"_s), qPrintable(lineas.first()));
        QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    }
}

void PruebaActualizador::unaVersionQueSaleEnseguidaSeRechaza_data() {
    QTest::addColumn<bool>("dejaUnHijo");
    QTest::newRow("sola") << false;
    // Its folder goes only once that child, which ignores SIGTERM, has been ended too.
    QTest::newRow("deja un hijo que sigue") << true;
}

void PruebaActualizador::unaVersionQueSaleEnseguidaSeRechaza() {
    QFETCH(bool, dejaUnHijo);
    InstalacionDePrueba i;
    const QString carpeta = i.instalacion.carpetaDe(u"0.2.0"_s);
    const auto limpiar = sinProcesosAlFinal({carpeta});
    ponerVersion(i.instalacion, u"0.2.0"_s,
                 dejaUnHijo ? "#!/bin/sh\n\"$(dirname \"$0\")/colgada\" &\nexit 3\n" : "#!/bin/sh\nexit 3\n");
    if (dejaUnHijo)
        ponerElPrograma(carpeta + u"/bin/colgada"_s, VERSION_COLGADA);
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});

    // The start that tried it goes on as the version in use, and opens as if nothing had happened.
    Programa p(i);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList{u"0.2.0"_s});
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    QCOMPARE(procesosEn(carpeta), QList<pid_t>());
    QCOMPARE(p.terminarCon(SIGTERM), 0);
    const QStringList lineas = p.lineasCon(u"0.2.0"_s);
    QCOMPARE(lineas.size(), 1);
    QVERIFY2(lineas.first().contains(u"código 3"_s), qPrintable(lineas.first()));
}

void PruebaActualizador::unaVersionQueNuncaSeMarcaSeRechaza() {
    InstalacionDePrueba i;
    // It starts, and ends only when told, without ever showing a window.
    const QString soltar = i.carpeta.filePath(u"soltar"_s);
    QCOMPARE(::mkfifo(soltar.toLocal8Bit().constData(), 0600), 0);
    ponerVersion(i.instalacion, u"0.2.0"_s,
                 "#!/bin/sh\nraiz=\"$(dirname \"$0\")/../../..\"\ntouch \"$raiz/empezado\"\n"
                 "cat \"$raiz/soltar\" >/dev/null\n");
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});

    Programa primero(i);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(i.carpeta.filePath(u"empezado"_s)), 120'000);
    // A second start while the trial runs waits for its outcome: it neither judges nor repeats it.
    Programa segundo(i);
    QTRY_VERIFY_WITH_TIMEOUT(esperaUnCerrojo(segundo.pid()), 120'000);
    QVERIFY(tavia::plataforma::leerPorEnsayar(i.instalacion)->empezada);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());

    {
        QFile fifo(soltar);
        QVERIFY(fifo.open(QIODevice::WriteOnly)); // the trial ends without a word
    }
    // The first start goes on as the version in use; the second hands its start over to it.
    QCOMPARE(segundo.codigo(), 0);
    QVERIFY(!primero.termino());
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList{u"0.2.0"_s});
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(primero.terminarCon(SIGTERM), 0);
    QCOMPARE(primero.lineasCon(u"0.2.0"_s).size(), 1);
    QCOMPARE(segundo.lineasCon(u"0.2.0"_s), QStringList());

    // A trial begun and never concluded (its start was killed) counts as failed at the next start,
    // which tries the version again: this one ends without a word.
    ponerVersion(i.instalacion, u"0.3.0"_s, "#!/bin/sh\nexit 0\n");
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.3.0"_s, true});
    Programa tercero(i);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), (QStringList{u"0.2.0"_s, u"0.3.0"_s}));
    QCOMPARE(tercero.terminarCon(SIGTERM), 0);
    const QStringList lineas = tercero.lineasCon(u"0.3.0"_s);
    QCOMPARE(lineas.size(), 2);
    QVERIFY2(lineas.first().contains(u"otra vez en este arranque"_s), qPrintable(lineas.first()));
}

void PruebaActualizador::unaVersionColgadaSeRechazaAlSegundoEnsayo_data() {
    QTest::addColumn<int>("primerFallo");
    QTest::addColumn<bool>("envuelta");
    QTest::newRow("su arranque la deja tras el límite") << int(PrimerFallo::plazo) << false;
    QTest::newRow("su arranque la deja tras el límite, con un hijo") << int(PrimerFallo::plazo) << true;
    QTest::newRow("su arranque muere mientras la espera") << int(PrimerFallo::arranqueMatado) << false;
    QTest::newRow("su arranque muere mientras la espera, con un hijo")
        << int(PrimerFallo::arranqueMatado) << true;
    QTest::newRow("su arranque muere, y el ensayo termina dejando a su hijo")
        << int(PrimerFallo::liderTerminado) << true;
    QTest::newRow("el número que anotó es hoy de otro programa") << int(PrimerFallo::numeroAjeno) << false;
    QTest::newRow("el número que anotó encabeza hoy el grupo de otro programa")
        << int(PrimerFallo::grupoAjeno) << false;
}

void PruebaActualizador::unaVersionColgadaSeRechazaAlSegundoEnsayo() {
    QFETCH(int, primerFallo);
    QFETCH(bool, envuelta);
    InstalacionDePrueba i;
    ponerVersionColgada(i.instalacion, u"0.2.0"_s, envuelta);
    const QString carpeta = i.instalacion.carpetaDe(u"0.2.0"_s);
    const auto limpiar = sinProcesosAlFinal({carpeta});
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});
    // The script and the hung program it runs, or the hung program alone.
    const qsizetype procesosDelEnsayo = envuelta ? 2 : 1;
    QProcess ajeno;

    switch (PrimerFallo(primerFallo)) {
    case PrimerFallo::plazo: {
        // The start gives the trial up after the limit, ends its processes, and goes on at once as
        // the version in use. One slow start refuses nothing: the version is tried again next time.
        Programa primero(i, {}, limiteCorto);
        QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
        QCOMPARE(procesosEn(carpeta), QList<pid_t>());
        QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
        QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
        QCOMPARE(tavia::plataforma::leerPorEnsayar(i.instalacion)->version, u"0.2.0"_s);
        QVERIFY(!tavia::plataforma::leerPorEnsayar(i.instalacion)->empezada);
        QCOMPARE(i.versiones(), (QStringList{u"0.1.0"_s, u"0.2.0"_s}));
        QCOMPARE(primero.terminarCon(SIGTERM), 0);
        QCOMPARE(primero.lineasCon(u"0.2.0"_s).size(), 1);
        break;
    }
    case PrimerFallo::arranqueMatado:
    case PrimerFallo::liderTerminado: {
        // The trial's processes left by its start go to this test, which collects them as a session's
        // manager would.
        const bool recoger = PrimerFallo(primerFallo) == PrimerFallo::liderTerminado;
        if (recoger)
            QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const auto dejarDeRecoger = qScopeGuard([&] {
            if (recoger)
                ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        });
        {
            Programa primero(i);
            QTRY_VERIFY_WITH_TIMEOUT(correLaColgada(carpeta, envuelta) &&
                                         tavia::plataforma::leerPorEnsayar(i.instalacion)
                                                 .value_or(tavia::plataforma::VersionPorEnsayar{})
                                                 .proceso > 0,
                                     120'000);
        }
        // Its start, killed (SIGKILL) once it has written its trial down beside the install, leaves
        // that trial running with no one to end it.
        QCOMPARE(procesosEn(carpeta).size(), procesosDelEnsayo);
        if (recoger) {
            // Then the trial's first process ends, and is gone: only the child it left runs on, in
            // its group.
            const auto lider = static_cast<pid_t>(tavia::plataforma::leerPorEnsayar(i.instalacion)->proceso);
            escribir(i.carpeta.filePath(u"soltar"_s), {});
            bool recogido = false;
            QTRY_VERIFY_WITH_TIMEOUT(recogido = recogido || ::waitpid(lider, nullptr, WNOHANG) == lider,
                                     120'000);
            QVERIFY(correLaColgada(carpeta, true));
            QCOMPARE(procesosEn(carpeta).size(), 1);
        }
        break;
    }
    case PrimerFallo::numeroAjeno:
    case PrimerFallo::grupoAjeno: {
        // A start killed during a trial whose processes have ended since, and whose number the
        // system has given to a process of another program, maybe as the leader of a group of its
        // own: that one is left alone.
        const bool grupo = PrimerFallo(primerFallo) == PrimerFallo::grupoAjeno;
        ajeno.start(grupo ? u"setsid"_s : u"sleep"_s,
                    grupo ? QStringList{u"sleep"_s, u"600"_s} : QStringList{u"600"_s});
        QVERIFY(ajeno.waitForStarted());
        const QByteArray pid = QByteArray::number(ajeno.processId());
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::symLinkTarget(u"/proc/"_s + QString::fromLatin1(pid) + u"/exe"_s).endsWith(u"/sleep"_s),
            120'000);
        // Written as that start wrote it, group and start included; the start is not the sleep's.
        const QByteArray arranque = leerArchivo(u"/proc/sys/kernel/random/boot_id"_s).trimmed();
        escribir(i.instalacion.porEnsayar(), "0.2.0\nempezada " + pid +
                                                 (grupo ? ' ' + pid + ' ' + arranque + ":1" : QByteArray()) +
                                                 '\n');
        break;
    }
    }

    // The second failed trial refuses it; no process of it is left once its folder is gone.
    Programa segundo(i, {}, limiteCorto);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList{u"0.2.0"_s});
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    QCOMPARE(procesosEn(carpeta), QList<pid_t>());
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(segundo.terminarCon(SIGTERM), 0);
    // Each failed trial is logged: a trial found unfinished, which this start counts before it tries
    // the version again at once, and then the refusal.
    const QStringList lineas = segundo.lineasCon(u"0.2.0"_s);
    const bool sinTerminar = PrimerFallo(primerFallo) != PrimerFallo::plazo;
    QCOMPARE(lineas.size(), sinTerminar ? 2 : 1);
    QVERIFY2(!sinTerminar || (lineas.first().contains(u"sin terminar"_s) &&
                              lineas.first().contains(u"otra vez en este arranque"_s)),
             qPrintable(lineas.first()));
    QVERIFY2(lineas.last().contains(u"no se vuelve a descargar"_s), qPrintable(lineas.last()));
    if (PrimerFallo(primerFallo) == PrimerFallo::numeroAjeno ||
        PrimerFallo(primerFallo) == PrimerFallo::grupoAjeno) {
        QVERIFY(ajeno.state() == QProcess::Running && !ajeno.waitForFinished(0));
        ajeno.kill();
        ajeno.waitForFinished();
    }
}

void PruebaActualizador::unArranqueNoEsperaSinFinElEnsayoDeOtro() {
    InstalacionDePrueba i;
    ponerVersionColgada(i.instalacion, u"0.2.0"_s);
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});
    // Another start holds the trial's lock and never lets it go (stopped, or hung before the trial
    // had a limit).
    const int cerrojo = ::open(QFile::encodeName(i.instalacion.cerrojoDeEnsayo()).constData(),
                               O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(cerrojo >= 0);
    const auto soltar = qScopeGuard([cerrojo] { ::close(cerrojo); });
    QCOMPARE(::flock(cerrojo, LOCK_EX), 0);

    // This start gives up waiting and goes on as the version in use, leaving the trial to the other.
    Programa p(i, {}, limiteCorto);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    QCOMPARE(procesosEn(i.instalacion.carpetaDe(u"0.2.0"_s)), QList<pid_t>());
    QVERIFY(!tavia::plataforma::leerPorEnsayar(i.instalacion)->empezada);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
    QCOMPARE(p.terminarCon(SIGTERM), 0);
}

void PruebaActualizador::unaVersionQueEsperaSuEnsayoNoSeDescargaOtraVez_data() {
    QTest::addColumn<bool>("otraMasNueva");
    QTest::newRow("el canal la sigue anunciando") << false;
    QTest::newRow("el canal anuncia otra más nueva") << true;
}

void PruebaActualizador::unaVersionQueEsperaSuEnsayoNoSeDescargaOtraVez() {
    QFETCH(bool, otraMasNueva);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    const auto limpiar =
        sinProcesosAlFinal({i.instalacion.carpetaDe(u"0.2.0"_s), i.instalacion.carpetaDe(u"0.3.0"_s)});
    const QString canal = entorno.servicio().baseSitio() + u"/actualizaciones/colgada"_s;
    const auto paquetesPedidos = [&] {
        return entorno.servicio().registroDe(u"/paquetes/colgada.tar.gz"_s).size();
    };
    const auto porEnsayar = [&] {
        return tavia::plataforma::leerPorEnsayar(i.instalacion)
            .value_or(tavia::plataforma::VersionPorEnsayar{});
    };
    prueba::publicarActualizacion(entorno.servicio(), u"colgada"_s, u"0.2.0"_s, paqueteColgado(u"0.2.0"_s),
                                  clave);

    // The version in use downloads it, and its step at the exit leaves it for its trial.
    {
        Programa p(i, canal);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(i.instalacion.programaDe(u"0.2.0"_s)).isExecutable(), 120'000);
        QCOMPARE(p.terminarCon(SIGTERM), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(porEnsayar().version, u"0.2.0"_s, 120'000);

    // Its first trial hangs and is given up, and the version in use asks the channel again.
    if (otraMasNueva)
        prueba::publicarActualizacion(entorno.servicio(), u"colgada"_s, u"0.3.0"_s,
                                      paqueteColgado(u"0.3.0"_s), clave);
    {
        Programa p(i, canal, limiteCorto);
        if (otraMasNueva) {
            // The newer one is downloaded, and takes the waiting one's place with a count of its own.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(i.instalacion.programaDe(u"0.3.0"_s)).isExecutable(), 120'000);
            QCOMPARE(p.terminarCon(SIGTERM), 0);
            QTRY_COMPARE_WITH_TIMEOUT(porEnsayar().version, u"0.3.0"_s, 120'000);
            QCOMPARE(porEnsayar().fallidos, 0);
        } else {
            // The same one is not: it waits, with its failure counted.
            QTRY_VERIFY_WITH_TIMEOUT(
                !p.lineasCon(u"ya espera su ensayo"_s).isEmpty() || paquetesPedidos() > 1, 120'000);
            QCOMPARE(paquetesPedidos(), 1);
            QCOMPARE(p.terminarCon(SIGTERM), 0);
            QCOMPARE(porEnsayar().version, u"0.2.0"_s);
            QCOMPARE(porEnsayar().fallidos, 1);
        }
    }

    // The next trial fails too.
    Programa p(i, canal, limiteCorto);
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    if (otraMasNueva) {
        // The newer one's first failure refuses nothing, and it is not downloaded again either.
        QCOMPARE(porEnsayar().version, u"0.3.0"_s);
        QCOMPARE(porEnsayar().fallidos, 1);
        QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!p.lineasCon(u"ya espera su ensayo"_s).isEmpty() || paquetesPedidos() > 2,
                                 120'000);
        QCOMPARE(paquetesPedidos(), 2);
    } else {
        // Its second failed trial, at the second start after its download, refuses it for good.
        QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList{u"0.2.0"_s});
        QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
        QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
        QTRY_VERIFY_WITH_TIMEOUT(
            !p.lineasCon(u"no arrancó en esta instalación"_s).isEmpty() || paquetesPedidos() > 1, 120'000);
        QCOMPARE(paquetesPedidos(), 1);
    }
    QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
    QCOMPARE(p.terminarCon(SIGTERM), 0);
}

void PruebaActualizador::quienEsperoElEnsayoDeOtroNoEnsaya_data() {
    QTest::addColumn<bool>("otraCopiaAbierta");
    // The trial hands its start to the copy already open: nothing is proven, the version waits.
    QTest::newRow("el ensayo la deja esperando") << true;
    QTest::newRow("el ensayo cambia a ella") << false;
}

void PruebaActualizador::quienEsperoElEnsayoDeOtroNoEnsaya() {
    QFETCH(bool, otraCopiaAbierta);
    InstalacionDePrueba i;
    const QString carpeta = i.instalacion.carpetaDe(u"0.2.0"_s);
    const auto limpiar = sinProcesosAlFinal({carpeta});
    // A good version, whose start waits until the test lets it go on. Each start of it leaves a line,
    // "ensayo" where it is tried.
    ponerVersion(i.instalacion, u"0.2.0"_s,
                 "#!/bin/sh\nraiz=\"$(dirname \"$0\")/../../..\"\necho \"${TAVIA_ENSAYO:+ensayo}\" "
                 ">>\"$raiz/arranques\"\n"
                 "while [ ! -e \"$raiz/soltar\" ]; do sleep 0.05; done\n"
                 "exec \"$(dirname \"$0\")/tavia-de-verdad\" \"$@\"\n");
    ponerElPrograma(carpeta + u"/bin/tavia-de-verdad"_s);
    std::optional<Programa> abierto;
    if (otraCopiaAbierta) {
        abierto.emplace(i);
        QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i), 120'000);
    }
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});

    Programa primero(i);
    QTRY_COMPARE_WITH_TIMEOUT(vecesArrancada(i), 1, 120'000);
    // Started during that trial, the second start waits for it.
    Programa segundo(i);
    QTRY_VERIFY_WITH_TIMEOUT(esperaUnCerrojo(segundo.pid()), 120'000);
    escribir(i.carpeta.filePath(u"soltar"_s), {});
    QCOMPARE(primero.codigo(), 0);

    // Then it goes on with the version in use, never tried by it: the new one where the trial switched
    // to it. It hands its start over to the window that runs.
    QCOMPARE(segundo.codigo(), 0);
    QCOMPARE(leerArchivo(i.carpeta.filePath(u"arranques"_s)),
             otraCopiaAbierta ? QByteArray("ensayo\n") : QByteArray("ensayo\n\n"));
    QCOMPARE(segundo.lineasCon(u"0.2.0"_s), QStringList());
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
    if (otraCopiaAbierta) {
        QCOMPARE(leerEnlace(i.instalacion.actual()), i.instalacion.carpetaDe(u"0.1.0"_s));
        const auto espera = tavia::plataforma::leerPorEnsayar(i.instalacion);
        QVERIFY(espera && !espera->empezada);
        QCOMPARE(espera->fallidos, 0);
        QCOMPARE(abierto->terminarCon(SIGTERM), 0);
    } else {
        QCOMPARE(leerEnlace(i.instalacion.actual()), carpeta);
        QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
        const auto nueva = procesosEn(carpeta);
        QCOMPARE(nueva.size(), 1);
        ::kill(nueva.first(), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(procesosEn(carpeta).isEmpty(), 120'000);
    }
}

void PruebaActualizador::quienEsperoAUnArranqueMuertoCuentaSuEnsayo() {
    InstalacionDePrueba i;
    ponerVersionColgada(i.instalacion, u"0.2.0"_s, true);
    const QString carpeta = i.instalacion.carpetaDe(u"0.2.0"_s);
    const auto limpiar = sinProcesosAlFinal({carpeta});
    tavia::plataforma::anotarPorEnsayar(i.instalacion, {u"0.2.0"_s, false});
    auto primero = std::make_optional<Programa>(i);
    QTRY_VERIFY_WITH_TIMEOUT(correLaColgada(carpeta, true) &&
                                 tavia::plataforma::leerPorEnsayar(i.instalacion)
                                         .value_or(tavia::plataforma::VersionPorEnsayar{})
                                         .proceso > 0,
                             120'000);
    Programa segundo(i);
    QTRY_VERIFY_WITH_TIMEOUT(esperaUnCerrojo(segundo.pid()), 120'000);
    primero.reset(); // killed (SIGKILL) during its trial

    // The second start ends what is left of that trial and counts it as failed; the version waits
    // for the next start, and this one goes on with the version in use.
    QTRY_VERIFY_WITH_TIMEOUT(Programa::escucha(i) || vecesArrancada(i) > 1, 120'000);
    QCOMPARE(vecesArrancada(i), 1);
    QCOMPARE(procesosEn(carpeta), QList<pid_t>());
    const auto espera = tavia::plataforma::leerPorEnsayar(i.instalacion);
    QVERIFY(espera && !espera->empezada);
    QCOMPARE(espera->fallidos, 1);
    QCOMPARE(tavia::plataforma::versionesRechazadas(i.instalacion), QStringList());
    QCOMPARE(i.versiones(), (QStringList{u"0.1.0"_s, u"0.2.0"_s}));
    QCOMPARE(segundo.terminarCon(SIGTERM), 0);
    const QStringList lineas = segundo.lineasCon(u"0.2.0"_s);
    QCOMPARE(lineas.size(), 1);
    QVERIFY2(lineas.first().contains(u"sin terminar"_s) && lineas.first().contains(u"próximo arranque"_s),
             qPrintable(lineas.first()));
}

void PruebaActualizador::elPasoRespetaLaVersionQueEspera_data() {
    QTest::addColumn<QByteArray>("espera");
    QTest::addColumn<QString>("descargada");
    QTest::addColumn<QByteArray>("queda");
    QTest::newRow("la misma, con un ensayo fallido")
        << QByteArray("0.2.0\nfallidos 1\n") << u"0.2.0"_s << QByteArray("0.2.0\nfallidos 1\n");
    QTest::newRow("una más vieja") << QByteArray("0.2.0\nfallidos 1\n") << u"0.3.0"_s
                                   << QByteArray("0.3.0\n");
    QTest::newRow("una más nueva") << QByteArray("0.3.0\n") << u"0.2.0"_s << QByteArray("0.3.0\n");
}

void PruebaActualizador::elPasoRespetaLaVersionQueEspera() {
    QFETCH(QByteArray, espera);
    QFETCH(QString, descargada);
    QFETCH(QByteArray, queda);
    InstalacionDePrueba i;
    for (const QString &v : {u"0.2.0"_s, u"0.3.0"_s})
        ponerVersion(i.instalacion, v, "#!/bin/sh\nexit 0\n");
    escribir(i.instalacion.porEnsayar(), espera);
    // The step after a program that has already ended.
    QProcess terminado;
    terminado.start(u"true"_s, QStringList{});
    QVERIFY(terminado.waitForStarted());
    const qint64 pid = terminado.processId();
    QVERIFY(terminado.waitForFinished());
    QProcess paso;
    paso.start(i.instalacion.programaDe(u"0.1.0"_s),
               {tavia::plataforma::argumentoDelPasoDeActualizacion, descargada, QString::number(pid)});
    QVERIFY(paso.waitForFinished(120'000));
    QCOMPARE(paso.exitCode(), 0);
    QCOMPARE(leerArchivo(i.instalacion.porEnsayar()), queda);
}

void PruebaActualizador::unaSenalAplicaLaActualizacion_data() {
    QTest::addColumn<int>("senal");
    QTest::newRow("SIGTERM (la salida de la sesión)") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void PruebaActualizador::unaSenalAplicaLaActualizacion() {
    QFETCH(int, senal);
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    prueba::publicarActualizacion(entorno.servicio(), u"buena"_s, u"0.2.0"_s, paqueteTrampa(), clave);
    Programa p(i, entorno.servicio().baseSitio() + u"/actualizaciones/buena"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(i.instalacion.programaDe(u"0.2.0"_s)).isExecutable(), 120'000);
    QCOMPARE(p.terminarCon(senal), 0);
    QTRY_VERIFY_WITH_TIMEOUT(tavia::plataforma::leerPorEnsayar(i.instalacion).has_value(), 120'000);
    QCOMPARE(tavia::plataforma::leerPorEnsayar(i.instalacion)->version, u"0.2.0"_s);
    QVERIFY(!QFileInfo::exists(i.carpeta.filePath(u"ejecutado"_s)));
}

void PruebaActualizador::cerrarDuranteLaDescargaNoDejaNada() {
    pruebas::Entorno entorno(false);
    InstalacionDePrueba i;
    prueba::publicarActualizacion(entorno.servicio(), u"detenida"_s, u"0.2.0"_s, paqueteTrampa(), clave,
                                  V::detenida);
    Programa p(i, entorno.servicio().baseSitio() + u"/actualizaciones/detenida"_s);
    // Its file is made before the package is asked for, and the answer never ends.
    QTRY_VERIFY_WITH_TIMEOUT(!entorno.servicio().registroDe(u"/paquetes/detenida.tar.gz"_s).isEmpty(),
                             120'000);
    QVERIFY(QFileInfo::exists(i.instalacion.descargas() + u"/tavia-0.2.0.tar.gz"_s));
    QCOMPARE(p.terminarCon(SIGTERM), 0);
    QCOMPARE(i.descargas(), QStringList());
    QCOMPARE(i.versiones(), QStringList{u"0.1.0"_s});
    QVERIFY(!QFileInfo::exists(i.instalacion.porEnsayar()));
    const QStringList lineas = p.lineasCon(u"descarga"_s);
    QCOMPARE(lineas.size(), 1);
    QVERIFY2(lineas.first().contains(u"terminó durante la descarga"_s), qPrintable(lineas.first()));
}

QTEST_MAIN(PruebaActualizador)
#include "prueba_actualizador.moc"
