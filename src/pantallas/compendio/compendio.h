#pragma once

#include "controlador_del_compendio.h"
#include "piezas/espera.h"

#include <QPointer>
#include <QWidget>

namespace tavia {

class CajaDeBusqueda;
class ChipDesplegable;
class ChipFavoritos;
class Desplazamiento;
class FilaDeFiltros;
class ListaConBuscadorFijo;
class ListaDeCausas;
class ModeloDeCausas;
class Pulsable;
class Texto;
class TextoConTramos;

// The root page of the case-law destination: the search box and the filter row pinned at the top,
// the counts and the order over the result list, thirty cases a page.
class CompendioPage : public QWidget {
    Q_OBJECT
public:
    CompendioPage(const compendio::Compendio &compendio, const jurimetria::Jurimetria &jurimetria,
                  QWidget *padre = nullptr);

    compendio::ControladorDelCompendio *controlador() const { return _controlador; }
    CajaDeBusqueda *caja() const { return _caja; }
    FilaDeFiltros *filaDeFiltros() const { return _filtros; }
    ListaDeCausas *lista() const { return _lista; }
    ListaConBuscadorFijo *pagina() const { return _pagina; }
    ChipFavoritos *chipFavoritos() const { return _chipFavoritos; }
    ChipDesplegable *chipOrden() const { return _chipOrden; }
    Pulsable *botonMas() const { return _mas; }
    // The sentence over the list, or the empty text.
    QString error() const;
    // The lines of the no-results block, empty while it is not shown.
    QStringList sinResultados() const;
    bool esperando() const { return bool(_espera); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void _mostrar();
    void _abrir(int fila);
    void _elegirOrden();

    compendio::ControladorDelCompendio *_controlador = nullptr;
    ModeloDeCausas *_modelo = nullptr;
    Desplazamiento *_desplazamiento = nullptr;
    ListaConBuscadorFijo *_pagina = nullptr;
    CajaDeBusqueda *_caja = nullptr;
    FilaDeFiltros *_filtros = nullptr;
    QWidget *_cabecera = nullptr;
    TextoConTramos *_cuentas = nullptr;
    QWidget *_lugarDeCuentas = nullptr;
    ChipFavoritos *_chipFavoritos = nullptr;
    ChipDesplegable *_chipOrden = nullptr;
    QWidget *_separacionDeLaCabecera = nullptr;
    QWidget *_lugarDelError = nullptr;
    Texto *_error = nullptr;
    QWidget *_lugarDeEspera = nullptr;
    QPointer<EsperaConTope> _espera;
    ListaDeCausas *_lista = nullptr;
    QWidget *_vacio = nullptr;
    TextoConTramos *_seBusco = nullptr;
    QWidget *_lugarDeSeBusco = nullptr;
    Texto *_ningunaFavorita = nullptr;
    Pulsable *_mas = nullptr;
    Texto *_textoDelMas = nullptr;
    int _primeraNueva = -1; // the first row the last page brought, until it is shown
    bool _vista = false;
};

} // namespace tavia
