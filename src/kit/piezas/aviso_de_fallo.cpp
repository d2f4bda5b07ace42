/*
 * Shows an error message beside a warning icon in a tinted, bordered box, and keeps the visible
 * text and the accessible name the same. Changing the message also announces it; showing or hiding
 * the box is left to the caller.
 */
#include "piezas/aviso_de_fallo.h"

#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/caja.h"
#include "piezas/parrafo.h"
#include "piezas/texto.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

AvisoDeFallo::AvisoDeFallo(const QString &mensaje, QWidget *padre) : QWidget(padre) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 12, 14, 12); // 13 by 11 of padding plus the border's pixel
    fila->setSpacing(10);
    const Estilo estilo = Letra::manrope(13.5, {.alto = 1.45, .color = &Colores::tinta});
    auto *icono = new Svg(iconoSvg(u"triangulo"), {{u"c"_s, Tinta(&Colores::tinta)}}, 14);
    auto *ic = new QVBoxLayout;
    // Centres the 14 px icon on the first line of text: a line of 13.5 × 1.45 = 19.575 px leaves
    // 2.79 above it, rounded to 3. The stretch below keeps it there when the message wraps.
    ic->setContentsMargins(0, qRound((estilo.altoDeLinea() - 14) / 2), 0, 0);
    ic->addWidget(icono);
    ic->addStretch(1);
    fila->addLayout(ic);
    _texto = new Texto(mensaje, estilo);
    fila->addWidget(_texto, 1);
    setAccessibleName(mensaje);
    marcarComoAviso(this);
    seguirAlTema(this);
}

void AvisoDeFallo::setMensaje(const QString &mensaje) {
    // Repeating the message on a banner already showing stays silent, but a hidden one is
    // announced again, since the same failure has come back.
    if (mensaje == _texto->texto() && !isHidden())
        return;
    _texto->setTexto(mensaje);
    setAccessibleName(mensaje);
    anunciar(this);
}

QString AvisoDeFallo::mensaje() const {
    return _texto->texto();
}

void AvisoDeFallo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::rojo), 11}.pintar(p, rect(), Colores::de());
}

} // namespace tavia
