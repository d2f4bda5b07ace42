#include "bienvenida.h"

#include "marca/marca.h"
#include "piezas/boton_magenta.h"
#include "piezas/disposicion.h"
#include "piezas/parrafo.h"
#include "piezas/texto.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

constexpr int kAnchoEnTableta = 520;

// Caps a block's width at `tope` and centres it; `tope` 0 leaves the full width.
class Tope : public QWidget {
public:
    Tope(QWidget *hijo) : _hijo(hijo) {
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(hijo);
        setSizePolicy(QSizePolicy::Expanding, hijo->sizePolicy().verticalPolicy());
    }
    void setTope(int tope) { _hijo->setMaximumWidth(tope > 0 ? tope : QWIDGETSIZE_MAX); }

private:
    QWidget *_hijo = nullptr;
};

} // namespace

BienvenidaPage::BienvenidaPage(bool conAlta, std::function<void()> alEntrar, std::function<void()> alCrear,
                               QWidget *padre)
    : QWidget(padre) {
    // Its background covers every pixel of it: what lies under it (the window's background and the
    // frame's) is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    seguirAlTema(this);

    // The top block: the brand, the caption, the title and the promise.
    auto *arriba = new QWidget;
    auto *a = new QVBoxLayout(arriba);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(0);
    a->addWidget(new Marca(30, 21, 10), 0, Qt::AlignLeft);
    a->addSpacing(40);
    a->addWidget(new Texto(u"INTELIGENCIA LEGAL DEL ECUADOR"_s,
                           Letra::mono(10, {.color = &Colores::apagado, .em = 0.16})));
    a->addSpacing(14);
    auto *titulo = new Parrafo({Trozo{u"El criterio jurídico,\u2028"_s, {}, {}, false, {}},
                                Trozo{u"potenciado por IA"_s, {}, Tinta(&Colores::magenta), false, {}}},
                               Letra::manrope(31, {.alto = 1.12, .color = &Colores::tinta, .peso = 800}));
    titulo->setAccessibleName(u"El criterio jurídico, potenciado por IA"_s);
    a->addWidget(titulo);
    a->addSpacing(18);
    const Estilo parrafo = Letra::manrope(14, {.alto = 1.55, .color = &Colores::texto});
    auto *promesa =
        new Texto(u"TavIA responde tus consultas con la ley y la jurisprudencia viva del Ecuador, y cita "
                  "cada norma y cada sentencia con su número y su fecha, para que puedas comprobarlo\u00A0"
                  "todo."_s,
                  parrafo);
    promesa->setMaximumWidth(qCeil(32 * QFontMetricsF(parrafo.fuente).horizontalAdvance(u'0')));
    // In a row, so that its height is measured at its capped width.
    auto *filaDePromesa = new QHBoxLayout;
    filaDePromesa->setContentsMargins(0, 0, 0, 0);
    filaDePromesa->addWidget(promesa, 1);
    filaDePromesa->addStretch(0);
    a->addLayout(filaDePromesa);
    a->addStretch(1);
    _contenidoArriba = arriba;
    _arriba = new Tope(arriba);

    // The bottom block: the way in.
    auto *abajo = new QWidget;
    auto *b = new QVBoxLayout(abajo);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(0);
    b->addStretch(1);
    if (conAlta) {
        _crear = new BotonMagenta(
            u"Crear cuenta gratis"_s,
            [alCrear] {
                if (alCrear)
                    alCrear();
            },
            12);
        _crear->setEtiqueta(u"Crear cuenta gratis"_s);
        b->addWidget(_crear);
        b->addSpacing(10);
    }
    auto *linea = new QWidget;
    auto *l = new QHBoxLayout(linea);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);
    l->addWidget(new Texto(u"¿Ya tienes cuenta? "_s, Letra::manrope(14, {.color = &Colores::texto})), 0,
                 Qt::AlignVCenter);
    auto *inicia =
        new Texto(u"Inicia sesión"_s, Letra::manrope(14, {.color = &Colores::magenta, .peso = 700}));
    _entrar = new Pulsable(
        inicia,
        [alEntrar] {
            if (alEntrar)
                alEntrar();
        },
        u"Inicia sesión"_s, 44);
    _entrar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _entrar->rodearTexto(inicia);
    static_cast<QBoxLayout *>(_entrar->layout())->setAlignment(inicia, Qt::AlignVCenter);
    l->addWidget(_entrar, 0, Qt::AlignVCenter);
    l->addStretch(1);
    b->addWidget(linea);
    _abajo = new Tope(abajo);

    _capa = new QVBoxLayout(this);
    _capa->setSpacing(0);
    _capa->addWidget(_arriba);
    _capa->addWidget(_abajo, 1);
    new VigiaDeVentana(this, [this] { _disponer(); });
    _disponer();
}

void BienvenidaPage::_disponer() {
    auto *arriba = static_cast<Tope *>(_arriba);
    auto *abajo = static_cast<Tope *>(_abajo);
    switch (Tamano::de(this)) {
    case Tamano::telefono:
        _capa->setContentsMargins(28, 38, 28, 30);
        _capa->setSpacing(0);
        _arriba->setFixedHeight(376 - 38);
        arriba->setTope(0);
        abajo->setTope(0);
        break;
    case Tamano::ipadVertical:
    case Tamano::ipadHorizontal: {
        const bool vertical = Tamano::de(this) == Tamano::ipadVertical;
        _capa->setContentsMargins(28, vertical ? 76 : 54, 28, 40);
        _capa->setSpacing(vertical ? 60 : 46);
        // The block is as high as its content at the width it gets.
        const int ancho = qMin(width() - 56, kAnchoEnTableta);
        _arriba->setFixedHeight(_contenidoArriba->heightForWidth(qMax(ancho, 1)));
        arriba->setTope(kAnchoEnTableta);
        abajo->setTope(kAnchoEnTableta);
        break;
    }
    }
}

void BienvenidaPage::resizeEvent(QResizeEvent *) {
    _disponer();
}

void BienvenidaPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    rellenarConHero(p, rect(), Colores::de());
}

} // namespace tavia
