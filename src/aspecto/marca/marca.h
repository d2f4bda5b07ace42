#pragma once

#include "marca/svg.h"
#include "tema/letra.h"

#include <optional>
#include <QVariantAnimation>
#include <QWidget>

namespace tavia {

// The brand's isotype: six spokes and three rim lines from a hub, five nodes and a magenta top node.
class Isotipo : public Svg {
    Q_OBJECT
public:
    static const QString kSvg;

    explicit Isotipo(qreal tamano, std::optional<Tinta> color = std::nullopt, QWidget *padre = nullptr);
    void setColor(std::optional<Tinta> color);

    static Colorido colorido(std::optional<Tinta> color);
};

// The isotype in a small tinted box that turns once every 2.4 s while the assistant works:
// 34 × 34 with a 22 mark on windows at least 768 wide, 18 × 18 with an 11 mark otherwise.
// Upright and magenta at rest; never turns when the platform asks for less motion.
class IsotipoQueGira : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMsPorVuelta = 2400;

    explicit IsotipoQueGira(bool girando = false, QWidget *padre = nullptr);

    void setGirando(bool girando);
    bool girando() const { return _girando; }
    // Fraction of a turn now drawn (0 when upright).
    qreal giro() const;
    int tamanoDeLaCaja() const;
    int tamanoDelIsotipo() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _ajustar();

    bool _girando{};
    QVariantAnimation *_vuelta = nullptr; // created on first use
};

// "Tav" in ink and "IA" in the accent magenta.
class Logotipo : public QWidget {
    Q_OBJECT
public:
    explicit Logotipo(qreal tamano, QWidget *padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Estilo _estilo;
};

// The isotype and the logotype in a row, centred vertically, as wide as they need.
class Marca : public QWidget {
    Q_OBJECT
public:
    Marca(qreal isotipo, qreal texto, qreal separacion, QWidget *padre = nullptr);
};

// A page heading led by a 22 isotype, 10 before the title.
class ConElIsotipo : public QWidget {
    Q_OBJECT
public:
    explicit ConElIsotipo(QWidget *titulo, QWidget *padre = nullptr);
};

// The logo of the outside assistant the service can be used from: its light or dark picture by
// brightness, fitted into 44 × 44 and centred.
class LogoDeOtroAsistente : public Svg {
    Q_OBJECT
public:
    LogoDeOtroAsistente(QString svgClaro, QString svgOscuro, QWidget *padre = nullptr);

private:
    QString _claro;
    QString _oscuro;
};

} // namespace tavia
