#pragma once

#include "proxy/compendio.h"

#include <optional>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tavia {

class CajaDeFiltrar;

// The display name of a category value: "Mother — Child" for a child whose mother is listed, its
// own label otherwise, the value itself when no category carries it.
QString nombreDeCategoria(const QList<compendio::Categoria> &categorias, const QString &valor);

// One root of the two-level tree with the children to show under it.
struct Rama {
    compendio::Categoria madre;
    QList<compendio::Categoria> hijas;
};

// The branches to list for a filter text (accents and case do not matter): roots with cases of
// their own or of a child, each with its children that have cases, sorted by label.
QList<Rama> ramasDeCategorias(const QList<compendio::Categoria> &categorias, const QString &filtro);

// Whether a root shows its children: as the user last set it, else while a filter is typed or
// when it is the chosen value.
bool ramaAbierta(const Rama &rama, const QString &filtro, const QString &elegida,
                 const QHash<QString, bool> &puestas);

// The searchable category tree of the category sheet.
class ArbolDeCategorias : public QWidget {
    Q_OBJECT
public:
    ArbolDeCategorias(QList<compendio::Categoria> categorias, QString elegida,
                      std::function<void(const QString &)> alElegir, QWidget *padre = nullptr);

    CajaDeFiltrar *filtro() const { return _filtro; }
    void filtrar(const QString &texto);
    // Folds or unfolds a root as its leading target does.
    void alternar(const QString &valorDeLaMadre);
    const QList<Rama> &ramas() const { return _ramas; }
    bool abierta(const QString &valorDeLaMadre) const;

private:
    void _construir();

    QList<compendio::Categoria> _categorias;
    QString _elegida;
    std::function<void(const QString &)> _alElegir;
    QString _texto;
    QHash<QString, bool> _puestas;
    QList<Rama> _ramas;
    CajaDeFiltrar *_filtro = nullptr;
    QWidget *_lista = nullptr;
    QWidget *_desplazable = nullptr;
    QVBoxLayout *_filas = nullptr;
};

// Lets the user pick a category from a sheet; none when the sheet is closed without a choice.
QFuture<std::optional<QString>> elegirCategoria(QWidget *contexto,
                                                const QList<compendio::Categoria> &categorias);

} // namespace tavia
