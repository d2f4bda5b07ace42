#pragma once

// Small helpers that every radar screen lays its pieces out with.

#include "piezas/capas.h"
#include "tema/letra.h"

#include <QLayout>
#include <QList>
#include <QString>

class QVBoxLayout;
class QHBoxLayout;
class QWidget;

namespace tavia {
class Texto;
}

namespace tavia::radar {

// A plain text in a style; service text is never read as markup.
Texto *texto(const QString &t, const Estilo &estilo, QWidget *padre = nullptr);
// A row on `w` with no margins and the given gap; columns are the kit's `columnaEn`.
QHBoxLayout *filaEn(QWidget *w, int separacion = 0);

// A row that wraps onto more lines when its items do not fit; items keep their preferred size and
// are centred on their line when `centrar` is set, else top-aligned.
class FilaQueSeParte : public QLayout {
public:
    FilaQueSeParte(qreal separacion, qreal entreLineas, bool centrar = true, QWidget *padre = nullptr);
    ~FilaQueSeParte() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int i) const override { return _items.value(i); }
    QLayoutItem *takeAt(int i) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    void setGeometry(const QRect &r) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int _disponer(const QRect &r, bool aplicar) const;
    QList<QLayoutItem *> _items;
    qreal _separacion{};
    qreal _entreLineas{};
    bool _centrar{};
};

} // namespace tavia::radar
