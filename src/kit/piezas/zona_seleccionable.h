#pragma once

#include <QWidget>

namespace tavia {

// A region whose texts the user can select and copy: the text blocks in it as one selection
// across the page, and labels (outside tap targets) each by itself. Pieces ask `en` whether they
// sit in one.
class ZonaSeleccionable : public QWidget {
    Q_OBJECT
public:
    explicit ZonaSeleccionable(QWidget *hijo, QWidget *padre = nullptr);
    static bool en(const QWidget *w);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void _seguir(QObject *o);
};

} // namespace tavia
