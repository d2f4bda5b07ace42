#pragma once

#include "controlador_de_jurimetria.h"
#include "formulas.h"

#include "piezas/espera.h"

#include <QPointer>
#include <QWidget>

namespace tavia {

class CajaDeBusqueda;
class Desplazamiento;
class FilaDeFiltros;
class ListaConBuscadorFijo;
class Texto;

namespace jurimetria {
class BloqueDeCategorias;
class BloqueDeMapa;
class BloqueDePonentes;
class BloqueDeRanking;
class BloqueDeTendencia;
class BloqueDeTribunales;
class Cifras;
} // namespace jurimetria

// The root page of the statistics destination: the search box and filter row pinned at the top,
// then the figures, the trend, the distributions and the heat tables of the subject in course.
// Every figure opens the cases behind it.
class JurimetriaPage : public QWidget {
    Q_OBJECT
public:
    JurimetriaPage(const jurimetria::Jurimetria &jurimetria, const compendio::Compendio &compendio,
                   QWidget *padre = nullptr);

    jurimetria::ControladorDeJurimetria *controlador() const { return _controlador; }
    CajaDeBusqueda *caja() const { return _caja; }
    FilaDeFiltros *filaDeFiltros() const { return _filtros; }
    ListaConBuscadorFijo *pagina() const { return _pagina; }
    Texto *subtitulo() const { return _subtitulo; }
    jurimetria::Cifras *cifras() const { return _cifras; }
    jurimetria::BloqueDeTendencia *tendencia() const { return _tendencia; }
    jurimetria::BloqueDeCategorias *categorias() const { return _categorias; }
    jurimetria::BloqueDeRanking *global() const { return _global; }
    jurimetria::BloqueDeTribunales *tribunales() const { return _tribunales; }
    jurimetria::BloqueDeRanking *casacion() const { return _casacion; }
    jurimetria::BloqueDePonentes *ponentes() const { return _ponentes; }
    jurimetria::BloqueDeMapa *mapaDePonentes() const { return _mapaDePonentes; }
    jurimetria::BloqueDeMapa *mapaDeCriterio() const { return _mapaDeCriterio; }
    // The sentence shown instead of the figures, or the empty text.
    QString error() const;
    // The no-match line, or the empty text.
    QString ningunaCausa() const;
    bool esperando() const { return bool(_espera); }

    // Opens the cases behind a figure over this page.
    void abrirCifra(const jurimetria::Apertura &apertura);

private:
    void _mostrar();
    void _ponerLaFila();

    jurimetria::ControladorDeJurimetria *_controlador = nullptr;
    const compendio::Compendio &_compendio;
    Desplazamiento *_desplazamiento = nullptr;
    ListaConBuscadorFijo *_pagina = nullptr;
    Texto *_subtitulo = nullptr;
    CajaDeBusqueda *_caja = nullptr;
    FilaDeFiltros *_filtros = nullptr;
    QWidget *_lugarDeEspera = nullptr;
    QPointer<EsperaConTope> _espera;
    Texto *_error = nullptr;
    Texto *_ninguna = nullptr;
    jurimetria::Cifras *_cifras = nullptr;
    jurimetria::BloqueDeTendencia *_tendencia = nullptr;
    jurimetria::BloqueDeCategorias *_categorias = nullptr;
    jurimetria::BloqueDeRanking *_global = nullptr;
    jurimetria::BloqueDeTribunales *_tribunales = nullptr;
    jurimetria::BloqueDeRanking *_casacion = nullptr;
    jurimetria::BloqueDePonentes *_ponentes = nullptr;
    jurimetria::BloqueDeMapa *_mapaDePonentes = nullptr;
    jurimetria::BloqueDeMapa *_mapaDeCriterio = nullptr;
    QList<QWidget *> _bloques;
};

} // namespace tavia
