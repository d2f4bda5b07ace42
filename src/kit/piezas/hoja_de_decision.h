#pragma once

#include "piezas/caja.h"
#include "piezas/capa_de_hoja.h"
#include "piezas/pulsable.h"
#include "tema/letra.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

// A button of a sheet or an inline form: its text centred with 11 around it on a rounded box,
// at least 44 high.
class BotonPlano : public Pulsable {
    Q_OBJECT
public:
    BotonPlano(const QString &texto, const Aspecto &aspecto, const Estilo &estilo,
               std::function<void()> alPulsar = {}, QWidget *padre = nullptr);

    // The secondary look: accent-tinted fill with the standard border, ink text.
    static BotonPlano *secundario(const QString &texto, std::function<void()> alPulsar = {});
    // The main look: a fixed fill (magenta unless given) with the dark ink written on magenta.
    static BotonPlano *principal(const QString &texto, std::function<void()> alPulsar = {},
                                 std::optional<Tinta> relleno = std::nullopt);

    void setTexto(const QString &texto);
    QString texto() const { return _texto; }
    void setAspecto(const Aspecto &aspecto);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _texto;
    Aspecto _aspecto;
    Estilo _estilo;
};

// A modal sheet that asks for one of two answers: a panel at the bottom of the screen over the
// veil, with a handle, the caller's content and a row of two equal buttons (the second answer on
// the left, the main one on the right). It closes with true (main), false (second) or none (a tap
// on the veil, Esc, the back key, or the screen it was opened for going away), and reports once.
class HojaDeDecision : public CapaDeHoja {
    Q_OBJECT
public:
    static constexpr qreal kTope = 0.85;     // of the screen's height
    static constexpr int kAnchoMaximo = 640; // wide windows keep the panel readable

    ~HojaDeDecision() override;

    // Shows the sheet over the screen of `contexto`; without it (gone already) nothing is shown and
    // the answer is none. `separacion`: the space between the content and the buttons.
    static QCoro::Task<std::optional<bool>> preguntar(QPointer<QWidget> contexto, QWidget *contenido,
                                                      QString secundario, QString principal, int separacion);

    void cerrar(std::optional<bool> respuesta);

    BotonPlano *botonPrincipal() const { return _principal; }
    BotonPlano *botonSecundario() const { return _secundario; }

protected:
    int altoDeseado(int ancho) const override;

private:
    HojaDeDecision(QWidget *anfitrion, QWidget *contenido, const QString &secundario,
                   const QString &principal, int separacion, AlTerminar alTerminar);

    QWidget *_dentro = nullptr;
    BotonPlano *_secundario = nullptr;
    BotonPlano *_principal = nullptr;
};

} // namespace tavia
