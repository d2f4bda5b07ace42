#pragma once

#include "proxy/normativa.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {
class CajaDeBusqueda;
class Desplazamiento;
class ListaConBuscadorFijo;
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::normativa {

class ListaDeNormativa;
struct PiezaDeFila;

// The legislation destination's root: norms, treaties, resolutions and the tax authority's answered
// consultations, searched with their filters, thirty rows at a time.
class NormativaPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPorPagina = 30;

    // The filters of the norm divisions and of the consultations.
    struct Filtros {
        std::optional<QString> materia;
        std::optional<QString> tipo;
        std::optional<QString> estado;
        std::optional<QString> entidad;
        std::optional<QString> marca; // "troncal" or "escaneo"
        std::optional<QString> anio;
        std::optional<QString> norma;
        std::optional<QString> entidadDeConsultas;

        bool operator==(const Filtros &) const = default;
    };

    explicit NormativaPage(const NormativaApi &api, QString division = QStringLiteral("normas"),
                           QWidget *padre = nullptr);
    ~NormativaPage() override;

    QString division() const { return _division; }
    QString texto() const { return _texto; }
    const Filtros &filtros() const { return _filtros; }
    bool cargando() const { return _cargando; }
    std::optional<QString> error() const { return _error; }
    const std::optional<NormativaResultado> &normas() const { return _normas; }
    const std::optional<ConsultasResultado> &consultas() const { return _consultas; }
    CajaDeBusqueda *caja() const { return _caja; }
    ListaConBuscadorFijo *lista() const { return _lista; }
    // The result rows, painted: a page that comes is appended to them.
    ListaDeNormativa *filas() const { return _filas; }
    // The "Cargar … más" link when it shows, and its text ("Cargando…" while a request runs).
    Pulsable *enlaceMas() const { return _mas; }
    QString textoDelEnlaceMas() const;
    // The chips' texts, left to right.
    QStringList chips() const;
    Pulsable *chip(const QString &texto) const;
    // The sentence shown when nothing matched, empty when none shows.
    QString nada() const { return _nada; }
    QString lineaDeCuenta() const { return _cuenta; }

    void cambiarDeDivision(const QString &division);
    void buscar();
    void filtrar(const Filtros &filtros);
    void consultar(bool mas = false);
    void abrirElPdf(const NormativaFila &fila);
    bool abriendoElPdf(const QString &slug) const { return _abriendo.contains(slug); }

private:
    QCoro::Task<> _consultar(bool mas);
    QCoro::Task<> _abrirElPdf(NormativaFila fila);
    QCoro::Task<> _elegir(QString titulo, QList<std::tuple<QString, QString, std::optional<int>>> opciones,
                          std::function<void(Filtros &, QString)> poner);
    // What the rows held must answer for "more" to continue them.
    QString _claveDeNormas() const;
    QString _claveDeConsultas() const;
    bool _esConsultas() const;
    void _pintarDivisiones();
    void _pintarChips();
    QString _firmaDeLosChips() const;
    void _pintarCuerpo();
    // Brings the list's rows in line with the result held for the division on screen.
    void _ponerFilas();
    void _pulsar(int fila, const PiezaDeFila &pieza);

    const NormativaApi &_api;
    QString _division;
    QString _texto;
    Filtros _filtros;
    std::optional<NormativaResultado> _normas;
    QString _normasResponden;
    std::optional<ConsultasResultado> _consultas;
    QString _consultasResponden;
    // Counted up each time the rows held are replaced rather than continued, so the list knows
    // whether what it shows can be continued or must be put anew.
    int _puestaDeNormas = 0;
    int _puestaDeConsultas = 0;
    std::optional<std::pair<bool, int>> _enLaLista; // consultations?, and which putting
    bool _cargando = false;
    std::optional<QString> _error;
    int _pedido = 0;
    QSet<QString> _abriendo;

    Desplazamiento *_desplazamiento = nullptr;
    ListaConBuscadorFijo *_lista = nullptr;
    QWidget *_divisiones = nullptr;
    CajaDeBusqueda *_caja = nullptr;
    QWidget *_chips = nullptr;
    QWidget *_cuerpo = nullptr;
    ListaDeNormativa *_filas = nullptr;
    Pulsable *_mas = nullptr;
    Texto *_lineaDeCuenta = nullptr;
    // What the body holds besides the count's and the link's texts, as last built.
    struct FormaDelCuerpo {
        std::optional<QString> aviso;
        std::optional<QString> error;
        bool sinResultados = true;
        bool hay = false;
        std::optional<QString> nada;
        bool mas = false;
        bool operator==(const FormaDelCuerpo &) const = default;
    };
    FormaDelCuerpo _formaDelCuerpo;
    QString _chipsPuestos;
    QString _nada;
    QString _cuenta;
};

} // namespace tavia::normativa
