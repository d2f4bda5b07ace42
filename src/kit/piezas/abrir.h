#pragma once

#include "proxy/pdf_del_servidor.h"

#include <functional>
#include <optional>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QWidget;

namespace tavia {

// Opens a cited norm, or one of its articles when `articulo` is not empty (in the wording in
// force on `al` when given), over the current destination with the back label `desde`.
QFuture<void> abrirNormaCitada(QWidget *contexto, const QString &desde, const QString &norma,
                               const std::optional<QString> &articulo = std::nullopt,
                               const std::optional<QString> &al = std::nullopt);

// Opens a tax-authority consultation over the current destination.
QFuture<void> abrirConsulta(QWidget *contexto, qint64 id, const QString &desde);

// Opens the ruling card of a case; `ids` are the cases of the list it was opened from.
QFuture<void> abrirFicha(QWidget *contexto, const QString &idCausa, const QStringList &ids,
                         bool soloRevisadas, const QString &desde);

// Opens the PDF viewer over the current destination; it calls `cargar` when it opens and on each
// retry, and shows `pagina` first when given.
QFuture<void> verPdf(QWidget *contexto, const QString &desde,
                     std::function<QCoro::Task<std::optional<PdfDelServidor>>()> cargar,
                     const QString &titulo, std::optional<int> pagina = std::nullopt);

// Hands a web address to the system browser. Only http and https addresses with a host go out;
// anything else, or an address that cannot be read, is logged and otherwise ignored. Never raises.
QCoro::Task<> abrirFuera(QString direccion);

} // namespace tavia
