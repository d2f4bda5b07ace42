#include "proxy/pdf_del_servidor.h"

#include "common/excepciones.h"
#include "runtime/errores.h"
#include "utilities/ajustes_del_servicio.h"

#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;
using svc::HttpClientApi;

namespace tavia {

std::optional<QString> PdfDelServidor::nombreDe(const QByteArray &contentDisposition) {
    static const QRegularExpression patron(u"filename=\"?([^\";]+)"_s);
    const auto m = patron.match(QString::fromUtf8(contentDisposition));
    if (!m.hasMatch())
        return std::nullopt;
    // The name will name a file: keep only its last component, without control characters, nor
    // the invisible format ones, among them the direction marks that can show an extension that
    // is not the file's own.
    QString nombre = m.captured(1);
    const qsizetype barra = std::max(nombre.lastIndexOf(u'/'), nombre.lastIndexOf(u'\\'));
    if (barra >= 0)
        nombre = nombre.mid(barra + 1);
    QString limpio;
    for (const char32_t c : nombre.toUcs4()) {
        const QChar::Category clase = QChar::category(c);
        if (clase != QChar::Other_Control && clase != QChar::Other_Format)
            limpio.append(QChar::fromUcs4(c));
    }
    nombre = limpio.trimmed();
    if (nombre.isEmpty() || nombre == u"." || nombre == u"..")
        return std::nullopt;
    return nombre;
}

std::optional<PdfDelServidor> PdfDelServidor::deRespuesta(const svc::Respuesta &r) {
    if (r.status != 200 || r.body.size() < 5 || !r.body.startsWith("%PDF"))
        return std::nullopt;
    PdfDelServidor pdf;
    pdf.bytes = r.body;
    if (const auto cabecera = r.header("content-disposition"))
        pdf.nombre = nombreDe(*cabecera);
    return pdf;
}

QCoro::Task<std::optional<PdfDelServidor>> PdfDelServidor::pedir(QString path, OpcionesDePdf o) {
    try {
        const bool alServidorDeLaApi = o.server.isEmpty();
        if (!alServidorDeLaApi && !HttpClientApi::esDireccionWeb(QUrl(o.server, QUrl::StrictMode)))
            throw svc::StateError(u"Dirección de documento no válida."_s);
        svc::OpcionesGet opciones;
        opciones.query = std::move(o.query);
        opciones.server = o.server;
        opciones.withClient = alServidorDeLaApi;
        opciones.withSession = alServidorDeLaApi && o.withSession;
        opciones.pdf = true;
        const auto r = co_await HttpClientApi::get(path, std::move(opciones));
        co_return deRespuesta(r);
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> PdfDelServidor::paginas(QString path) {
    try {
        const auto r = co_await HttpClientApi::head(path);
        if (r.status != 200)
            co_return std::nullopt;
        const auto cabecera = r.header("x-qem-paginas");
        if (!cabecera)
            co_return std::nullopt;
        bool ok = false;
        const qint64 n = cabecera->trimmed().toLongLong(&ok, 10);
        if (!ok || n < 1)
            co_return std::nullopt;
        co_return n;
    } catch (const std::exception &e) {
        svc::Errores::anotar(e);
    }
    co_return std::nullopt;
}

std::optional<PdfDelServidor::Destino> PdfDelServidor::destinoDe(const QUrl &direccion) {
    if (!HttpClientApi::esDireccionWeb(direccion) || !direccion.userInfo().isEmpty())
        return std::nullopt;
    Destino d;
    d.server =
        direccion.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
    d.path = direccion.path(QUrl::FullyEncoded);
    if (d.path.isEmpty())
        d.path = u"/"_s;
    // "//" at the start of a path would read as another host: keep one slash.
    while (d.path.startsWith(u"//"))
        d.path.remove(0, 1);
    if (direccion.hasQuery())
        d.consulta = direccion.query(QUrl::FullyEncoded);
    return d;
}

QString PdfDelServidor::Destino::objetivo() const {
    return consulta ? path + u'?' + *consulta : path;
}

std::optional<PdfDelServidor::Destino> PdfDelServidor::destinoEnElSitio(const QString &sitio,
                                                                        const QString &rutaRelativa) {
    const QUrl base(sitio, QUrl::StrictMode);
    if (!HttpClientApi::esDireccionWeb(base))
        return std::nullopt;
    QString ruta = rutaRelativa;
    while (ruta.startsWith(u'/'))
        ruta.remove(0, 1);
    QString raiz = sitio;
    while (raiz.endsWith(u'/'))
        raiz.chop(1);
    const QUrl junta(raiz + u'/' + ruta, QUrl::TolerantMode);
    // Joined by text, so a stray "@" or "\" in the path must not have moved the host.
    if (junta.host().compare(base.host(), Qt::CaseInsensitive) != 0 || junta.port() != base.port() ||
        junta.scheme() != base.scheme())
        return std::nullopt;
    return destinoDe(junta);
}

QCoro::Task<std::optional<PdfDelServidor>> PdfDelServidor::delSitio(QString rutaRelativa) {
    const auto destino = destinoEnElSitio(svc::AjustesDelServicio::leer().sitio, rutaRelativa);
    if (!destino) {
        svc::Errores::anotar(u"StateError"_s, u"Documento sin dirección válida en el sitio."_s);
        co_return std::nullopt;
    }
    OpcionesDePdf opciones;
    opciones.server = destino->server;
    opciones.withSession = false;
    co_return co_await pedir(destino->objetivo(), std::move(opciones));
}

QCoro::Task<std::optional<PdfDelServidor>> PdfDelServidor::deDireccion(QString direccion) {
    const auto destino = destinoDe(QUrl(direccion, QUrl::StrictMode));
    if (!destino) {
        svc::Errores::anotar(u"StateError"_s, u"Dirección de documento no válida."_s);
        co_return std::nullopt;
    }
    OpcionesDePdf opciones;
    opciones.server = destino->server;
    opciones.withSession = false;
    co_return co_await pedir(destino->objetivo(), std::move(opciones));
}

} // namespace tavia
