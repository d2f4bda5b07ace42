#include "lo_que_declaro_la_corte.h"

#include "piezas/abrir.h"
#include "piezas/detalle.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "piezas/texto_largo.h"
#include "piezas_de_normativa.h"
#include "proxy/pdf_del_servidor.h"
#include "tema/letra.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

namespace {

QWidget *raya() {
    auto *r = new Caja(new QWidget, {.relleno = &Colores::bordeSuave, .borde = std::nullopt, .radio = 0}, {});
    r->setFixedHeight(1);
    return r;
}

} // namespace

void verLaSentencia(QWidget *contexto, const Pronunciamiento &p, const QString &deDonde) {
    const QString direccion = p.documento.value_or(QString()).trimmed();
    const QString titulo = QString(u"Sentencia "_s + p.sentencia.value_or(QString())).trimmed();
    // The court's documents live on other hosts: fetched without session or identity, and only
    // when the address is one the program may ask at all.
    verPdf(
        contexto, deDonde,
        [direccion]() -> QCoro::Task<std::optional<PdfDelServidor>> {
            return PdfDelServidor::deDireccion(direccion);
        },
        titulo);
}

LoQueDeclaroLaCorte::LoQueDeclaroLaCorte(const QList<Pronunciamiento> &pronunciamientos,
                                         const QString &deDonde, QWidget *padre)
    : QWidget(padre), _deDonde(deDonde) {
    for (const Pronunciamiento &p : pronunciamientos)
        if (p.normaEntera)
            _enOrden.append(p);
    for (const Pronunciamiento &p : pronunciamientos)
        if (!p.normaEntera)
            _enOrden.append(p);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    if (_enOrden.isEmpty()) {
        hide();
        return;
    }
    _contenido = new QWidget;
    _capa = new QVBoxLayout(_contenido);
    _capa->setContentsMargins(0, 0, 0, 0);
    _capa->setSpacing(12);
    capa->addWidget(new Tarjeta(_contenido, std::nullopt, QMarginsF(16, 16, 16, 12)));
    _pintar();
}

int LoQueDeclaroLaCorte::mostrados() const {
    return _abierta ? int(_enOrden.size()) : std::min<int>(kPlegadas, int(_enOrden.size()));
}

void LoQueDeclaroLaCorte::alternar() {
    _abierta = !_abierta;
    _pintar();
}

void LoQueDeclaroLaCorte::_pintar() {
    const bool conFoco = _mas && _mas->hasFocus();
    // The link that asked for this may still be running its tap: the old pieces go afterwards.
    while (QLayoutItem *i = _capa->takeAt(0)) {
        if (QWidget *w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    _enlaces.clear();
    _mas = nullptr;
    _capa->addWidget(
        new Rotulo(u"Lo que ha declarado la Corte Constitucional · "_s + QString::number(_enOrden.size()),
                   {.color = std::nullopt, .negrita = true, .valor = std::nullopt, .elemento = nullptr}));
    for (int i = 0; i < mostrados(); ++i) {
        if (i > 0)
            _capa->addWidget(raya());
        _capa->addWidget(_uno(_enOrden[i]));
    }
    if (_enOrden.size() > kPlegadas) {
        const QString texto =
            _abierta ? u"Ver menos"_s : u"Ver más ("_s + QString::number(_enOrden.size() - kPlegadas) + u')';
        _mas = new EnlaceCentrado(
            texto, [this] { alternar(); }, 12);
        _mas->setObjectName(u"declaraciones-mas"_s);
        _capa->addWidget(_mas);
        if (conFoco)
            _mas->setFocus(Qt::TabFocusReason);
    }
}

QWidget *LoQueDeclaroLaCorte::_uno(const Pronunciamiento &p) {
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(8);
    if (p.declaraRotulo) {
        NormativaEstado estado;
        estado.vigencia = p.declara == u"inconstitucionalidad"_s ? u"inconstitucional"_s : u"vigente"_s;
        estado.vigenciaRotulo = p.declaraRotulo;
        auto *fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(new PastillaDeVigencia(estado, false));
        fila->addStretch(1);
        c->addLayout(fila);
    }
    const QString es = p.es.value_or(QString()).trimmed();
    if (!es.isEmpty())
        c->addWidget(
            new TextoLargo(es, Letra::manrope(13, {.alto = 1.65, .color = &Colores::tintaMedia}), 4));
    std::function<void(QWidget *)> accion;
    const QString deDonde = _deDonde;
    if (p.causa && p.actuacion) {
        const QString causa = *p.causa;
        // A single case: the ruling card offers no stepping to a previous or next one.
        accion = [causa, deDonde](QWidget *yo) { abrirFicha(yo, causa, {}, false, deDonde); };
    } else if (!p.documento.value_or(QString()).trimmed().isEmpty()) {
        accion = [p, deDonde](QWidget *yo) { verLaSentencia(yo, p, deDonde); };
    }
    if (!accion) {
        _enlaces.append(nullptr);
        return w;
    }
    auto *enlace = new Pulsable(
        new Texto(u"Ver la sentencia"_s, Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 600})), {},
        u"Ver la sentencia"_s);
    enlace->rodearTexto(enlace->hijo());
    QPointer<Pulsable> yo(enlace);
    enlace->setAlPulsar([yo, accion] {
        if (yo)
            accion(yo);
    });
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 2, 0, 2);
    fila->addWidget(enlace);
    fila->addStretch(1);
    c->addLayout(fila);
    _enlaces.append(enlace);
    return w;
}

} // namespace tavia::normativa
