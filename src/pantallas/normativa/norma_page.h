#pragma once

#include "proxy/normativa.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tavia {
class CajaDeBusqueda;
class PantallaDeDetalle;
class Pulsable;
class Rotulo;
class Texto;
} // namespace tavia

namespace tavia::normativa {

class IndiceDeArticulos;
class LoQueDeclaroLaCorte;
class ModeloDeArticulos;

// One norm: its name, validity and dates, its article index fifty at a time with a search inside
// it, the Constitutional Court's declarations on it, and its data with the official PDF.
class NormaPage : public QWidget {
    Q_OBJECT
public:
    NormaPage(QString slug, std::optional<QString> nombre, const NormativaApi &api, QWidget *padre = nullptr);
    ~NormaPage() override;

    QString slug() const { return _slug; }
    const std::optional<NormativaNorma> &ficha() const { return _ficha; }
    const std::optional<QString> &error() const { return _error; }
    // The index shown, with what its last page said; none until its first page has come.
    const std::optional<Articulado> &articulado() const;
    const std::optional<QString> &errorDelArticulado() const { return _errorDelArticulado; }
    const std::optional<QString> &errorDeBusqueda() const { return _errorDeBusqueda; }
    // The results of the search inside the norm that are shown; none without one.
    const std::optional<Articulado> &hallados() const;
    QString buscado() const { return _buscado; }
    bool cargandoMas() const { return _cargandoMas; }
    bool buscando() const { return _buscando; }
    bool abriendo() const { return _abriendo; }
    bool sinPdf() const { return _sinPdf; }

    PantallaDeDetalle *pantalla() const { return _pantalla; }
    CajaDeBusqueda *caja() const { return _caja; }
    IndiceDeArticulos *lista() const { return _lista; }
    // The articles the list shows: the index, or the results of a search inside the norm.
    const ModeloDeArticulos &modelo() const;
    // "Cargar más artículos" or "Cargar más" when it shows; its text reads "Cargando…" while
    // its request runs.
    Pulsable *enlaceMas() const { return _mas; }
    QString textoDelEnlaceMas() const;
    QString rotuloDelIndice() const;
    LoQueDeclaroLaCorte *declaraciones() const { return _declaraciones; }

    void cargar();
    void masArticulado();
    void buscarDentro(qint64 desde = 0);
    void verPdf();

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _masArticulado();
    QCoro::Task<> _buscarDentro(qint64 desde);
    QCoro::Task<> _verPdf();
    void _limpiarBusqueda();
    void _pintar();
    // Gives the keyboard, once the page has shown its new body, to its control named `nombre`.
    void _devolverElFoco(const QString &nombre);
    void _pintarIndice();
    // The last page took away the link that had the keyboard: the keyboard goes to the list, on
    // row `fila`, the first the page brought, in view.
    QWidget *_cabeza();
    QWidget *_datos();
    QString _titulo() const;

    const NormativaApi &_api;
    QString _slug;
    std::optional<QString> _nombre;
    std::optional<NormativaNorma> _ficha;
    std::optional<QString> _error;
    std::optional<QString> _errorDelArticulado;
    std::optional<QString> _errorDeBusqueda; // the last search inside the norm failed
    bool _cargandoMas = false;
    // The text the results shown answer, which "Cargar más" continues.
    QString _buscado;
    bool _buscando = false;
    bool _abriendo = false;
    bool _sinPdf = false;
    // Each load of the index and each search inside the norm takes a number; an answer whose
    // number is no longer the latest is dropped.
    int _pedidoDelIndice = 0;
    int _pedidoDeBusqueda = 0;

    PantallaDeDetalle *_pantalla = nullptr;
    QVBoxLayout *_cuerpo = nullptr;
    // The index card outlives every repaint of the page around it.
    QWidget *_tarjetaDelIndice = nullptr;
    Rotulo *_rotulo = nullptr;
    QWidget *_rotuloCaja = nullptr;
    CajaDeBusqueda *_caja = nullptr;
    QWidget *_estado = nullptr;
    ModeloDeArticulos *_modeloDelIndice = nullptr;
    ModeloDeArticulos *_modeloDeHallados = nullptr;
    IndiceDeArticulos *_lista = nullptr;
    QWidget *_pie = nullptr;
    Pulsable *_mas = nullptr;
    LoQueDeclaroLaCorte *_declaraciones = nullptr;
};

} // namespace tavia::normativa
