#pragma once

#include "common/intentar.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavia {

// One action of a form, run the way every form runs it. It runs only while the form is not busy and
// its input is complete. From then on the form is busy (its button shows the busy text and does
// nothing) until the call has ended, whichever way it ends; the error is cleared at the start and,
// after a refusal or a failure, shows the server's message or the screen's sentence, brought into
// view when it lands outside the visible area. After every wait nothing is touched once the widget
// that owns the action is gone, so the action is a member of that widget (or of one of its
// descendants that goes with it).
class EnvioDeFormulario {
public:
    // How the form shows its state: the screen keeps what it shows.
    struct Vista {
        // Puts the form's error: a sentence, or none to clear it.
        std::function<void(std::optional<QString>)> error;
        // Draws the form from its state: busy, error and whatever an answer changed.
        std::function<void()> pintar;
        // The error as drawn, while there is one.
        std::function<QWidget *()> aviso;
    };

    EnvioDeFormulario(QWidget *dueno, Vista vista);

    bool ocupado() const { return _ocupado; }

    // The action's button as the state says: the busy text and no action while busy; otherwise its
    // text and, once the input is complete, `accion`.
    template <typename Boton>
    void ponerBoton(Boton *boton, const QString &textoOcupado, const QString &texto, bool listo,
                    std::function<void()> accion) const {
        boton->setTexto(_ocupado ? textoOcupado : texto);
        boton->setAlPulsar(!_ocupado && listo ? std::move(accion) : std::function<void()>());
    }

    // Runs the action unless the form is busy or its input is not complete (`listo`).
    // `llamada()` starts the call and returns its task. `alResponder(respuesta)` runs only while the
    // owner exists: it shows an answer that went through and returns none, or returns the sentence
    // of a refusal. It may be a coroutine (returning QCoro::Task<std::optional<QString>>), awaited
    // while the form stays busy; it checks its own QPointer after each of its own waits.
    // `siFalla` is the sentence when the call or `alResponder` raised (what was raised is logged):
    // a text, or a function of what was raised.
    // The lambdas capture by value, and the screen returns (or drops) this task rather than awaiting
    // it: GCC 12 destroys the captures of a lambda written in the same expression as a co_await twice.
    template <typename Llamada, typename AlResponder, typename SiFalla>
    QCoro::Task<> enviar(bool listo, Llamada llamada, AlResponder alResponder, SiFalla siFalla);

private:
    // Brings the error into view in the nearest scroll area when it is not wholly visible there.
    void _traerALaVista() const;

    QPointer<QWidget> _dueno;
    Vista _vista;
    bool _ocupado = false;
};

template <typename Llamada, typename AlResponder, typename SiFalla>
QCoro::Task<> EnvioDeFormulario::enviar(bool listo, Llamada llamada, AlResponder alResponder,
                                        SiFalla siFalla) {
    if (_ocupado || !listo || !_dueno)
        co_return;
    _ocupado = true;
    _vista.error(std::nullopt);
    _vista.pintar();

    const QPointer<QWidget> dueno = _dueno;
    // Started inside a coroutine of its own, so that even a call that raises before its first wait
    // ends as a failure of the form.
    using Tarea = std::invoke_result_t<Llamada &>;
    auto intento = co_await svc::intentar([](Llamada &l) -> Tarea { co_return co_await l(); }(llamada));
    if (!dueno)
        co_return;

    std::exception_ptr fallo = intento.fallo;
    std::optional<QString> frase;
    if (!fallo) {
        using Leida = std::invoke_result_t<AlResponder &, decltype(std::move(*intento.valor))>;
        if constexpr (std::is_same_v<Leida, QCoro::Task<std::optional<QString>>>) {
            auto leida = co_await svc::intentar(alResponder(std::move(*intento.valor)));
            if (!dueno)
                co_return;
            fallo = leida.fallo;
            if (!fallo)
                frase = std::move(*leida.valor);
        } else {
            try {
                frase = alResponder(std::move(*intento.valor));
            } catch (...) {
                fallo = std::current_exception();
            }
            if (fallo)
                svc::Errores::anotar(fallo);
            if (!dueno) // what it did may have closed the screen
                co_return;
        }
    }
    if (fallo) {
        if constexpr (std::is_invocable_v<SiFalla &, std::exception_ptr>)
            frase = siFalla(fallo);
        else
            frase = QString(siFalla);
    }
    if (frase)
        _vista.error(frase);
    _ocupado = false;
    _vista.pintar();
    if (frase)
        _traerALaVista();
}

} // namespace tavia
