#pragma once

#include "piezas/capa_de_hoja.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace tavia {

class Navegador;

// One option of a picker: `valor` is what choosing it returns, `texto` what is shown (also what
// sorts and filters), `cuantas` a count the caller carries along (not shown).
struct OpcionDeHoja {
    QString valor;
    QString texto;
    std::optional<int> cuantas;

    bool operator==(const OpcionDeHoja &) const = default;
};

// The program's modal bottom sheet: an overlay over the nearest navigator, a veil behind, the
// panel at the bottom (at most 70 % of the window's height) under a title row. It closes with a
// value (from its content) or without one (close button, a tap on the veil, a downward drag, Esc,
// the back action, or its navigator going away), and reports exactly once.
class Hoja : public CapaDeHoja {
    Q_OBJECT
public:
    using AlTerminar = CapaDeHoja::AlTerminar;
    using Contenido = std::function<QWidget *(Hoja &hoja)>;

    // Opens a sheet over the navigator nearest to `contexto`. Without a navigator nothing opens
    // and `alTerminar` runs at once without a value.
    static Hoja *abrir(QWidget *contexto, const Contenido &contenido, const QString &titulo,
                       AlTerminar alTerminar);

    ~Hoja() override;

    // Closes the sheet with `valor` (none: dismissed). Only the first call counts.
    void cerrar(std::optional<QVariant> valor = std::nullopt);

    QWidget *contenido() const { return _contenido; }
    QString titulo() const { return _titulo; }

private:
    Hoja(Navegador *navegador, const QString &titulo, AlTerminar alTerminar);

    QString _titulo;
    QWidget *_contenido = nullptr;
};

// Shows a sheet whose content `contenido` builds; the content closes it with a value through
// Hoja::cerrar. The future holds that value, or none when the sheet was dismissed.
template <typename T>
QFuture<std::optional<T>> mostrarHoja(QWidget *contexto, const Hoja::Contenido &contenido,
                                      const QString &titulo) {
    auto promesa = std::make_shared<QPromise<std::optional<T>>>();
    promesa->start();
    QFuture<std::optional<T>> futuro = promesa->future();
    Hoja::abrir(contexto, contenido, titulo, [promesa](std::optional<QVariant> v) {
        std::optional<T> r;
        if (v && v->template canConvert<T>())
            r = v->template value<T>();
        promesa->addResult(r);
        promesa->finish();
    });
    return futuro;
}

// A single-choice picker: the chosen option's `valor`, or none when closed without a choice.
// With `ordenar`, options are sorted by their text (all-digit texts largest first).
QFuture<std::optional<QString>> elegirEnHoja(QWidget *contexto, const QList<OpcionDeHoja> &opciones,
                                             const QString &titulo, bool ordenar = true);

// A sheet that only explains; completes when it closes.
QFuture<void> explicarEnHoja(QWidget *contexto, const QString &texto, const QString &titulo);

} // namespace tavia
