#pragma once

#include "utilities/http_client_api.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

// Where `PdfDelServidor::pedir` asks.
struct OpcionesDePdf {
    std::optional<svc::Query> query;
    QString server;          // another base address (the public site, a gazette); empty: the API server
    bool withSession = true; // only ever honoured on the API server
};

// A name from anywhere (a title, a server's header) made fit to name a PDF on disk and to be read as
// it is: its last path component; control characters and line or paragraph separators become "-";
// the invisible format characters (direction overrides, embeddings and isolates, zero-width
// characters, the byte-order mark) are dropped, so that the name shown is the name stored; no
// leading dots ("." and ".." among them); at most 180 UTF-8 bytes, cut between graphemes; ending in
// ".pdf", kept as written when the name has it. None when nothing of the name is left.
std::optional<QString> nombreDeArchivoPdf(const QString &nombre);

// A PDF fetched from a server: the whole document and the file name the server gave it.
// Nothing here raises: every failure is "no document".
struct PdfDelServidor {
    QByteArray bytes; // begins with "%PDF"
    std::optional<QString> nombre;

    // GETs a document; only a 200 whose body begins with the PDF signature is one.
    static QCoro::Task<std::optional<PdfDelServidor>> pedir(QString path, OpcionesDePdf opciones = {});
    // A report's page count from "x-qem-paginas" on a HEAD; none unless 200 and at least 1.
    static QCoro::Task<std::optional<qint64>> paginas(QString path);

    // The official document at a path relative to the public site, without session or identity.
    static QCoro::Task<std::optional<PdfDelServidor>> delSitio(QString rutaRelativa);
    // A document at an absolute http(s) address given by the service, without session or identity.
    static QCoro::Task<std::optional<PdfDelServidor>> deDireccion(QString direccion);

    // The document in an answer, or none.
    static std::optional<PdfDelServidor> deRespuesta(const svc::Respuesta &respuesta);
    // The file name in a content-disposition header, its extended form ("filename*=", UTF-8 or
    // ISO-8859-1) before the plain one, made a clean PDF name; none without a usable one.
    static std::optional<QString> nombreDe(const QByteArray &contentDisposition);

    // The base ("scheme://authority"), path and query to ask for `direccion`: http(s) with a host
    // only, and never a user part. None for anything else.
    struct Destino {
        QString server;
        QString path;
        // Still encoded, as given: a server may read "+" and "%2B" differently.
        std::optional<QString> consulta;

        // The path with its query, as the request's target.
        QString objetivo() const;
    };
    static std::optional<Destino> destinoDe(const QUrl &direccion);
    // A relative document path joined to the site's base by concatenation: leading "/" stripped,
    // so the host can never change.
    static std::optional<Destino> destinoEnElSitio(const QString &sitio, const QString &rutaRelativa);
};

} // namespace tavia
