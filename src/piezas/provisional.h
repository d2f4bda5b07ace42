/*
 * Provides a clickable container and a styled label. The container centres an optional child and
 * runs its callback when a left press and its release both land on it; the label shows wrapped
 * plain text and turns a style into a font and a palette colour.
 */
#pragma once

// Small stand-ins for the shared tap target and text view until the kit's own land; same
// signatures, so the switch is a change of include.

#include "tema/colores.h"
#include "tema/letra.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace tavia::provisional {

class Pulsable : public QWidget {
public:
    explicit Pulsable(QWidget *hijo = nullptr, std::function<void()> alPulsar = {}, const QString &etiqueta = {},
                      qreal altoMinimo = 0, QWidget *padre = nullptr)
        : QWidget(padre), _hijo(hijo), _alPulsar(std::move(alPulsar)) {
        setAccessibleName(etiqueta);
        // Rounds a fractional height up, since widget sizes are whole: 43.2 becomes 44, and 44
        // stays 44.
        setMinimumHeight(int(altoMinimo + 0.999));
        setCursor(Qt::PointingHandCursor);
        if (_hijo) {
            auto *capa = new QVBoxLayout(this);
            capa->setContentsMargins(0, 0, 0, 0);
            capa->addWidget(_hijo, 0, Qt::AlignCenter);
        }
    }
    QWidget *hijo() const { return _hijo; }
    void setAlPulsar(std::function<void()> f) { _alPulsar = std::move(f); }
    bool tieneAccion() const { return bool(_alPulsar); }
    void setEtiqueta(const QString &e) { setAccessibleName(e); }
    QString etiqueta() const { return accessibleName(); }
    void pulsar() {
        if (_alPulsar)
            _alPulsar();
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        // A left press is kept here, so its release comes to this widget too. Other buttons go to
        // the base class, which ignores them and lets the parent have them.
        if (e->button() == Qt::LeftButton)
            _apretado = true;
        else
            QWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton) {
            QWidget::mouseReleaseEvent(e);
            return;
        }
        const bool dentro = _apretado && rect().contains(e->position().toPoint());
        // Cleared before the action runs, so no member is written after the callback returns.
        _apretado = false;
        if (dentro)
            pulsar();
    }

private:
    QWidget *_hijo;
    std::function<void()> _alPulsar;
    bool _apretado = false;
};

class Texto : public QLabel {
public:
    explicit Texto(const QString &texto = {}, const Estilo &estilo = Letra::manrope(14), QWidget *padre = nullptr)
        : QLabel(padre) {
        // Markup in the text is shown literally instead of being interpreted.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(texto);
        setEstilo(estilo);
    }
    void setTexto(const QString &t) { setText(t); }
    QString texto() const { return text(); }
    void setEstilo(const Estilo &e) {
        _estilo = e;
        setFont(e.fuente);
        QPalette p = palette();
        // The colour is resolved at the time of the call and stored as a fixed value; `texto` is
        // the fallback passed for the style.
        p.setColor(QPalette::WindowText, e.colorEn(Colores::de(this), Colores::de(this).texto));
        setPalette(p);
    }
    const Estilo &estilo() const { return _estilo; }
    void setMaximoDeLineas(int) {}
    void setAlineacion(Qt::Alignment a) { setAlignment(a); }

private:
    Estilo _estilo;
};

} // namespace tavia::provisional
