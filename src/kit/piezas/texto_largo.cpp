#include "piezas/texto_largo.h"

#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/colores.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

TextoLargo::TextoLargo(const QString &texto, const Estilo &estilo, int maximoDeLineas, QWidget *padre)
    : QWidget(padre), _maximo(maximoDeLineas) {
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _texto = new Texto(texto, estilo, this);
    _texto->setMaximoDeLineas(_maximo);
    columna->addWidget(_texto);

    _rotulo = new Texto(u"Ver más"_s, Letra::manrope(12.5, {.color = &Colores::magenta}));
    _rotulo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *conMargen = new QWidget;
    auto *margen = new QVBoxLayout(conMargen);
    margen->setContentsMargins(0, 4, 0, 2);
    margen->addWidget(_rotulo);
    _enlace = new Pulsable(
        conMargen, [this] { alternar(); }, {}, 0, this);
    _enlace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _enlace->rodearTexto(_rotulo);
    columna->addWidget(_enlace, 0, Qt::AlignLeft);

    // Learned from the layout: a text cut by the limit shows the link once it has been laid out.
    connect(_texto, &Texto::seSaleCambio, this, [this](bool seSale) {
        if (_abierto)
            return;
        _seSale = seSale;
        _actualizar();
    });
    _seSale = _texto->seSale();
    _actualizar();
}

QString TextoLargo::textoDelEnlace() const {
    return _enlace->isVisibleTo(this) ? _rotulo->texto() : QString();
}

void TextoLargo::alternar() {
    _abierto = !_abierto;
    _texto->setMaximoDeLineas(_abierto ? 0 : _maximo);
    _actualizar();
}

void TextoLargo::_actualizar() {
    _rotulo->setTexto(_abierto ? u"Ver menos"_s : u"Ver más"_s);
    _enlace->setVisible(_seSale || _abierto);
    updateGeometry();
}

} // namespace tavia
