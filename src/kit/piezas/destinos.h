#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace tavia {

// The places of the main page, in the order of its stack.
enum class Destino { inicio, chat, compendio, normativa, radar, jurimetria, perfil };

inline constexpr std::array<Destino, 7> kDestinos{Destino::inicio,    Destino::chat,  Destino::compendio,
                                                  Destino::normativa, Destino::radar, Destino::jurimetria,
                                                  Destino::perfil};

// "Destino.inicio", …
QString texto(Destino d);
// The name a person reads: "Inicio", "Asistente", …, "Mi cuenta".
QString nombreDe(Destino d);
inline size_t qHash(Destino d, size_t semilla = 0) noexcept {
    return ::qHash(int(d), semilla);
}

// A number that the main page raises to ask a destination to reload (the chat's history, the
// radar board); the destination listens to `cambio`.
class Contador : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int valor() const { return _valor; }
    void subir();

Q_SIGNALS:
    void cambio();

private:
    int _valor = 0;
};

// The question typed on the home screen, waiting for the chat; none when there is none.
class PreguntaDelInicio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString> &valor() const { return _valor; }
    // Every question put is announced, the same text twice included.
    void poner(std::optional<QString> pregunta);

Q_SIGNALS:
    void cambio();

private:
    std::optional<QString> _valor;
};

} // namespace tavia
