#pragma once

#include <functional>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tavia {
class Pulsable;
}

namespace tavia::chat {

class Hace;

// The row of actions under a message: copy it as plain text, read it aloud (or stop reading it),
// report it (answers only) and how long ago it came. Under the user's question it stands at the
// end of the line, under an answer at its start; it wraps when narrow.
class AccionesDeLaRespuesta : public QWidget {
    Q_OBJECT
public:
    struct Configuracion {
        QString texto; // as stored, with its markup
        std::optional<QDateTime> fecha;
        bool aLaDerecha = false;
        std::function<void()> alReportar;
    };

    explicit AccionesDeLaRespuesta(Configuracion configuracion, QWidget *padre = nullptr);
    // Stops the reading of its own text.
    ~AccionesDeLaRespuesta() override;

    static constexpr int kMsDeCopiado = 1600;

    // The actions in order: copy, read aloud, and report when given.
    QList<Pulsable *> acciones() const { return _acciones; }
    bool copiado() const { return _copiado; }
    Hace *hace() const { return _hace; }

private:
    void _copiar();
    void _leer();
    void _mostrar();

    Configuracion _config;
    bool _copiado = false;
    QTimer _confirmacion;
    QList<Pulsable *> _acciones;
    Hace *_hace = nullptr;
};

} // namespace tavia::chat
