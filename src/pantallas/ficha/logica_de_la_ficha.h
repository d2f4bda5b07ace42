#pragma once

// The rules of the ruling card that need no widget: which rulings start open, how a ruling is
// named, the vuelta headings, the groups of grounds, the separate votes and the stepping arrows.

#include "proxy/causa.h"
#include "tema/colores.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavia::ficha {

using compendio::Causa;
using compendio::Resolucion;

enum class Etapa { instancia, apelacion, casacion, constitucional };

// Compared exactly: any word but the three named ones is an instance ruling.
Etapa etapaDe(const Resolucion &r);
// "de casación", "de apelación", "de la Corte Constitucional", "de instancia".
QString palabrasDe(Etapa e);
QColor Colores::*colorDe(Etapa e);
QColor bordeAbierto(Etapa e, const Colores &c);
QString tituloDelAcordeon(const Resolucion &r);
// The viewer's title: a Constitutional Court ruling is named as an instance one.
QString tituloDelDocumento(const Resolucion &r);
// The court, the date and the rapporteur, joined by " · ".
QString subtituloDelAcordeon(const Resolucion &r);
// The line of a quashed ruling; none when it was not quashed.
std::optional<QString> lineaDeCasada(const Resolucion &r);

// The open state of a ruling is kept by its id only when that id is non-zero and no other ruling
// of the case carries it: rulings without an id, or sharing one, are told apart by their place.
using Clave = QString;
Clave claveDe(const Causa &c, int posicion);
// The vueltas in the order the card shows them, each ruling named by its place in the case.
struct VueltaConPosiciones {
    int vuelta = 1;
    QList<int> posiciones;
};
QList<VueltaConPosiciones> porVueltaConPosiciones(const Causa &c);
// Cassation rulings of the current vuelta, else its appeal rulings, else all its others.
QHash<Clave, bool> abiertasAlCargar(const Causa &c);

// "VUELTA 2 · TRAS LA CASACIÓN DEL 14/03/2021", upper-cased.
QString rotuloDeLaVuelta(int vuelta, const std::optional<QDateTime> &casadaEl);

// The previous/next arrows of the header.
struct Pasos {
    bool hay = false; // the case is in a list of two or more
    int indice = -1;
    bool anterior = false;
    bool siguiente = false;
    QString posicion; // "3 de 30"
};
Pasos pasosPara(const QString &idCausa, const QStringList &ids);

// Of the cassation axis without a cassation ruling yet: its subtitle and its grey bubble.
QString subtituloDeCasacion(const std::optional<QString> &estado);
std::optional<QString> burbujaDeCasacion(const std::optional<QString> &estado);

// The case's subject, entity and kind of action, joined and upper-cased.
QString entidadDeLasMarcas(const Causa &c);
bool hayMarcas(const Causa &c);
QString textoDeLaDecision(const Causa &c);
QColor Colores::*colorDeLaDecision(const std::optional<QString> &resultado);
// The amount of the instance ruling: its value as money, else its text; empty without one.
QString cuantiaDe(const std::optional<Resolucion> &r);

// Runs of grounds from one place of the ruling, in order; only a run of two or more is headed.
struct Apartado {
    QList<int> indices;
    std::optional<QString> titulo;
};
QList<Apartado> porApartado(const QList<compendio::Fundamento> &fundamentos);

// Whether two names are one person: the words of the shorter all occur in the longer, without
// accents or case. An absent or empty name never matches.
bool esLaMismaPersona(const std::optional<QString> &a, const std::optional<QString> &b);

// "A", "A y B", "A, B y C".
QString enLista(const QStringList &nombres);

// The separate votes of one kind: the judges of each vote and the texts to quote.
struct GrupoDeVotos {
    QStringList jueces;
    std::optional<QString> literal; // shown under this group's judges
};
struct Votos {
    QString titulo;
    QList<GrupoDeVotos> grupos;
    std::optional<QString> literalComun; // shown once, after every group
};
QList<Votos> votosSeparados(const std::optional<compendio::Lectura> &lectura);

// The acts shown and the link under them (none with ten or fewer).
struct Actos {
    QString texto;
    std::optional<QString> enlace;
};
Actos actosImpugnados(const QStringList &actos, bool todos);

// The label/value rows of an instance, appeal or Constitutional Court ruling, in order.
using Fila = std::pair<QString, std::optional<QString>>;
QList<Fila> filasDeLaResolucion(const Resolucion &r);
QList<Fila> filasDeCasacion(const Resolucion &r);
QList<Fila> filasDelRecurso(const Resolucion &r);
// The side labels of the cassation form's arguments: (left, right).
std::pair<QString, QString> ladosDeLasPosturas(const Resolucion &r);
// The label of a norm: its own, else "art. N · body"; none when neither.
std::optional<QString> etiquetaDeNorma(const compendio::Norma &n);

} // namespace tavia::ficha
