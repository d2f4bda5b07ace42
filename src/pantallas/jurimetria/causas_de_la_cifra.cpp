#include "causas_de_la_cifra.h"

#include "common/intentar.h"
#include "piezas/busqueda.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/fila_de_causa.h"
#include "piezas/navegacion.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia {

namespace {

// The header: the back link to the statistics, the figure's title and its subtitle, over a soft
// line.
class CabeceraDeLaCifra : public QWidget {
public:
    CabeceraDeLaCifra(const QString &titulo, const QString &subtitulo, EnlaceDeVuelta *vuelta) {
        auto *capa = new QVBoxLayout(this);
        capa->setContentsMargins(16, 0, 16, 11);
        capa->setSpacing(0);
        capa->addWidget(vuelta, 0, Qt::AlignLeft);
        auto *t = new Texto(
            titulo, Letra::manrope(13, {.alto = {}, .color = Tinta(&Colores::tinta), .em = 0, .peso = 600}));
        t->setMaximoDeLineas(2);
        capa->addWidget(t);
        if (!subtitulo.isEmpty())
            capa->addWidget(new Texto(
                subtitulo,
                Letra::manrope(11, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400})));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
    }
};

} // namespace

CausasDeLaCifra::CausasDeLaCifra(const QString &titulo, const QString &subtitulo,
                                 jurimetria::FiltroDeLaCifra filtro, const compendio::Compendio &compendio,
                                 QWidget *padre)
    : QWidget(padre), _titulo(titulo), _filtro(std::move(filtro)), _compendio(compendio),
      _modelo(new ModeloDeCausas(this)) {
    setAccessibleName(titulo);
    _vuelta = new EnlaceDeVuelta;
    _vuelta->setTexto(u"Jurimetría"_s);
    _vuelta->setEtiqueta(u"Volver a la jurimetría"_s);
    _vuelta->setAlPulsar([this] {
        if (Navegador *n = Navegador::de(this); n && n->paginas() > 1)
            n->cerrar();
    });

    OpcionesDeBusqueda opciones;
    opciones.pista = u"Busque dentro de estas causas…"_s;
    opciones.textoDelBoton = u"Buscar"_s;
    opciones.alBuscar = [this] { buscar(); };
    opciones.alBorrar = [this] {
        _caja->controlador()->clear();
        buscar(QString());
    };
    _caja = new CajaDeBusqueda(opciones);
    _caja->controlador()->setAccessibleName(u"Buscar dentro de estas causas"_s);

    _textoDelError = new TextoDeFallo(QString());
    _lugarDeEspera = new QWidget;
    auto *capaDeEspera = new QVBoxLayout(_lugarDeEspera);
    capaDeEspera->setContentsMargins(0, 0, 0, 0);
    _cuentas =
        new Texto({}, Letra::mono(11, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400}));
    _lista = new ListaDeCausas(_modelo);
    _lista->setAlAbrir([this](int fila) { _abrir(fila); });
    _ninguna = new Texto(
        {}, Letra::manrope(12.5, {.alto = 1.55, .color = Tinta(&Colores::texto), .em = 0, .peso = 400}));
    _lugarDelMas = new QWidget;
    auto *capaDelMas = new QVBoxLayout(_lugarDelMas);
    capaDelMas->setContentsMargins(0, 0, 0, 0);

    auto *cuerpo = new CuerpoDeDetalle(
        {_caja, _textoDelError, _lugarDeEspera, _cuentas, _lista, _ninguna, _lugarDelMas}, false, 1280);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(new CabeceraDeLaCifra(titulo, subtitulo, _vuelta));
    capa->addWidget(cuerpo, 1);

    _mostrar();
    pedir(0);
}

void CausasDeLaCifra::buscar(std::optional<QString> texto) {
    _texto = texto.value_or(_caja->controlador()->text()).trimmed();
    pedir(0);
}

void CausasDeLaCifra::pedir(qint64 desde) {
    const quint64 numero = ++_pedidos;
    _cargando = true;
    _error.reset();
    _mostrar();
    _pedir(numero, desde, _texto);
}

QCoro::Task<> CausasDeLaCifra::_pedir(quint64 numero, qint64 desde, QString texto) {
    QPointer<CausasDeLaCifra> yo = this;
    const compendio::Compendio &cliente = _compendio;
    const auto r = co_await svc::intentar(cliente.causasDeLaCifra(desde, _filtro, texto));
    if (!yo || numero != _pedidos)
        co_return;
    if (r.valor) {
        if (!r.valor->hasErrors() && r.valor->data) {
            if (desde > 0 && _resultado) {
                const int antes = int(_resultado->filas.size());
                _resultado = _resultado->conMas(*r.valor->data);
                _modelo->agregar(_resultado->filas.mid(antes), _resultado->rotulosPorMateria);
            } else {
                _resultado = r.valor->data;
                _modelo->poner(_resultado->filas, _resultado->rotulosPorMateria);
            }
        } else {
            _error = loQueDijo(r.valor->messages, kNoSePudo);
            if (desde == 0) {
                _resultado.reset();
                _modelo->poner({}, {});
            }
        }
    } else {
        _error = kNoSePudo;
    }
    _cargando = false;
    _mostrar();
}

QString CausasDeLaCifra::cuentas() const {
    return _cuentas->isVisibleTo(this) ? _cuentas->texto() : QString();
}

QString CausasDeLaCifra::error() const {
    return _textoDelError->isVisibleTo(this) ? _textoDelError->texto() : QString();
}

QString CausasDeLaCifra::ninguna() const {
    return _ninguna->isVisibleTo(this) ? _ninguna->texto() : QString();
}

void CausasDeLaCifra::_mostrar() {
    _textoDelError->setVisible(_error.has_value());
    _textoDelError->setTexto(_error.value_or(QString()));

    const bool espera = !_resultado && !_error;
    if (espera && !_espera) {
        _espera = new EsperaConTope(
            [this] { pedir(0); },
            new Texto(
                u"Trayendo las causas…"_s,
                Letra::manrope(12.5, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400})));
        _lugarDeEspera->layout()->addWidget(_espera);
    } else if (!espera && _espera) {
        _espera->deleteLater();
        _espera = nullptr;
    }
    _lugarDeEspera->setVisible(espera);

    const bool hay = _resultado.has_value();
    _cuentas->setVisible(hay);
    _lista->setVisible(hay && !_resultado->filas.isEmpty());
    if (hay) {
        QStringList partes{compendio::cuantasCausas(*_resultado)};
        if (const auto res = compendio::cuantasResoluciones(*_resultado))
            partes.append(*res);
        if (!_texto.isEmpty())
            partes.append(u"acotadas por «"_s + _texto + u"»"_s);
        _cuentas->setTexto(partes.join(u" · "_s));
    }
    const bool ninguna = hay && _resultado->filas.isEmpty() && !_cargando;
    _ninguna->setVisible(ninguna);
    _ninguna->setTexto(_texto.isEmpty()
                           ? u"Ninguna causa casa con esta cifra."_s
                           : QString(u"Ninguna de estas causas casa con «"_s + _texto + u"»."_s));

    const bool conMas = hay && _resultado->siguiente.has_value();
    const QString textoDelMas = _cargando ? u"Cargando…"_s : u"Cargar 30 causas más"_s;
    if (_mas && (!conMas || _mas->etiqueta() != textoDelMas)) {
        const bool conFoco = _mas->hasFocus();
        _mas->hide();
        _mas->deleteLater();
        _mas = nullptr;
        if (conMas && conFoco)
            setFocus();
    }
    if (conMas && !_mas) {
        _mas = new EnlaceCentrado(
            textoDelMas,
            [this] {
                if (!_cargando && _resultado && _resultado->siguiente)
                    pedir(*_resultado->siguiente);
            },
            12, 10);
        _mas->setEnabled(!_cargando);
        _lugarDelMas->layout()->addWidget(_mas);
    }
    _lugarDelMas->setVisible(conMas);
}

void CausasDeLaCifra::_abrir(int fila) {
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    rutas::abrir(
        this,
        rutas::Ficha{.idCausa = _modelo->causa(fila).causa, .ids = _modelo->ids(), .soloRevisadas = true},
        rutas::Como{.modo = rutas::Como::Modo::apilar, .desde = _titulo});
}

} // namespace tavia
