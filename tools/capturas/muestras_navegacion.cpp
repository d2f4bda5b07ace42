// Samples of the sheets, chips and pills, the detail-page frame and the search pieces.
#include "muestras.h"

#include "marca/marca.h"
#include "piezas/boton_magenta.h"
#include "piezas/busqueda.h"
#include "piezas/chips.h"
#include "piezas/detalle.h"
#include "piezas/hoja.h"
#include "piezas/navegacion.h"
#include "piezas/texto.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

QWidget *fila(const QList<QWidget *> &piezas) {
    auto *caja = new QWidget;
    auto *f = new QHBoxLayout(caja);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(8);
    for (QWidget *p : piezas)
        f->addWidget(p, 0, Qt::AlignVCenter);
    f->addStretch(1);
    return caja;
}

QWidget *chips() {
    QList<QWidget *> pildoras;
    pildoras.append(new Pildora(std::nullopt, {.etiqueta = u"Favorable"_s}));
    pildoras.append(new Pildora(u"niega la demanda"_s));
    pildoras.append(new Pildora(u"Acepta la demanda"_s, {.etiqueta = u"Favorable"_s}));
    QList<QWidget *> otras;
    otras.append(new Pildora(u"Sin pronunciamiento sobre el fondo"_s));
    otras.append(new Pildora(u"rechazada"_s, {.apelacion = true}));
    otras.append(new Pildora(u"casada"_s, {.casacion = true}));
    otras.append(new Pildora(u"desestimada"_s, {.neutra = true}));
    QList<QWidget *> tamanos;
    tamanos.append(new Pildora(u"acepta"_s, {.tamano = 10}));
    tamanos.append(new Pildora(u"acepta"_s, {.tamano = 15}));
    tamanos.append(new BurbujaGris(u"Abandono"_s, 11));
    tamanos.append(new Archivado);
    QList<QWidget *> chips;
    chips.append(new ChipDesplegable(u"Materia"_s, [] {}));
    chips.append(new ChipDesplegable(
        u"Orden: recientes"_s, [] {}, true));
    chips.append(new ChipFavoritos(false, [] {}));
    chips.append(new ChipFavoritos(true, [] {}));
    QList<QWidget *> puestos;
    puestos.append(new ChipPuesto(u"Pichincha"_s, [] {}));
    puestos.append(new ChipPuesto(
        u"Laboral"_s, [] {}, true));
    puestos.append(new Redondita(false));
    puestos.append(new Redondita(true));
    auto *conTexto = new CajaDeFiltrar(u"Filtrar provincias…"_s, {});
    conTexto->campo()->setText(u"Cañar"_s);
    return capturas::pagina({
        {u"Chips"_s, fila(chips)},
        {QString(), fila(puestos)},
        {u"Píldoras"_s, fila(pildoras)},
        {QString(), fila(otras)},
        {QString(), fila(tamanos)},
        {u"Filtrar"_s, new CajaDeFiltrar(u"Filtrar provincias…"_s, {})},
        {QString(), conTexto},
    });
}

// A destination with a plain root page, for sheets and pushed pages to sit on.
Navegador *destino() {
    auto *raiz = new QWidget;
    auto *c = new QVBoxLayout(raiz);
    c->setContentsMargins(16, 16, 16, 16);
    c->addWidget(new Texto(u"Compendio"_s, Letra::manrope(20, {.color = &Colores::tinta, .peso = 700})));
    c->addWidget(new Texto(u"Resultados de la búsqueda de jurisprudencia."_s,
                           Letra::manrope(13, {.color = &Colores::tintaMedia})));
    c->addStretch(1);
    return new Navegador(raiz);
}

QList<OpcionDeHoja> provincias() {
    QList<OpcionDeHoja> r;
    const QStringList nombres{u"Pichincha"_s,  u"Guayas"_s,     u"Azuay"_s,
                              u"Manabí"_s,     u"Cañar"_s,      u"Bolívar"_s,
                              u"Loja"_s,       u"El Oro"_s,     u"Imbabura"_s,
                              u"Tungurahua"_s, u"Chimborazo"_s, u"Santo Domingo de los Tsáchilas"_s};
    for (const QString &n : nombres)
        r.append({.valor = n.toLower(), .texto = n, .cuantas = 3});
    return r;
}

QWidget *elegir() {
    Navegador *n = destino();
    QTimer::singleShot(0, n, [n] { elegirEnHoja(n, provincias(), u"Provincias"_s); });
    return n;
}

QWidget *elegirAnios() {
    Navegador *n = destino();
    QList<OpcionDeHoja> anios;
    for (const QString &a : {u"2021"_s, u"2023"_s, u"2022"_s})
        anios.append({.valor = a, .texto = a, .cuantas = std::nullopt});
    QTimer::singleShot(0, n, [n, anios] { elegirEnHoja(n, anios, u"Año"_s); });
    return n;
}

QWidget *explicar() {
    Navegador *n = destino();
    QTimer::singleShot(0, n, [n] {
        explicarEnHoja(
            n,
            u"La vuelta cuenta los pasos de un caso por los tribunales: 1 para el primero, y uno más "
            u"cada vez que el caso regresa a las instancias inferiores después de una casación."_s,
            u"¿Qué es la vuelta?"_s);
    });
    return n;
}

QWidget *detalle() {
    Navegador *n = destino();
    QTimer::singleShot(0, n, [n] {
        auto *datos = new QWidget;
        auto *c = new QVBoxLayout(datos);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(10);
        c->addWidget(new Rotulo(u"Norma"_s, {.valor = u"Código Orgánico Integral Penal"_s}));
        c->addWidget(new Rotulo(u"Vigente desde"_s, {.negrita = true, .valor = u"10/08/2014"_s}));
        c->addWidget(new Rotulo(u"Estado"_s,
                                {.color = Tinta(&Colores::verde), .elemento = new Pildora(u"vigente"_s)}));
        c->addWidget(new Rotulo(u"Sección"_s));
        QList<QWidget *> bloques;
        bloques.append(new Tarjeta(datos, std::nullopt, QMarginsF(14, 13, 14, 13)));
        bloques.append(new AvisoDorado(u"Texto reformado"_s,
                                       u"Este artículo fue reformado el 17/02/2021. Lo que se muestra es la "
                                       u"redacción vigente."_s,
                                       new BotonMagenta(
                                           u"Ver versiones"_s, [] {}, 10, 10, 13)));
        QList<Tramo> tramos;
        tramos.append({u"El texto lo reconoció una máquina y "_s, std::nullopt, std::nullopt});
        tramos.append({u"puede tener erratas"_s, 700, Tinta(&Colores::tinta)});
        tramos.append({u". El original está en el enlace de arriba."_s, std::nullopt, std::nullopt});
        bloques.append(new AvisoDorado(std::nullopt, tramos));
        bloques.append(
            new TextoDeFallo(u"No se pudo cargar el artículo. Revise su conexión e intente de nuevo."_s));
        bloques.append(new EnlaceCentrado(
            u"Ver todos los artículos"_s, [] {}, 12.5, 8));
        n->abrir(
            new PantallaDeDetalle({.titulo = u"Art. 140 · Código Orgánico Integral Penal: asesinato, con "
                                             u"las circunstancias que agravan la pena y su aplicación"_s,
                                   .seleccionable = true,
                                   .anchoMaximo = 1180,
                                   .volverA = u"Normativa"_s},
                                  bloques),
            u"Asistente IA"_s);
    });
    return n;
}

QStringList causas(int n) {
    const QStringList materias{u"Laboral"_s, u"Civil"_s, u"Penal"_s, u"Tributario"_s};
    QStringList r;
    for (int i = 0; i < n; ++i)
        r.append(u"17230-2024-%1 · %2 · Unidad Judicial de Quito"_s.arg(i + 120, 5, 10, QLatin1Char('0'))
                     .arg(materias[i % materias.size()]));
    return r;
}

QWidget *busqueda(bool fijada) {
    auto *cabecera = new ConElIsotipo(
        new Texto(u"Compendio"_s, Letra::manrope(20, {.color = &Colores::tinta, .peso = 700})));
    auto *cabeceraConTexto = new QWidget;
    auto *cc = new QVBoxLayout(cabeceraConTexto);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->addWidget(cabecera);
    cc->addWidget(new Texto(u"Jurisprudencia de la Corte Nacional y de las cortes provinciales."_s,
                            Letra::manrope(13, {.color = &Colores::tintaMedia})));
    auto *buscador = new QWidget;
    auto *b = new QVBoxLayout(buscador);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(8);
    auto *caja = new CajaDeBusqueda({.pista = u"Buscar por tema, norma o número"_s,
                                     .alBuscar = [] {},
                                     .alBorrar = [] {},
                                     .textoDelBoton = u"Buscar"_s,
                                     .ocupada = fijada});
    caja->controlador()->setText(fijada ? u"despido intempestivo"_s : QString());
    b->addWidget(caja);
    QList<QWidget *> filtros;
    filtros.append(new ChipDesplegable(u"Materia"_s, [] {}));
    filtros.append(new ChipPuesto(
        u"Laboral"_s, [] {}, true));
    filtros.append(new ChipFavoritos(false, [] {}));
    b->addWidget(fila(filtros));
    auto *modelo = new QStringListModel(causas(200));
    auto *lista = new FilasDeLista;
    lista->setModel(modelo);
    modelo->setParent(lista);
    auto *pagina = new ListaConBuscadorFijo(nullptr, cabeceraConTexto, buscador, lista);
    if (fijada)
        QTimer::singleShot(0, pagina, [pagina] { pagina->vista()->verticalScrollBar()->setValue(400); });
    return pagina;
}

capturas::Registrar registrar({
    {u"hojas-chips"_s, chips},
    {u"hojas-elegir"_s, elegir, false},
    {u"hojas-elegir-anios"_s, elegirAnios, false},
    {u"hojas-explicar"_s, explicar, false},
    {u"detalle-pagina"_s, detalle, false},
    {u"busqueda-lista"_s, [] { return busqueda(false); }, false},
    {u"busqueda-fijada"_s, [] { return busqueda(true); }, false},
});

} // namespace
