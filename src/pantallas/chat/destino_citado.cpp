#include "destino_citado.h"

#include "piezas/abrir.h"
#include "piezas/formato.h"
#include "piezas/marcas.h"
#include "piezas/rutas.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString kDesde = u"Asistente IA"_s;

bool esLetraLatina(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

bool DestinoCitado::tieneAdonde() const {
    return norma || idArticulo || idConsulta || idActuacion || causa;
}

DestinoCitado destinoDeArticulo(const QString &norma, const QString &numero) {
    DestinoCitado d;
    d.clave = u"art:"_s + norma + u':' + numero;
    d.clase = u"Norma"_s;
    d.titulo = u"Art. "_s + numero;
    d.norma = norma;
    d.numero = numero;
    return d;
}

DestinoCitado destinoDeCausa(const QString &numero) {
    QString normal;
    if (std::any_of(numero.cbegin(), numero.cend(), esLetraLatina)) {
        for (QChar c : numero)
            if (!ecma::esBlanco(c))
                normal += c;
        normal = normal.toUpper();
    } else {
        for (QChar c : numero)
            if (c >= u'0' && c <= u'9')
                normal += c;
    }
    DestinoCitado d;
    d.clave = u"causa:"_s + normal;
    d.clase = u"Causa"_s;
    d.titulo = formato::numeroDeCausa(normal);
    d.causa = normal;
    return d;
}

std::optional<QString> causaDeLaCorte(const QString &texto) {
    static const QRegularExpression corte(u"^(\\d{1,4})-(\\d{2})-([A-Z]{2})(?:/\\d{2}[A-Z]?)?"_s + ecma::fin);
    const QRegularExpressionMatch m = corte.match(ecma::recortar(texto));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).rightJustified(4, u'0') + u'-' + m.captured(2) + u'-' + m.captured(3);
}

QCoro::Task<> abrirDestino(QWidget *contexto, DestinoCitado d) {
    QFuture<void> abierta;
    if (d.norma)
        abierta = abrirNormaCitada(contexto, kDesde, *d.norma, d.numero);
    else if (d.idArticulo)
        abierta = rutas::abrir(contexto, rutas::Articulo::porId(*d.idArticulo), {.desde = kDesde});
    else if (d.idConsulta)
        abierta = rutas::abrir(contexto, rutas::Consulta{*d.idConsulta}, {.desde = kDesde});
    else if (d.causa && !d.causa->isEmpty())
        abierta = abrirFicha(contexto, *d.causa, {}, false, kDesde);
    else
        co_return;
    co_await abierta;
}

} // namespace tavia::chat
