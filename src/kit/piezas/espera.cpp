#include "piezas/espera.h"
#include "piezas/para_pruebas.h"

#include "piezas/caja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

std::chrono::milliseconds &topeDePrueba() {
    static std::chrono::milliseconds t{0};
    return t;
}

constexpr qreal kRelleno = 15 + 1; // padding plus the border's pixel
constexpr qreal kAltoDeBarra = 9;
constexpr qreal kEntreBarras = 8;

} // namespace

Esqueleto::Esqueleto(int lineas, QWidget *padre) : QWidget(padre), _lineas(qMax(0, lineas)) {
    setProperty("tavia.oculto", true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    seguirAlTema(this);
}

QSize Esqueleto::sizeHint() const {
    const qreal barras = _lineas > 0 ? _lineas * kAltoDeBarra + (_lineas - 1) * kEntreBarras : 0;
    return QSize(qCeil(2 * kRelleno), qCeil(2 * kRelleno + barras));
}

QList<QRectF> Esqueleto::barras() const {
    QList<QRectF> r;
    const qreal ancho = qMax<qreal>(0, width() - 2 * kRelleno);
    for (int i = 0; i < _lineas; ++i) {
        const qreal w = i == _lineas - 1 ? ancho * 0.62 : ancho;
        r.append(QRectF(kRelleno, kRelleno + i * (kAltoDeBarra + kEntreBarras), w, kAltoDeBarra));
    }
    return r;
}

void Esqueleto::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const Colores &c = Colores::de();
    Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 11}.pintar(p, rect(), c);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.acentoTenue);
    for (const QRectF &b : barras())
        p.drawRoundedRect(b, kAltoDeBarra / 2, kAltoDeBarra / 2);
}

void paraPruebas::fijarTopeDeEspera(std::chrono::milliseconds tope) {
    topeDePrueba() = tope;
}

std::chrono::milliseconds EsperaConTope::topeEfectivo() {
    return topeDePrueba().count() > 0 ? topeDePrueba() : kTope;
}

QWidget *avisoConReintento(std::function<void()> alReintentar, Pulsable **boton) {
    auto *contenido = new QWidget;
    auto *fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    fila->addWidget(new Texto(u"No se pudo cargar."_s, Letra::manrope(12.5, {.color = &Colores::texto})), 1,
                    Qt::AlignVCenter);
    auto *etiqueta =
        new Texto(u"Reintentar"_s, Letra::manrope(11.5, {.color = &Colores::tintaMedia, .peso = 600}));
    etiqueta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *chip = new Caja(etiqueta, Aspecto{Tinta(&Colores::acentoTenue), Tinta(&Colores::borde), 8},
                          QMarginsF(12, 7, 12, 7));
    auto *reintentar = new Pulsable(chip, std::move(alReintentar), u"Reintentar"_s);
    reintentar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fila->addWidget(reintentar, 0, Qt::AlignVCenter);
    if (boton)
        *boton = reintentar;
    return new Caja(contenido, Aspecto{Tinta(&Colores::hundido), Tinta(&Colores::bordeSuave), 11},
                    QMarginsF(15, 15, 15, 15));
}

EsperaConTope::EsperaConTope(std::function<void()> alReintentar, QWidget *espera, QWidget *padre)
    : QWidget(padre), _alReintentar(std::move(alReintentar)), _espera(espera) {
    // Only the part shown counts for the size, so a box, not a stack.
    _pila = new QVBoxLayout(this);
    _pila->setContentsMargins(0, 0, 0, 0);
    _pila->setSpacing(0);
    if (_espera)
        _pila->addWidget(_espera);

    _aviso = avisoConReintento(
        [this] {
            // Back to the placeholder at once, then the caller's retry.
            _armar();
            if (_alReintentar)
                _alReintentar();
        },
        &_reintentar);
    _pila->addWidget(_aviso);

    _tope.setSingleShot(true);
    connect(&_tope, &QTimer::timeout, this, &EsperaConTope::_vencer);
    _armar();
}

void EsperaConTope::setEspera(QWidget *espera) {
    if (espera == _espera)
        return;
    if (_espera) {
        _pila->removeWidget(_espera);
        _espera->deleteLater();
    }
    _espera = espera;
    if (_espera)
        _pila->insertWidget(0, _espera);
    _mostrar();
}

void EsperaConTope::_mostrar() {
    if (_espera)
        _espera->setVisible(!_vencida);
    _aviso->setVisible(_vencida);
}

void EsperaConTope::_armar() {
    _tope.stop();
    _vencida = false;
    _mostrar();
    _tope.start(topeEfectivo());
}

void EsperaConTope::_vencer() {
    _vencida = true;
    _mostrar();
}

} // namespace tavia
