#include "proxy/pdf_del_servidor.h"

#include "common/excepciones.h"
#include "runtime/errores.h"
#include "utilities/ajustes_del_servicio.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <exception>

using namespace Qt::StringLiterals;
using svc::HttpClientApi;

namespace tavia {

namespace {

// The longest start of `t` that fits in `bytes` UTF-8 bytes and ends between two graphemes.
QString cortarEnBytes(const QString &t, qsizetype bytes) {
    if (t.toUtf8().size() <= bytes)
        return t;
    QTextBoundaryFinder graf(QTextBoundaryFinder::Grapheme, t);
    qsizetype corte = 0;
    while (graf.toNextBoundary() >= 0) {
        if (t.left(graf.position()).toUtf8().size() > bytes)
            break;
        corte = graf.position();
    }
    return t.left(corte);
}

// Room under the file systems' 255 bytes for what the desktop and the save itself add to a name
// (" (2)", a temporary ending).
constexpr qsizetype kBytesDelNombre = 180;

} // namespace

std::optional<QString> nombreDeArchivoPdf(const QString &nombre) {
    static const QString pdf = u".pdf"_s;
    QString r;
    r.reserve(nombre.size());
    for (const char32_t c : nombre.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Format:
            break;
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            r.append(u'-');
            break;
        default:
            r.append(QChar::fromUcs4(c));
        }
    }
    const qsizetype barra = std::max(r.lastIndexOf(u'/'), r.lastIndexOf(u'\\'));
    if (barra >= 0)
        r = r.mid(barra + 1);
    r = r.trimmed();
    const bool conPdf = r.endsWith(pdf, Qt::CaseInsensitive);
    const QString terminacion = conPdf ? r.right(pdf.size()) : pdf;
    QString base = conPdf ? r.chopped(pdf.size()) : r;
    // A name that begins with a dot would hide the file.
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    base = cortarEnBytes(base.trimmed(), kBytesDelNombre - pdf.size()).trimmed();
    if (base.isEmpty())
        return std::nullopt;
    return base + terminacion;
}

namespace {

// The value of an extended parameter, "charset'language'percent-encoded", in UTF-8 or ISO-8859-1;
// none in another charset or when its bytes are not valid in its own.
std::optional<QString> valorExtendido(const QByteArray &valor) {
    const qsizetype primera = valor.indexOf('\'');
    const qsizetype segunda = primera < 0 ? -1 : valor.indexOf('\'', primera + 1);
    if (segunda < 0)
        return std::nullopt;
    const QByteArray juego = valor.left(primera).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(valor.mid(segunda + 1));
    if (juego == "iso-8859-1")
        return QString::fromLatin1(bytes);
    if (juego != "utf-8")
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return texto;
}

} // namespace

std::optional<QString> PdfDelServidor::nombreDe(const QByteArray &contentDisposition) {
    // The extended form carries names beyond ASCII and, where a server sends both, is the one meant.
    static const QRegularExpression extendido(u"(?:^|;)\\s*filename\\*\\s*=\\s*\"?([^\";\\s]+)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = extendido.match(QString::fromLatin1(contentDisposition)); m.hasMatch())
        if (const auto valor = valorExtendido(m.captured(1).toLatin1()))
            if (auto nombre = nombreDeArchivoPdf(*valor))
                return nombre;
    static const QRegularExpression patron(u"filename=\"?([^\";]+)"_s);
    const auto m = patron.match(QString::fromUtf8(contentDisposition));
    if (!m.hasMatch())
        return std::nullopt;
    return nombreDeArchivoPdf(m.captured(1));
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
