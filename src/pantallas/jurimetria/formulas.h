#pragma once

// Everything the statistics page shows, worked out without drawing: the figures with their foot
// lines, the trend's geometry, the bar rows, the heat tables, and for each of them what opening
// it asks for (title, subtitle and the keys that narrow the cases).

#include "proxy/jurimetria.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavia::jurimetria {

// What a tap on a figure opens: the heading of the list and the keys that narrow it.
struct Apertura {
    QString titulo;
    QString subtitulo;
    svc::CuerpoJson extras;
};

// Halves away from zero, on the value as held.
qint64 redondear(double x);
// "63%"; none without a percentage.
std::optional<QString> comoPorciento(const JurimetriaCifra &cifra);
QString porciento(double p);
// The favourable count: as sent, else worked out from the percentage and its base.
qint64 favorablesDe(const JurimetriaCifra &cifra);
svc::CuerpoJson filtroDelSentido(const QString &sentido);
svc::CuerpoJson filtroDeLosCodigos(const QStringList &codigos, const QString &sentido);
// `a` with every key of `b` put over it.
svc::CuerpoJson unir(svc::CuerpoJson a, const svc::CuerpoJson &b);
// The sense as the subject words it.
using Redaccion = std::function<QString(const QString &sentido)>;
Redaccion redaccionDe(const JurimetriaObservatorio &o);

// ---- Headline figures -----------------------------------------------------------------------

struct CajaDeCifra {
    QString rotulo;
    // The value as printed; none: "no consta" for a percentage, "—" for a plain value.
    std::optional<QString> valor;
    bool esPorciento = false;
    std::optional<QString> subrotulo;
    std::optional<QString> pie;
    std::optional<Apertura> apertura;
};

std::optional<QString> pieDeCifra(const JurimetriaCifra &cifra);
QList<CajaDeCifra> cajasDe(const JurimetriaObservatorio &o);
// How many boxes stand in each row for a window width.
int cajasPorFila(int cajas, int anchoDeVentana);

// ---- Trend ----------------------------------------------------------------------------------

struct Serie {
    std::function<JurimetriaCifra(const JurimetriaAnio &)> cifra;
    bool discontinua = false;
    double dy = 0;
    std::function<svc::CuerpoJson(const JurimetriaAnio &)> filtro;
    QString nombre;
};

QList<Serie> seriesDe(const QString &favorablesA);
const QList<Serie> &seriesDeLaCorte();

constexpr double kIzquierdaDeLaRejilla = 30;
constexpr double kAltoDelGrafico = 184;
// The height of a percentage in the chart box; values outside 0–100 are drawn at the edge.
double enY(double p);
// The x of the i-th of n years for the block's content width; never left of the first column
// however narrow the block.
double xDe(int i, int n, double anchoDisponible);
// The width of each year's column (never negative).
double pasoDe(int n, double anchoDisponible);
QList<JurimetriaAnio> delPrimeroAlUltimo(const QList<JurimetriaAnio> &anios, const QList<Serie> &series);

struct Tendencia {
    bool corte = false;
    QString favorablesA;
    QList<Serie> series;
    QList<JurimetriaAnio> anios;
    QString titulo;
};
// None when no series applies in any year.
std::optional<Tendencia> tendenciaDe(const QList<JurimetriaAnio> &porAnio, bool corte,
                                     const QString &favorablesA);
// Which mode the page shows the trend in, if any.
enum class ModoDeTendencia { ninguna, corte, normal };
ModoDeTendencia modoDeTendencia(const JurimetriaObservatorio &o);
Apertura aperturaDelAnio(const Tendencia &t, const JurimetriaAnio &a);
Apertura aperturaDelValor(const Serie &s, const JurimetriaAnio &a);
QString nombreDelAnio(const Tendencia &t, const JurimetriaAnio &a);
// Whether the year's label is printed at this width.
bool conRotuloDeAnio(int j, int n, double anchoDisponible);

// ---- Bar rows -------------------------------------------------------------------------------

struct FilaDeBarra {
    QString nombre;
    QString porciento;
    QString cuenta;
    double fraccion = 0;
    std::optional<qint64> base;
    std::optional<Apertura> abrir;
    std::optional<Apertura> abrirBase;
    bool subrayarCuenta = false;
    std::optional<QString> ayuda;
    // A parent row with children: the key its toggle adds or removes, and whether it is open.
    std::optional<QString> clave;
    std::optional<bool> abierta;
    bool dejarSitio = false;
    bool hija = false;
};

struct Lista {
    QList<FilaDeBarra> filas;
    int n = 0; // rows before the first ten were cut
};

Lista filasDeCategorias(const QList<JurimetriaGrupo> &categorias, const QList<JurimetriaGrupo> &ramas,
                        int comparables, const QSet<QString> &abiertas, bool todas);
Lista filasDelRanking(const QString &titulo, const QList<JurimetriaGrupo> &grupos, bool casacion);
QString nombreDelTribunal(const JurimetriaTribunal &t);
bool porFavorables(const JurimetriaCifra &a, const JurimetriaCifra &b, int totalA, int totalB);

struct GrupoDeTribunales {
    QString titulo;
    Lista lista;
};
QList<GrupoDeTribunales> gruposDeTribunales(const QList<JurimetriaTribunal> &tribunales,
                                            const QString &favorablesA, const QSet<QString> &abiertos);
// None: the block is not drawn.
std::optional<Lista> filasDePonentes(const QList<JurimetriaPonente> &ponentes, bool todos);

// ---- Heat tables ----------------------------------------------------------------------------

double alfaDeCelda(int cuantas, int maximo);
double anchoDeLaPrimeraColumna(bool telefono, double anchoDisponible);
constexpr double kAnchoDeColumna = 78;

struct MapaDeCalor {
    struct Celda {
        int cuantas = 0;
        std::optional<Apertura> apertura;
        QString etiqueta; // what a screen reader says
    };
    struct Fila {
        QString nombre;
        bool hija = false;
        std::optional<bool> abierta; // expandable rows only
        QString clave;
        QList<Celda> celdas;
    };
    QStringList sentidos; // raw, in column order
    QStringList columnas; // as the subject words them, in upper case
    QList<Fila> filas;
    int n = 0;
    int maximo = 1;
};

MapaDeCalor mapaDePonentes(const QList<JurimetriaCeldaDePonente> &celdas, const Redaccion &redaccion,
                           bool todos);
MapaDeCalor mapaDeCriterio(const QList<JurimetriaCelda> &mapa, const QList<JurimetriaCelda> &ramas,
                           const QList<JurimetriaGrupo> &categorias, const Redaccion &redaccion,
                           const QSet<QString> &abiertas, bool todas);

} // namespace tavia::jurimetria
