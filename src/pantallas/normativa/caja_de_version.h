#pragma once

#include "tema/colores.h"

#include <QMarginsF>
#include <QWidget>

#include <optional>

namespace tavia::normativa {

// The box of one wording in a list of wordings: a fill with a solid or a dashed outline
// (radius 10; dashes 3 long every 6, each contour from its start) and, for the wording in force
// on the date asked, a green stripe down its left edge, clipped to the corners.
class CajaDeVersion : public QWidget {
    Q_OBJECT
public:
    struct Aspecto {
        Tinta relleno;
        Tinta borde;
        bool punteado = false;
        bool franja = false;
    };
    CajaDeVersion(QWidget *hijo, const Aspecto &aspecto, const QMarginsF &relleno, QWidget *padre = nullptr);

    const Aspecto &aspecto() const { return _aspecto; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Aspecto _aspecto;
};

} // namespace tavia::normativa
