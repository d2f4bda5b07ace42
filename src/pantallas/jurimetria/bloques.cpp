#include "bloques.h"

#include "marca/iconos.h"
#include "marca/marca.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/detalle.h"
#include "piezas/texto.h"
#include "tema/colores.h"
#include "tema/letra.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavia::jurimetria {

namespace {

QVBoxLayout *columna(QWidget *w, int separacion = 0) {
    auto *capa = new QVBoxLayout(w);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(separacion);
    return capa;
}

Texto *subtitulo(const QString &texto) {
    return new Texto(
        texto, Letra::manrope(11, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 600}));
}

// What keeps the keyboard in place across a rebuild: the focused row's name and its part.
struct Foco {
    QString nombre;
    int parte = -1; // -1 none, 0 row, 1 numbers, 2 base
};

Foco focoEn(const QList<FilaDeBarras *> &filas) {
    for (FilaDeBarras *f : filas) {
        if (f->hasFocus())
            return {f->fila().nombre, 0};
        if (f->numeros() && f->numeros()->hasFocus())
            return {f->fila().nombre, 1};
        if (f->base() && f->base()->hasFocus())
            return {f->fila().nombre, 2};
    }
    return {};
}

} // namespace

Bloque::Bloque(const QString &titulo, QWidget *contenido, QWidget *padre) : QWidget(padre), _titulo(titulo) {
    auto *dentro = new QWidget;
    _capa = columna(dentro);
    _rotulo = new Rotulo(
        titulo, Rotulo::Opciones{
                    .color = Tinta(&Colores::magenta), .negrita = true, .valor = {}, .elemento = nullptr});
    _capa->addWidget(_rotulo);
    _espacio = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _capa->addSpacerItem(_espacio);
    _capa->addWidget(contenido);
    auto *capa = columna(this);
    capa->addWidget(new Tarjeta(dentro, std::nullopt, QMarginsF(15, 15, 15, 15)));
    setAccessibleName(titulo);
}

void Bloque::setEspacioBajoElTitulo(int alto) {
    _espacio->changeSize(0, alto, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _capa->invalidate();
}

void Bloque::setTitulo(const QString &titulo) {
    _titulo = titulo;
    _rotulo->etiqueta()->setTexto(titulo.toUpper());
    setAccessibleName(titulo);
}

ListaDeBarras::ListaDeBarras(QWidget *padre) : QWidget(padre), _capa(columna(this, 11)) {
    // A row is one line wide and two on a phone: when the window crosses into or out of the phone
    // class, the rows' heights change without their own size changing, so the column must ask again.
    new VigiaDeVentana(this, [this] {
        const Tamano::Clase clase = Tamano::de(this);
        if (clase == _clase)
            return;
        _clase = clase;
        for (FilaDeBarras *f : std::as_const(_filas))
            f->updateGeometry();
    });
}

void ListaDeBarras::poner(const QList<FilaDeBarra> &filas, const Abrir &abrir,
                          const std::function<void(const QString &)> &alternar) {
    const Foco foco = focoEn(_filas);
    for (FilaDeBarras *f : _filas) {
        f->hide();
        f->deleteLater();
    }
    _filas.clear();
    for (const FilaDeBarra &fila : filas) {
        std::function<void()> alPulsar;
        if (fila.clave && alternar)
            alPulsar = [alternar, clave = *fila.clave] { alternar(clave); };
        auto *w = new FilaDeBarras(fila, abrir, alPulsar);
        _capa->addWidget(w);
        _filas.append(w);
        if (foco.parte >= 0 && fila.nombre == foco.nombre) {
            QWidget *destino = foco.parte == 1 && w->numeros() ? w->numeros()
                               : foco.parte == 2 && w->base()  ? w->base()
                                                               : w;
            destino->setFocus(Qt::TabFocusReason);
        }
    }
}

EnlaceDeTodos::EnlaceDeTodos(std::function<void()> alPulsar, QWidget *padre)
    : QWidget(padre), _alPulsar(std::move(alPulsar)), _capa(columna(this)) {
    hide();
}

void EnlaceDeTodos::poner(bool visible, const QString &texto) {
    setVisible(visible);
    if (!visible || texto == _texto)
        return;
    _texto = texto;
    if (!_enlace) {
        _enlace = new EnlaceCentrado(texto, _alPulsar, 12, 10);
        _capa->addWidget(_enlace);
        return;
    }
    // The same link takes the new words, so the keyboard stays on it; the rows above it have just
    // grown or shrunk, and it is brought back into view once they are laid out.
    _enlace->setTexto(texto);
    if (_enlace->hasFocus())
        accesible::darElTeclado(this);
}

// ---- Headline figures -----------------------------------------------------------------------

namespace {

QWidget *cajaDeCifra(const CajaDeCifra &c, const Abrir &abrir) {
    auto *dentro = new QWidget;
    auto *capa = columna(dentro);
    auto centrado = [&](Texto *t) {
        t->setAlineacion(Qt::AlignHCenter);
        capa->addWidget(t);
    };
    centrado(
        new Texto(c.rotulo.toUpper(),
                  Letra::mono(9, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0.1, .peso = 400})));
    capa->addSpacing(6);
    if (c.valor)
        centrado(new Texto(*c.valor, Letra::mono(24, {.alto = {},
                                                      .color = c.esPorciento ? Tinta(&Colores::verde)
                                                                             : Tinta(&Colores::tinta),
                                                      .em = 0,
                                                      .peso = 700})));
    else if (c.esPorciento)
        centrado(new Texto(
            u"no consta"_s,
            Letra::manrope(13, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400})));
    else
        centrado(new Texto(
            u"—"_s, Letra::mono(24, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 700})));
    if (c.subrotulo) {
        capa->addSpacing(2);
        centrado(new Texto(
            *c.subrotulo,
            Letra::manrope(10, {.alto = {}, .color = Tinta(&Colores::apagado), .em = 0, .peso = 400})));
    }
    if (c.pie) {
        capa->addSpacing(4);
        centrado(new Texto(
            *c.pie, Letra::mono(9, {.alto = 1.4, .color = Tinta(&Colores::tenue), .em = 0, .peso = 400})));
    }
    capa->addStretch(1);
    auto *caja = new Caja(
        dentro, Aspecto{.relleno = Tinta(&Colores::superficie), .borde = Tinta(&Colores::borde), .radio = 13},
        QMarginsF(14, 14, 14, 14));
    if (!c.apertura) {
        caja->setAccessibleName(c.rotulo + u' ' + c.valor.value_or(c.esPorciento ? u"no consta"_s : u"—"_s));
        return caja;
    }
    auto *p = new Pulsable(
        caja, [abrir, a = *c.apertura] { abrir(a); }, u"Ver las causas de "_s + c.rotulo);
    p->setRadioDelFoco(13);
    // The figure itself is part of what a screen reader says of the box.
    p->setAccessibleDescription(c.valor.value_or(c.esPorciento ? u"no consta"_s : u"—"_s));
    return p;
}

} // namespace

Cifras::Cifras(Abrir abrir, QWidget *padre)
    : QWidget(padre), _abrir(std::move(abrir)), _capa(columna(this, 9)) {}

void Cifras::poner(const JurimetriaObservatorio &o) {
    _cajas = cajasDe(o);
    for (QWidget *w : _widgets) {
        w->hide();
        w->deleteLater();
    }
    _widgets.clear();
    for (const CajaDeCifra &c : _cajas)
        _widgets.append(cajaDeCifra(c, _abrir));
    _porFila = 0;
    _acomodar();
}

void Cifras::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _acomodar();
}

void Cifras::_acomodar() {
    const QWidget *ventana = window();
    const int porFila = cajasPorFila(int(_widgets.size()), ventana ? ventana->width() : width());
    if (porFila == _porFila)
        return;
    _porFila = porFila;
    while (QLayoutItem *item = _capa->takeAt(0)) {
        if (QLayout *fila = item->layout()) {
            while (QLayoutItem *hijo = fila->takeAt(0))
                delete hijo;
        }
        delete item;
    }
    for (qsizetype i = 0; i < _widgets.size(); i += porFila) {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(9);
        for (qsizetype j = i; j < std::min<qsizetype>(i + porFila, _widgets.size()); ++j)
            fila->addWidget(_widgets[j], 1);
        _capa->addLayout(fila);
    }
}

// ---- Trend ----------------------------------------------------------------------------------

BloqueDeTendencia::BloqueDeTendencia(Abrir abrir, QWidget *padre) : QWidget(padre) {
    auto *contenido = new QWidget;
    auto *capa = columna(contenido);
    _grafico = new GraficoDeTendencia(std::move(abrir));
    _leyenda = new LeyendaDeTendencia;
    capa->addWidget(_grafico);
    capa->addSpacing(10);
    capa->addWidget(_leyenda);
    _bloque = new Bloque(QString(), contenido);
    // The chart's box stands 12 under the title, as every block's content; the labels over 100 %
    // stand in those 12.
    _bloque->setEspacioBajoElTitulo(12 - GraficoDeTendencia::kSobreElGrafico);
    columna(this)->addWidget(_bloque);
    hide();
}

void BloqueDeTendencia::poner(const JurimetriaObservatorio &o) {
    const ModoDeTendencia modo = modoDeTendencia(o);
    const bool corte = modo == ModoDeTendencia::corte;
    const QString favorablesA = corte ? u"al contribuyente"_s : o.favorablesA.value_or(u"al contribuyente"_s);
    const auto t =
        modo == ModoDeTendencia::ninguna ? std::nullopt : tendenciaDe(o.porAnio, corte, favorablesA);
    setVisible(t.has_value());
    if (!t)
        return;
    _bloque->setTitulo(t->titulo);
    _grafico->poner(*t);
    QList<LeyendaDeTendencia::Entrada> entradas;
    if (corte) {
        entradas.append({&Colores::verde, false, u"aceptadas por la Corte"_s});
    } else {
        if (std::any_of(t->series.cbegin(), t->series.cend(), [](const Serie &s) { return !s.discontinua; }))
            entradas.append({&Colores::verde, false, u"favorables "_s + favorablesA});
        if (std::any_of(t->series.cbegin(), t->series.cend(), [](const Serie &s) { return s.discontinua; }))
            entradas.append({&Colores::violeta, true, u"suben a la CNJ"_s});
    }
    _leyenda->poner(entradas);
}

// ---- Bars -----------------------------------------------------------------------------------

BloqueDeCategorias::BloqueDeCategorias(Abrir abrir, QWidget *padre)
    : QWidget(padre), _abrir(std::move(abrir)) {
    auto *contenido = new QWidget;
    auto *capa = columna(contenido);
    _lista = new ListaDeBarras;
    _todasLink = new EnlaceDeTodos([this] {
        _todas = !_todas;
        _dibujar();
    });
    capa->addWidget(_lista);
    capa->addWidget(_todasLink);
    columna(this)->addWidget(new Bloque(u"Categorías más litigadas"_s, contenido));
}

void BloqueDeCategorias::poner(const JurimetriaObservatorio &o) {
    _categorias = o.categorias;
    _ramas = o.ramas;
    _comparables = o.comparables;
    _dibujar();
}

void BloqueDeCategorias::_dibujar() {
    const Lista l = filasDeCategorias(_categorias, _ramas, _comparables, _abiertas, _todas);
    _lista->poner(l.filas, _abrir, [this](const QString &clave) {
        if (!_abiertas.remove(clave))
            _abiertas.insert(clave);
        _dibujar();
    });
    _filas = l.n;
    _todasLink->poner(l.n > 10, _todas ? u"Ver sólo las primeras 10"_s
                                       : QString(u"Ver las "_s + QString::number(l.n) + u" categorías"_s));
}

BloqueDeRanking::BloqueDeRanking(const QString &titulo, bool casacion, Abrir abrir, QWidget *padre)
    : QWidget(padre), _titulo(titulo), _casacion(casacion), _abrir(std::move(abrir)) {
    auto *contenido = new QWidget;
    auto *capa = columna(contenido);
    _lista = new ListaDeBarras;
    capa->addWidget(_lista);
    columna(this)->addWidget(new Bloque(titulo, contenido));
}

void BloqueDeRanking::poner(const QList<JurimetriaGrupo> &grupos) {
    const Lista l = filasDelRanking(_titulo, grupos, _casacion);
    _lista->poner(l.filas, _abrir, {});
    _filas = l.n;
}

BloqueDeTribunales::BloqueDeTribunales(Abrir abrir, QWidget *padre)
    : QWidget(padre), _abrir(std::move(abrir)) {
    auto *contenido = new QWidget;
    _capa = columna(contenido);
    columna(this)->addWidget(new Bloque(u"Resultado por tribunal"_s, contenido));
}

void BloqueDeTribunales::poner(const QList<JurimetriaTribunal> &tribunales, const QString &favorablesA) {
    _tribunales = tribunales;
    _favorablesA = favorablesA;
    _dibujar();
}

void BloqueDeTribunales::_dibujar() {
    const auto grupos = gruposDeTribunales(_tribunales, _favorablesA, _abiertos);
    // The groups' widgets are made anew, and the keyboard stays where the user had it: on the same
    // row, or on its group's link, whose words change as it is pressed.
    QString grupoConElTeclado;
    for (const auto &[titulo, todos] : std::as_const(_enlaces))
        if (todos->enlace() && todos->enlace()->hasFocus())
            grupoConElTeclado = titulo;
    accesible::FocoEnSuSitio foco(this);
    while (QLayoutItem *item = _capa->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _listas.clear();
    _enlaces.clear();
    for (qsizetype g = 0; g < grupos.size(); ++g) {
        if (g > 0)
            _capa->addSpacing(16);
        _capa->addWidget(subtitulo(grupos[g].titulo));
        _capa->addSpacing(9);
        auto *lista = new ListaDeBarras;
        lista->poner(grupos[g].lista.filas, _abrir, {});
        _capa->addWidget(lista);
        _listas.append(lista);
        if (grupos[g].lista.n > 10) {
            const QString titulo = grupos[g].titulo;
            const bool abierto = _abiertos.contains(titulo);
            auto *todos = new EnlaceDeTodos([this, titulo] {
                if (!_abiertos.remove(titulo))
                    _abiertos.insert(titulo);
                _dibujar();
            });
            todos->poner(true, abierto ? u"Ver sólo los primeros 10"_s
                                       : QString(u"Ver los "_s + QString::number(grupos[g].lista.n) +
                                                 u" tribunales"_s));
            _capa->addWidget(todos);
            _enlaces.append({titulo, todos});
            if (titulo == grupoConElTeclado)
                foco.irA(todos->enlace());
        }
    }
}

BloqueDePonentes::BloqueDePonentes(Abrir abrir, QWidget *padre) : QWidget(padre), _abrir(std::move(abrir)) {
    auto *contenido = new QWidget;
    auto *capa = columna(contenido);
    _rotulo = subtitulo(QString());
    _lista = new ListaDeBarras;
    _todosLink = new EnlaceDeTodos([this] {
        _todos = !_todos;
        _dibujar();
    });
    capa->addWidget(_rotulo);
    capa->addSpacing(9);
    capa->addWidget(_lista);
    capa->addWidget(_todosLink);
    columna(this)->addWidget(new Bloque(u"Resultado por ponente"_s, contenido));
}

void BloqueDePonentes::poner(const QList<JurimetriaPonente> &ponentes, const QString &favorablesA) {
    _ponentes = ponentes;
    _rotulo->setTexto(u"Fallos favorables "_s + favorablesA);
    _dibujar();
}

void BloqueDePonentes::_dibujar() {
    // With no rapporteur to show, from an empty list or from one where none has a base, the block is
    // left out rather than standing as a skeleton that never fills.
    const auto l = filasDePonentes(_ponentes, _todos);
    setVisible(l && l->n > 0);
    if (!l)
        return;
    _lista->poner(l->filas, _abrir, {});
    _todosLink->poner(l->n > 10, _todos ? u"Ver sólo los primeros 10"_s
                                        : QString(u"Ver los "_s + QString::number(l->n) + u" ponentes"_s));
}

// ---- Heat tables ----------------------------------------------------------------------------

BloqueDeMapa::BloqueDeMapa(Clase clase, Abrir abrir, QWidget *padre)
    : QWidget(padre), _clase(clase), _abrir(std::move(abrir)) {
    auto *contenido = new QWidget;
    auto *capa = columna(contenido);
    if (clase == Clase::ponentes) {
        capa->addWidget(subtitulo(u"Decisiones de la Corte"_s));
        capa->addSpacing(9);
    }
    _tabla = new TablaDeCalor(_abrir, [this](const QString &clave) {
        if (!_abiertas.remove(clave))
            _abiertas.insert(clave);
        _dibujar();
    });
    auto *vista = new QScrollArea;
    vista->setWidget(_tabla);
    vista->setWidgetResizable(false);
    vista->setFrameShape(QFrame::NoFrame);
    vista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    vista->setFocusPolicy(Qt::NoFocus);
    vista->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The scroll area turns on its widget's background fill, the style's window grey, which would
    // show through the translucent cells: the table lies on its card.
    _tabla->setAutoFillBackground(false);
    vista->viewport()->setAutoFillBackground(false);
    _vista = vista;
    _todasLink = new EnlaceDeTodos([this] {
        _todas = !_todas;
        _dibujar();
    });
    capa->addWidget(vista);
    capa->addWidget(_todasLink);
    columna(this)->addWidget(
        new Bloque(clase == Clase::ponentes ? u"Resultado por ponente"_s : u"Mapa de criterio"_s, contenido));
}

void BloqueDeMapa::poner(const JurimetriaObservatorio &o) {
    _o = o;
    _dibujar();
}

void BloqueDeMapa::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _tabla->setAnchoDisponible(_vista->width());
    auto *vista = static_cast<QScrollArea *>(_vista);
    const int barra =
        _tabla->width() > vista->viewport()->width() ? vista->horizontalScrollBar()->sizeHint().height() : 0;
    vista->setFixedHeight(_tabla->height() + barra);
}

void BloqueDeMapa::_dibujar() {
    const Redaccion redaccion = redaccionDe(_o);
    const MapaDeCalor m = _clase == Clase::ponentes ? mapaDePonentes(_o.mapaDePonentes, redaccion, _todas)
                                                    : mapaDeCriterio(_o.mapa, _o.mapaDeRamas, _o.categorias,
                                                                     redaccion, _abiertas, _todas);
    _tabla->poner(m);
    _tabla->setAnchoDisponible(_vista->width());
    auto *vista = static_cast<QScrollArea *>(_vista);
    const int barra =
        _tabla->width() > vista->viewport()->width() ? vista->horizontalScrollBar()->sizeHint().height() : 0;
    vista->setFixedHeight(_tabla->height() + barra);
    const bool vacio = this->vacio();
    const QString cosas = _clase == Clase::ponentes ? u"ponentes"_s : u"categorías"_s;
    const QString solo =
        _clase == Clase::ponentes ? u"Ver sólo los primeros 10"_s : u"Ver sólo las primeras 10"_s;
    const QString ver = _clase == Clase::ponentes ? u"Ver los "_s : u"Ver las "_s;
    _todasLink->poner(!vacio && m.n > 10, _todas ? solo : QString(ver + QString::number(m.n) + u' ' + cosas));
}

// ---- Disclaimer -----------------------------------------------------------------------------

QWidget *descargo() {
    auto *dentro = new QWidget;
    auto *fila = new QHBoxLayout(dentro);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    Svg::Colorido rojo;
    rojo.append({u"c"_s, Tinta(&Colores::rojo)});
    auto *icono = new Svg(iconoSvg(u"triangulo"), rojo, 13);
    // Decoration only: the sentence beside it says everything.
    icono->setAccessibleName(QString());
    fila->addWidget(icono, 0, Qt::AlignTop);
    const Tinta fuerte(&Colores::tintaMedia);
    fila->addWidget(
        new TextoConTramos(
            {{u"La jurimetría de TavIA es "_s, std::nullopt, std::nullopt},
             {u"orientativa y estadística"_s, 700, fuerte},
             {u": describe patrones de casos pasados, de forma agregada por tribunal, territorio y "
              u"categoría. No predice resultados ni constituye asesoría legal. TavIA asiste, no sustituye "
              u"el criterio profesional."_s,
              std::nullopt, std::nullopt}},
            Letra::manrope(11.5, {.alto = 1.55, .color = Tinta(&Colores::texto), .em = 0, .peso = 400})),
        1);
    return new Caja(
        dentro,
        Aspecto{.relleno = Tinta(&Colores::acentoTenue), .borde = Tinta(&Colores::borde), .radio = 12},
        QMarginsF(15, 13, 15, 13));
}

} // namespace tavia::jurimetria
