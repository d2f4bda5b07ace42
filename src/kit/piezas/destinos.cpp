/*
 * Turns a destination into an identifier or a display name, and holds two values that announce
 * their changes by signal.
 */
#include "piezas/destinos.h"

using namespace Qt::StringLiterals;

namespace tavia {

QString texto(Destino d) {
    switch (d) {
    case Destino::inicio:
        return u"Destino.inicio"_s;
    case Destino::chat:
        return u"Destino.chat"_s;
    case Destino::compendio:
        return u"Destino.compendio"_s;
    case Destino::normativa:
        return u"Destino.normativa"_s;
    case Destino::radar:
        return u"Destino.radar"_s;
    case Destino::jurimetria:
        return u"Destino.jurimetria"_s;
    case Destino::perfil:
        return u"Destino.perfil"_s;
    }
    // The switch has no default, so the compiler can warn of an enumerator left out; this line
    // serves only values outside the enum.
    return {};
}

QString nombreDe(Destino d) {
    switch (d) {
    case Destino::inicio:
        return u"Inicio"_s;
    case Destino::chat:
        return u"Asistente"_s;
    case Destino::compendio:
        return u"Compendio"_s;
    case Destino::normativa:
        return u"Normativa"_s;
    case Destino::radar:
        return u"Radar"_s;
    case Destino::jurimetria:
        return u"Jurimetría"_s;
    case Destino::perfil:
        return u"Mi cuenta"_s;
    }
    return {};
}

void Contador::subir() {
    ++_valor;
    Q_EMIT cambio();
}

void PreguntaDelInicio::poner(std::optional<QString> pregunta) {
    // Stored before the signal, so a slot that calls valor() finds the new question, or none after
    // it was cleared.
    _valor = std::move(pregunta);
    Q_EMIT cambio();
}

} // namespace tavia
