#include "texto_limpio.h"

#include "patrones.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tavia::chat {

QString textoLimpio(const QString &texto) {
    constexpr auto kLineas = QRegularExpression::MultilineOption;
    // "\s" takes line breaks too: a blank line before a heading goes with its marker.
    static const QRegularExpression encabezado = reEcma(u"^\\s*#{1,6}\\s+", kLineas);
    static const QRegularExpression cita = reEcma(u"^\\s*>\\s?", kLineas);
    static const QRegularExpression raya = reEcma(u"^\\s*(?:-{3,}|\\*{3,}|_{3,})\\s*$", kLineas);
    static const QRegularExpression reglaDeTabla =
        reEcma(u"^\\s*\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?\\s*$", kLineas);
    static const QRegularExpression negrita(u"\\*\\*([^*]+)\\*\\*"_s);
    static const QRegularExpression cursiva = reEcma(u"(^|[^*])\\*([^*\\s][^*]*)\\*");
    static const QRegularExpression codigo(u"`([^`]+)`"_s);
    static const QRegularExpression saltos(u"\\n{3,}"_s);
    QString t = texto;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.remove(encabezado);
    t.remove(cita);
    t.remove(raya);
    t.remove(reglaDeTabla);
    t.replace(negrita, u"\\1"_s);
    t.replace(cursiva, u"\\1\\2"_s);
    t.replace(codigo, u"\\1"_s);
    t.replace(saltos, u"\n\n"_s);
    return ecma::recortar(t);
}

} // namespace tavia::chat
