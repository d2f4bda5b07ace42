#include "entorno.h"
#include "pdf_de_muestra.h"

#include "common/para_pruebas.h"
#include "proxy/pdf_del_servidor.h"
#include "runtime/errores.h"
#include "utilities/request_timeout.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryFile>
#include <QTest>

using namespace Qt::StringLiterals;
using prueba::Base;
using prueba::Peticion;
using prueba::Respuesta;
using tavia::PdfDelServidor;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

Respuesta documento(int estado, const QByteArray &cuerpo, const QByteArray &disposicion = {}) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = cuerpo;
    r.tipo = "application/pdf";
    if (!disposicion.isEmpty())
        r.cabeceras.append({"Content-Disposition", disposicion});
    return r;
}

bool llevaIdentidadOSesion(const prueba::PeticionRegistrada &p) {
    return p.cabecera("ClientId") || p.cabecera("ClientSecret") || p.cabecera("AuthToken") ||
           p.cabecera("CurrentOrganizationId");
}

} // namespace

class PruebaPdfDelServidor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aceptacion_data();
    void aceptacion();
    void tamano_data();
    void tamano();
    void nombre_data();
    void nombre();
    void nombreLimpio_data();
    void nombreLimpio();
    void paginas_data();
    void paginas();
    void fallosSeAnotan();
    void conSesionSoloALaApi();
    void destinos_data();
    void destinos();
    void documentosDelSitio_data();
    void documentosDelSitio();
    void sitioRechazaCredenciales();
    void cortado_data();
    void cortado();
    void direccionTalCual_data();
    void direccionTalCual();
};

void PruebaPdfDelServidor::aceptacion_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("acepta");
    QTest::newRow("firma y un byte") << 200 << QByteArray("%PDF-") << true;
    QTest::newRow("solo la firma") << 200 << QByteArray("%PDF") << false;
    QTest::newRow("vacio") << 200 << QByteArray() << false;
    QTest::newRow("pagina de error HTML")
        << 200 << QByteArray("<!DOCTYPE html><html>No encontrado</html>") << false;
    QTest::newRow("firma en minusculas") << 200 << QByteArray("%pdf-1.4\n") << false;
    QTest::newRow("206 con PDF") << 206 << QByteArray("%PDF-1.4\n%%EOF\n") << false;
    QTest::newRow("204") << 204 << QByteArray() << false;
    QTest::newRow("404") << 404 << QByteArray("%PDF-1.4\n") << false;
}

void PruebaPdfDelServidor::aceptacion() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(bool, acepta);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
                      [=](const Peticion &) { return documento(estado, cuerpo); });
    QStringList log;
    svc::paraPruebas::capturarErrores([&log](const QString &l) { log.append(l); });
    const auto pdf =
        pruebas::esperar(PdfDelServidor::pedir(u"/api/chat/conversaciones/88/turnos/412/informe"_s));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(pdf.has_value(), acepta);
    if (acepta)
        QCOMPARE(pdf->bytes, cuerpo);
    QVERIFY(log.isEmpty()); // a refused answer is no error
}

// A document may be larger than a JSON answer, up to its own limit; past it, it is a transport
// failure, logged, and no document.
void PruebaPdfDelServidor::tamano_data() {
    QTest::addColumn<qsizetype>("largo");
    QTest::addColumn<bool>("acepta");
    QTest::newRow("mayor que el tope de JSON") << qsizetype(4096) << true;
    QTest::newRow("justo el tope del PDF") << qsizetype(8192) << true;
    QTest::newRow("pasa del tope del PDF") << qsizetype(8193) << false;
}

void PruebaPdfDelServidor::tamano() {
    QFETCH(qsizetype, largo);
    QFETCH(bool, acepta);
    pruebas::Entorno e;
    e.iniciarSesion();
    svc::paraPruebas::fijarTopesDelCuerpo(1024, 8192);
    const QByteArray cuerpo = QByteArray("%PDF-1.7\n").leftJustified(largo, ' ');
    e.servicio().ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
                      [=](const Peticion &) { return documento(200, cuerpo); });
    QStringList log;
    svc::paraPruebas::capturarErrores([&log](const QString &l) { log.append(l); });
    const auto pdf =
        pruebas::esperar(PdfDelServidor::pedir(u"/api/chat/conversaciones/88/turnos/412/informe"_s));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(pdf.has_value(), acepta);
    if (acepta) {
        QCOMPARE(pdf->bytes, cuerpo);
        QVERIFY(log.isEmpty());
    } else {
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].contains(u"TransportException"), qPrintable(log[0]));
    }
}

void PruebaPdfDelServidor::nombre_data() {
    QTest::addColumn<QByteArray>("cabecera");
    QTest::addColumn<std::optional<QString>>("nombre");
    const std::optional<QString> ninguno;
    QTest::newRow("entre comillas con blanco")
        << QByteArray(R"(attachment; filename="Informe de la causa.pdf")")
        << std::optional<QString>(u"Informe de la causa.pdf"_s);
    QTest::newRow("sin comillas hasta el punto y coma")
        << QByteArray("attachment; filename=codigo-civil.pdf; size=20480")
        << std::optional<QString>(u"codigo-civil.pdf"_s);
    QTest::newRow("sin filename") << QByteArray("inline") << ninguno;
    QTest::newRow("solo la forma extendida") << QByteArray("attachment; filename*=UTF-8''resoluci%C3%B3n.pdf")
                                             << std::optional<QString>(u"resolución.pdf"_s);
    QTest::newRow("la extendida manda sobre la simple")
        << QByteArray("attachment; filename=\"Informe.pdf\"; filename*=UTF-8''Informe%20de%20la%20causa%20"
                      "%C3%B1.pdf")
        << std::optional<QString>(u"Informe de la causa ñ.pdf"_s);
    QTest::newRow("extendida en ISO-8859-1")
        << QByteArray("attachment; FILENAME*=iso-8859-1'es'Resoluci%F3n.pdf")
        << std::optional<QString>(u"Resolución.pdf"_s);
    // A form that cannot be read leaves the plain one.
    QTest::newRow("extendida que no es UTF-8")
        << QByteArray("attachment; filename*=UTF-8''resoluci%F3n.pdf; filename=resolucion.pdf")
        << std::optional<QString>(u"resolucion.pdf"_s);
    QTest::newRow("extendida en otro juego")
        << QByteArray("attachment; filename*=windows-1252''x.pdf; filename=y.pdf")
        << std::optional<QString>(u"y.pdf"_s);
    QTest::newRow("extendida con sobrescritura y ruta")
        << QByteArray("attachment; filename*=UTF-8''..%2F..%2Finforme%E2%80%AEfdp.exe")
        << std::optional<QString>(u"informefdp.exe.pdf"_s);
    QTest::newRow("Filename con mayuscula") << QByteArray("attachment; Filename=a.pdf") << ninguno;
    QTest::newRow("vacio entre comillas") << QByteArray(R"(attachment; filename="")") << ninguno;
    QTest::newRow("ruta que sube") << QByteArray(R"(attachment; filename="../../.config/autostart/x.pdf")")
                                   << std::optional<QString>(u"x.pdf"_s);
    QTest::newRow("ruta de Windows") << QByteArray(R"(attachment; filename="C:\Users\Public\informe.pdf")")
                                     << std::optional<QString>(u"informe.pdf"_s);
    QTest::newRow("solo puntos") << QByteArray("attachment; filename=..") << ninguno;
    QTest::newRow("acentos") << QByteArray(R"(attachment; filename="Resolución 2023.pdf")")
                             << std::optional<QString>(u"Resolución 2023.pdf"_s);
    // A right-to-left override before "fdp.exe" shows "informeexe.pdf"; invisible marks hide letters.
    QTest::newRow("sobrescritura de derecha a izquierda")
        << QByteArray("attachment; filename=\"informe\u202Efdp.exe\"")
        << std::optional<QString>(u"informefdp.exe.pdf"_s);
    QTest::newRow("aislantes y marcas de direccion")
        << QByteArray("attachment; filename=\"\u2067a\u2069\u200Fb\u200E\u061Cc\u202Ad\u202C.pdf\"")
        << std::optional<QString>(u"abcd.pdf"_s);
    QTest::newRow("invisibles de ancho cero")
        << QByteArray("attachment; filename=\"x\u200B\u2060\uFEFF\U000E0041.pdf\"")
        << std::optional<QString>(u"x.pdf"_s);
    QTest::newRow("solo marcas") << QByteArray("attachment; filename=\"\u202E\u200F\"") << ninguno;
}

void PruebaPdfDelServidor::nombre() {
    QFETCH(QByteArray, cabecera);
    QFETCH(std::optional<QString>, nombre);
    pruebas::Entorno e;
    e.servicio().ruta(Base::sitio, "GET", u"/documentos/{archivo}"_s,
                      [=](const Peticion &) { return documento(200, "%PDF-1.7\n", cabecera); });
    tavia::OpcionesDePdf opciones;
    opciones.server = e.servicio().baseSitio();
    opciones.withSession = false;
    const auto pdf = pruebas::esperar(PdfDelServidor::pedir(u"/documentos/x.pdf"_s, opciones));
    QVERIFY(pdf);
    QCOMPARE(pdf->nombre, nombre);
}

// Whatever its source, a name that becomes a file reads on screen as it is stored: nothing
// invisible reorders or hides its letters, it stays in its folder, and a Spanish title keeps its
// letters.
void PruebaPdfDelServidor::nombreLimpio_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<std::optional<QString>>("limpio");
    const std::optional<QString> ninguno;
    QTest::newRow("sobrescritura de derecha a izquierda")
        << u"Informe Liquidacion\u202efdp.exe\u200b.pdf"_s
        << std::optional(u"Informe Liquidacionfdp.exe.pdf"_s);
    QTest::newRow("incrustaciones, aislantes y marcas")
        << u"\u2067a\u2069\u202ab\u202c\u200fc\u200e\u061cd"_s << std::optional(u"abcd.pdf"_s);
    QTest::newRow("ancho cero, BOM y etiquetas")
        << u"\ufeffx\u200b\u200c\u200d\u2060y\U000E0041.pdf"_s << std::optional(u"xy.pdf"_s);
    QTest::newRow("controles y saltos") << u"a\nb\u0000c\u2028d"_s << std::optional(u"a-b-c-d.pdf"_s);
    QTest::newRow("ruta") << u"../../.config/autostart/x.pdf"_s << std::optional(u"x.pdf"_s);
    QTest::newRow("ruta de Windows") << u"C:\\temp\\..\\x.PDF"_s << std::optional(u"x.PDF"_s);
    QTest::newRow("oculto") << u".bashrc"_s << std::optional(u"bashrc.pdf"_s);
    QTest::newRow("..") << u".."_s << ninguno;
    QTest::newRow("vacío") << QString() << ninguno;
    QTest::newRow("solo la terminación") << u" .pdf"_s << ninguno;
    QTest::newRow("nada tras limpiar") << u"\u202e\u200b\ufeff"_s << ninguno;
    QTest::newRow("acentos y eñe") << u"Resolución del año · Pequeña"_s
                                   << std::optional(u"Resolución del año · Pequeña.pdf"_s);
    // 300 two-byte letters: cut to 176 bytes, and the ending kept.
    QTest::newRow("muy largo") << QString(300, u'ñ') + u".pdf"_s
                               << std::optional<QString>(QString(88, u'ñ') + u".pdf"_s);
}

void PruebaPdfDelServidor::nombreLimpio() {
    QFETCH(QString, nombre);
    QFETCH(std::optional<QString>, limpio);
    const auto hecho = tavia::nombreDeArchivoPdf(nombre);
    QCOMPARE(hecho, limpio);
    if (hecho) {
        QVERIFY(hecho->toUtf8().size() <= 180);
        // Cleaning a clean name changes nothing.
        QCOMPARE(tavia::nombreDeArchivoPdf(*hecho), hecho);
    }
}

void PruebaPdfDelServidor::paginas_data() {
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cabecera");
    QTest::addColumn<std::optional<qint64>>("paginas");
    const std::optional<qint64> ninguna;
    QTest::newRow("12") << 200 << QByteArray("12") << std::optional<qint64>(12);
    QTest::newRow("0") << 200 << QByteArray("0") << ninguna;
    QTest::newRow("negativo") << 200 << QByteArray("-3") << ninguna;
    QTest::newRow("no es numero") << 200 << QByteArray("doce") << ninguna;
    QTest::newRow("sin cabecera") << 200 << QByteArray() << ninguna;
    QTest::newRow("404") << 404 << QByteArray("12") << ninguna;
    QTest::newRow("204") << 204 << QByteArray("12") << ninguna;
}

void PruebaPdfDelServidor::paginas() {
    QFETCH(int, estado);
    QFETCH(QByteArray, cabecera);
    QFETCH(std::optional<qint64>, paginas);
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::api, "HEAD", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
                      [=](const Peticion &) {
                          Respuesta r = Respuesta::vacia(estado);
                          if (!cabecera.isEmpty())
                              r.cabeceras.append({"x-qem-paginas", cabecera});
                          return r;
                      });
    QCOMPARE(pruebas::esperar(PdfDelServidor::paginas(u"/api/chat/conversaciones/88/turnos/412/informe"_s)),
             paginas);
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 1);
    QCOMPARE(registro[0].metodo, QByteArray("HEAD"));
    QVERIFY(registro[0].cabecera("AuthToken"));
}

void PruebaPdfDelServidor::fallosSeAnotan() {
    pruebas::Entorno e;
    e.iniciarSesion();
    const QString ruta = u"/api/compendio/causa/09332-2021-01234/informe"_s;
    e.servicio().ruta(Base::api, "GET", u"/api/compendio/causa/{id}/informe"_s,
                      [](const Peticion &) { return documento(200, "%PDF-1.7\n"); });
    e.servicio().ruta(Base::api, "HEAD", u"/api/compendio/causa/{id}/informe"_s,
                      [](const Peticion &) { return documento(200, {}); });
    e.servicio().fallar(ruta, {prueba::Falla::colgar});
    svc::paraPruebas::fijarTopeDeLasLlamadas(100);
    QStringList log;
    svc::paraPruebas::capturarErrores([&log](const QString &l) { log.append(l); });
    QVERIFY(!pruebas::esperar(PdfDelServidor::pedir(ruta)));
    QVERIFY(!pruebas::esperar(PdfDelServidor::paginas(ruta)));
    tavia::OpcionesDePdf deArchivo;
    deArchivo.server = u"file:///etc"_s;
    QVERIFY(!pruebas::esperar(PdfDelServidor::pedir(u"/passwd"_s, deArchivo)));
    pruebas::Entorno::reiniciarEstadoGlobal(); // no server bound
    QVERIFY(!pruebas::esperar(PdfDelServidor::pedir(ruta)));
    svc::paraPruebas::capturarErrores({});
    QCOMPARE(log.size(), 4);
    QVERIFY2(log[0].startsWith(u"[app] TimeoutException"), qPrintable(log[0]));
    QVERIFY2(log[2].startsWith(u"[app] StateError"), qPrintable(log[2]));
    QVERIFY2(log[3].startsWith(u"[app] StateError"), qPrintable(log[3]));
}

void PruebaPdfDelServidor::conSesionSoloALaApi() {
    pruebas::Entorno e;
    e.iniciarSesion();
    e.servicio().ruta(Base::sitio, "GET", u"/documentos/{archivo}"_s,
                      [](const Peticion &) { return documento(200, "%PDF-1.7\n"); });
    // Even when a caller asks for the session, another server never gets it.
    tavia::OpcionesDePdf opciones;
    opciones.server = e.servicio().baseSitio();
    opciones.withSession = true;
    QVERIFY(pruebas::esperar(PdfDelServidor::pedir(u"/documentos/a.pdf"_s, opciones)));
    QVERIFY(pruebas::esperar(PdfDelServidor::delSitio(u"/documentos/b.pdf"_s)));
    QVERIFY(pruebas::esperar(
        PdfDelServidor::deDireccion(e.servicio().baseSitio() + u"/documentos/c.pdf?pagina=2"_s)));
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 3);
    for (const auto &p : registro) {
        QCOMPARE(p.base, Base::sitio);
        QVERIFY(!llevaIdentidadOSesion(p));
        QCOMPARE(p.cabecera("authTypeToken"), QByteArray("XAMARIN"));
    }
    QCOMPARE(registro[1].ruta, u"/documentos/b.pdf"_s);
    QCOMPARE(registro[2].consulta, u"pagina=2"_s);
}

void PruebaPdfDelServidor::destinos_data() {
    QTest::addColumn<QString>("sitio");
    QTest::addColumn<QString>("relativa");
    QTest::addColumn<QString>("absoluta");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    const QString sitio = u"https://www.tavia.ec"_s;
    QTest::newRow("relativa simple") << sitio << u"normas/codigo-civil.pdf"_s << QString() << sitio
                                     << u"/normas/codigo-civil.pdf"_s;
    QTest::newRow("relativa con barras delante")
        << sitio << u"//evil.example/x.pdf"_s << QString() << sitio << u"/evil.example/x.pdf"_s;
    QTest::newRow("sitio con prefijo") << u"https://tavia.ec/sitio/"_s << u"/normas/a.pdf"_s << QString()
                                       << u"https://tavia.ec"_s << u"/sitio/normas/a.pdf"_s;
    QTest::newRow("arroba en la ruta")
        << sitio << u"@evil.example/x.pdf"_s << QString() << sitio << u"/@evil.example/x.pdf"_s;
    QTest::newRow("barra invertida") << sitio << u"\\\\evil.example\\x.pdf"_s << QString() << sitio
                                     << u"/%5C%5Cevil.example%5Cx.pdf"_s;
    QTest::newRow("sitio sin configurar")
        << QString() << u"normas/a.pdf"_s << QString() << QString() << QString();
    QTest::newRow("absoluta https") << QString() << QString()
                                    << u"https://www.registroficial.gob.ec/ro/506.pdf?d=1"_s
                                    << u"https://www.registroficial.gob.ec"_s << u"/ro/506.pdf"_s;
    QTest::newRow("absoluta con puerto") << QString() << QString() << u"http://127.0.0.1:8080/corte/a.pdf"_s
                                         << u"http://127.0.0.1:8080"_s << u"/corte/a.pdf"_s;
    QTest::newRow("file") << QString() << QString() << u"file:///etc/passwd"_s << QString() << QString();
    QTest::newRow("ftp") << QString() << QString() << u"ftp://ftp.example/x.pdf"_s << QString() << QString();
    QTest::newRow("sin host") << QString() << QString() << u"https:///x.pdf"_s << QString() << QString();
    QTest::newRow("relativa como absoluta")
        << QString() << QString() << u"normas/a.pdf"_s << QString() << QString();
    QTest::newRow("con usuario") << QString() << QString() << u"https://user:pw@host.example/x.pdf"_s
                                 << QString() << QString();
}

void PruebaPdfDelServidor::destinos() {
    QFETCH(QString, sitio);
    QFETCH(QString, relativa);
    QFETCH(QString, absoluta);
    QFETCH(QString, server);
    QFETCH(QString, path);
    const auto d = absoluta.isEmpty() ? PdfDelServidor::destinoEnElSitio(sitio, relativa)
                                      : PdfDelServidor::destinoDe(QUrl(absoluta, QUrl::StrictMode));
    QCOMPARE(d.has_value(), !server.isEmpty());
    if (d) {
        QCOMPARE(d->server, server);
        QCOMPARE(d->path, path);
    }
}

void PruebaPdfDelServidor::documentosDelSitio_data() {
    QTest::addColumn<QString>("direccion"); // relative to the site, or absolute with "{sitio}"
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("dice");
    QTest::newRow("norma") << u"documentos/normativa/codigo-civil.pdf"_s << u"codigo-civil.pdf"_s
                           << u"Código Civil"_s;
    QTest::newRow("norma con barra delante")
        << u"/documentos/normativa/ley-de-caminos.pdf"_s << u"ley-de-caminos.pdf"_s << u"Ley de Caminos"_s;
    QTest::newRow("sentencia absoluta") << u"{sitio}/documentos/corte/sentencia-1158-17-ep-21.pdf"_s
                                        << u"sentencia-1158-17-ep-21.pdf"_s << u"1158-17-EP/21"_s;
    QTest::newRow("gaceta con consulta") << u"{sitio}/documentos/registro-oficial/506.pdf?pagina=3"_s
                                         << u"506.pdf"_s << u"Registro Oficial No. 506"_s;
    QTest::newRow("sentencia de la jurisprudencia")
        << u"sentencias/2019/09332201900123-instancia.pdf"_s << u"09332201900123-instancia.pdf"_s
        << u"09332201900123"_s;
    QTest::newRow("extracto de consulta")
        << u"consultas/2023/extracto-917012023OCON000456.pdf"_s << u"extracto-917012023OCON000456.pdf"_s
        << u"917012023OCON000456"_s;
    QTest::newRow("que no existe") << u"documentos/normativa/ley-inexistente.pdf"_s << QString() << QString();
}

void PruebaPdfDelServidor::documentosDelSitio() {
    QFETCH(QString, direccion);
    QFETCH(QString, nombre);
    QFETCH(QString, dice);
    pruebas::Entorno e;
    e.iniciarSesion();
    const auto pdf = direccion.startsWith(u"{sitio}")
                         ? pruebas::esperar(PdfDelServidor::deDireccion(
                               direccion.replace(u"{sitio}"_s, e.servicio().baseSitio())))
                         : pruebas::esperar(PdfDelServidor::delSitio(direccion));
    QCOMPARE(pdf.has_value(), !nombre.isEmpty());
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 1);
    QCOMPARE(registro[0].base, Base::sitio);
    QVERIFY(!llevaIdentidadOSesion(registro[0]));
    if (!pdf)
        return;
    QCOMPARE(pdf->nombre, std::optional<QString>(nombre));
    // The sample is a real PDF that the viewer's engine opens and searches.
    QTemporaryFile archivo;
    QVERIFY(archivo.open());
    archivo.write(pdf->bytes);
    archivo.close();
    QPdfDocument documento;
    QCOMPARE(documento.load(archivo.fileName()), QPdfDocument::Error::None);
    QCOMPARE(documento.pageCount(), 2);
    QVERIFY2(documento.getAllText(0).text().contains(dice), qPrintable(documento.getAllText(0).text()));
}

void PruebaPdfDelServidor::sitioRechazaCredenciales() {
    pruebas::Entorno e;
    e.iniciarSesion();
    // Pretend the site were the API server: identity and session then go to it, and it refuses.
    QVERIFY(svc::HttpClientApi::enlazar(e.servicio().baseSitio()));
    QVERIFY(!pruebas::esperar(PdfDelServidor::pedir(u"/documentos/normativa/codigo-civil.pdf"_s)));
    svc::OpcionesGet soloIdentidad;
    QCOMPARE(
        pruebas::esperar(svc::HttpClientApi::get(u"/documentos/normativa/codigo-civil.pdf"_s, soloIdentidad))
            .status,
        403);
    svc::OpcionesGet limpia;
    limpia.withClient = false;
    QCOMPARE(
        pruebas::esperar(svc::HttpClientApi::get(u"/documentos/normativa/codigo-civil.pdf"_s, limpia)).status,
        200);
}

void PruebaPdfDelServidor::cortado_data() {
    QTest::addColumn<bool>("enElSitio");
    QTest::newRow("informe de la API") << false;
    QTest::newRow("documento del sitio") << true;
}

void PruebaPdfDelServidor::cortado() {
    QFETCH(bool, enElSitio);
    pruebas::Entorno e;
    e.iniciarSesion();
    const QByteArray informe =
        prueba::pdfDeMuestra(u"Informe de la conversación"_s, {{u"Prescripción de la acción."_s}});
    e.servicio().ruta(Base::api, "GET", u"/api/chat/conversaciones/{c}/turnos/{t}/informe"_s,
                      [=](const Peticion &) { return documento(200, informe); });
    const QString ruta = enElSitio ? u"/documentos/normativa/codigo-civil.pdf"_s
                                   : u"/api/chat/conversaciones/88/turnos/412/informe"_s;
    // Half of a PDF still begins with its signature.
    e.servicio().fallar(ruta, {prueba::Falla::cortar});
    QStringList log;
    svc::paraPruebas::capturarErrores([&log](const QString &l) { log.append(l); });
    const auto pdf =
        pruebas::esperar(enElSitio ? PdfDelServidor::delSitio(ruta) : PdfDelServidor::pedir(ruta));
    svc::paraPruebas::capturarErrores({});
    QVERIFY(!pdf);
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].startsWith(u"[app] TransportException"), qPrintable(log[0]));
}

void PruebaPdfDelServidor::direccionTalCual_data() {
    QTest::addColumn<QString>("consulta"); // of the address, and what the server must get
    QTest::newRow("mas como blanco") << u"q=ley+de+caminos"_s;
    QTest::newRow("mas codificado") << u"suma=1%2B1"_s;
    QTest::newRow("blanco codificado") << u"q=dos%20palabras"_s;
    QTest::newRow("clave sin valor") << u"descargar&pagina=2"_s;
    QTest::newRow("clave repetida") << u"a=1&a=2"_s;
    QTest::newRow("firma") << u"exp=1700000000&sig=Zm9v+YmFy/cXV4=="_s;
    QTest::newRow("acento codificado") << u"t=resoluci%C3%B3n"_s;
}

void PruebaPdfDelServidor::direccionTalCual() {
    QFETCH(QString, consulta);
    pruebas::Entorno e;
    e.servicio().ruta(Base::sitio, "GET", u"/documentos/{archivo}"_s,
                      [](const Peticion &) { return documento(200, "%PDF-1.7\n"); });
    QVERIFY(pruebas::esperar(
        PdfDelServidor::deDireccion(e.servicio().baseSitio() + u"/documentos/c.pdf?"_s + consulta)));
    QVERIFY(pruebas::esperar(PdfDelServidor::delSitio(u"documentos/c.pdf?"_s + consulta)));
    const auto registro = e.servicio().registro();
    QCOMPARE(registro.size(), 2);
    for (const auto &p : registro) {
        QCOMPARE(p.ruta, u"/documentos/c.pdf"_s);
        QCOMPARE(p.consulta, consulta);
    }
}

QTEST_MAIN(PruebaPdfDelServidor)
#include "prueba_pdf_del_servidor.moc"
