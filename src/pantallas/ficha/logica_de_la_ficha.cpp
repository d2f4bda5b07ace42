/*
 * Turns the data of a case and its rulings into the texts, colours, groupings and open states that
 * a ruling card shows, without touching a widget. Nearly everything hangs on the stage of a
 * ruling: one function maps its text to an enum, and the titles, subtitles, border colours and
 * initial open states branch on that. The functions keep no state between calls beyond constant
 * lookup tables, so each result depends on its arguments alone. Rulings are named by position or
 * by a key derived from it, and both hold only for the same case with its rulings in the same
 * order.
 */
#include "logica_de_la_ficha.h"

#include "piezas/chips.h"
#include "piezas/formato.h"
#include "piezas/recortado.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::ficha {

Etapa etapaDe(const Resolucion &r) {
    if (r.etapa == u"casación")
        return Etapa::casacion;
    if (r.etapa == u"apelación")
        return Etapa::apelacion;
    if (r.etapa == u"constitucional")
        return Etapa::constitucional;
    return Etapa::instancia;
}

QString palabrasDe(Etapa e) {
    switch (e) {
    case Etapa::casacion:
        return u"de casación"_s;
    case Etapa::apelacion:
        return u"de apelación"_s;
    case Etapa::constitucional:
        return u"de la Corte Constitucional"_s;
    // There is no default branch, so a compiler that warns about unhandled enum values will point
    // here when a stage is added. The instance stage leaves the switch and takes the return below.
    case Etapa::instancia:
        break;
    }
    return u"de instancia"_s;
}

// The result is a pointer to a member, not a colour: the caller applies it to the Colores it is
// drawing with, so the choice made here does not depend on the palette.
QColor Colores::*colorDe(Etapa e) {
    switch (e) {
    case Etapa::casacion:
        return &Colores::violeta;
    case Etapa::apelacion:
        return &Colores::naranja;
    case Etapa::constitucional:
        return &Colores::azul;
    case Etapa::instancia:
        break;
    }
    return &Colores::magenta;
}

// Only the appeal border comes from the palette passed in; the others are fixed colours, the same
// whatever the value of c. Constitutional and instance rulings share the last one.
QColor bordeAbierto(Etapa e, const Colores &c) {
    switch (e) {
    case Etapa::casacion:
        return QColor(0x7C, 0x5C, 0xDB);
    case Etapa::apelacion:
        return c.naranja;
    case Etapa::constitucional:
    case Etapa::instancia:
        break;
    }
    return QColor(0xE8, 0x5A, 0xA6);
}

QString tituloDelAcordeon(const Resolucion &r) {
    const Etapa e = etapaDe(r);
    if (e == Etapa::constitucional)
        return u"Resolución de la Corte Constitucional"_s;
    return u"Sentencia "_s + palabrasDe(e);
}

QString tituloDelDocumento(const Resolucion &r) {
    const Etapa e = etapaDe(r);
    return u"Sentencia oficial "_s + palabrasDe(e == Etapa::constitucional ? Etapa::instancia : e);
}

// Each stage picks its court from different fields, and the parts that turn out empty are then
// left out, so the separator never appears at an end or doubled. With a court and a rapporteur but
// no date the result is "court · Ponente: name".
QString subtituloDelAcordeon(const Resolucion &r) {
    std::optional<QString> tribunal;
    switch (etapaDe(r)) {
    case Etapa::casacion:
        tribunal = r.tribunalDetalle ? r.tribunalDetalle : r.tribunal;
        break;
    case Etapa::apelacion:
        tribunal = r.tribunalDetalle ? *r.tribunalDetalle : u"Corte Provincial"_s;
        break;
    case Etapa::constitucional:
        tribunal = (r.tipo && !r.tipo->isEmpty()) ? r.tipo : r.tribunal;
        break;
    case Etapa::instancia:
        tribunal = r.tribunal;
        break;
    }
    QStringList partes;
    if (tribunal && !tribunal->isEmpty())
        partes << *tribunal;
    if (const QString f = formato::fecha(r.fecha); !f.isEmpty())
        partes << f;
    if (r.ponente && !r.ponente->isEmpty())
        partes << u"Ponente: "_s + *r.ponente;
    return partes.join(u" · "_s);
}

std::optional<QString> lineaDeCasada(const Resolucion &r) {
    if (!r.casadaPor)
        return std::nullopt;
    // A ready-made sentence in the data wins as it stands; the rest of the function composes one
    // only when it is absent.
    if (r.casadaPor->es)
        return *r.casadaPor->es;
    // The quashing may come without its date: the line then ends at the verb rather than at "el".
    QString t = u"Casada en casación"_s;
    if (const QString fecha = formato::fecha(r.casadaPor->fecha); !fecha.isEmpty())
        t += u" el "_s + fecha;
    if (r.casadaPor->declaraNulidad.value_or(false))
        t += u" · declaró la nulidad"_s;
    return t;
}

// The position must be a valid index into the case's rulings. With ids 7, 7 and 9 the keys are
// "pos:0", "pos:1" and "id:9". The prefixes keep an id of 3 from colliding with position 3. The
// rulings are counted on every call, so a key can change if the case is reloaded with another
// ruling of the same id.
Clave claveDe(const Causa &c, int posicion) {
    const qint64 id = c.resoluciones.at(posicion).idActuacion;
    if (id != 0) {
        const auto iguales = std::count_if(c.resoluciones.begin(), c.resoluciones.end(),
                                           [id](const Resolucion &o) { return o.idActuacion == id; });
        if (iguales == 1)
            return u"id:"_s + QString::number(id);
    }
    return u"pos:"_s + QString::number(posicion);
}

// The groups hold copies of the rulings, so each copy is traced back to its index by comparing
// vuelta, id, stage and date. If the rulings at 1 and 3 agree in all four, the first copy takes 1
// and the second, finding 1 used, takes 3.
QList<VueltaConPosiciones> porVueltaConPosiciones(const Causa &c) {
    QList<VueltaConPosiciones> grupos;
    for (const compendio::ResolucionesDeLaVuelta &g : c.porVuelta()) {
        VueltaConPosiciones v{g.vuelta, {}};
        // porVuelta sorts stably, so equal rulings keep the case's order: take the next unused
        // place of each one in turn.
        for (const Resolucion &r : g.resoluciones)
            for (int i = 0; i < c.resoluciones.size(); ++i)
                if (!v.posiciones.contains(i) && c.resoluciones.at(i).vuelta == g.vuelta &&
                    c.resoluciones.at(i).idActuacion == r.idActuacion &&
                    c.resoluciones.at(i).etapa == r.etapa && c.resoluciones.at(i).fecha == r.fecha) {
                    v.posiciones.append(i);
                    break;
                }
        grupos.append(v);
    }
    return grupos;
}

QHash<Clave, bool> abiertasAlCargar(const Causa &c) {
    const int actual = c.ultimaVuelta();
    bool hayCasacion = false, hayApelacion = false;
    // This pass has to finish before any state is decided: a cassation ruling late in the list
    // closes an appeal ruling that comes before it.
    for (const Resolucion &r : c.resoluciones)
        if (r.vuelta == actual) {
            hayCasacion |= etapaDe(r) == Etapa::casacion;
            hayApelacion |= etapaDe(r) == Etapa::apelacion;
        }
    QHash<Clave, bool> abiertas;
    for (int i = 0; i < c.resoluciones.size(); ++i) {
        const Resolucion &r = c.resoluciones.at(i);
        const Etapa e = etapaDe(r);
        bool abierta = false;
        if (r.vuelta == actual) {
            if (hayCasacion)
                abierta = e == Etapa::casacion;
            else if (hayApelacion)
                abierta = e == Etapa::apelacion;
            else
                abierta = e != Etapa::casacion;
        }
        // Every ruling gets an entry, closed ones included, and those of earlier vueltas start
        // closed. Look the states up with claveDe on the same case, or the keys will not match.
        abiertas.insert(claveDe(c, i), abierta);
    }
    return abiertas;
}

QString rotuloDeLaVuelta(int vuelta, const std::optional<QDateTime> &casadaEl) {
    QString t = u"Vuelta "_s + QString::number(vuelta);
    if (casadaEl)
        t += u" · tras la casación del "_s + formato::fecha(casadaEl);
    return t.toUpper();
}

Pasos pasosPara(const QString &idCausa, const QStringList &ids) {
    Pasos p;
    p.indice = int(ids.indexOf(idCausa));
    p.hay = p.indice >= 0 && ids.size() >= 2;
    // Leaving here keeps the defaults. With an index of -1 the lines below would enable the next
    // arrow and give a position of "0 de n". A list holding only this case also stops here, with
    // its index already set to 0.
    if (!p.hay)
        return p;
    p.anterior = p.indice > 0;
    p.siguiente = p.indice < ids.size() - 1;
    // The index counts from zero and the text from one: index 2 in a list of 30 reads "3 de 30",
    // with both arrows enabled.
    p.posicion = QString::number(p.indice + 1) + u" de "_s + QString::number(ids.size());
    return p;
}

QString subtituloDeCasacion(const std::optional<QString> &estado) {
    static const QHash<QString, QString> tabla{
        {u"en plazo"_s, u"En plazo de casación"_s},  {u"sin recurso"_s, u"Sin recurso de casación"_s},
        {u"pendiente"_s, u"En la Corte Nacional"_s}, {u"no admitido"_s, u"Recurso no admitido"_s},
        {u"resuelta"_s, u"Resuelto en la CNJ"_s},
    };
    // An absent state and one outside the table both give an empty string.
    return estado ? tabla.value(*estado) : QString();
}

// Covers fewer states than the subtitle: "no admitido" and "resuelta" have a subtitle but no
// bubble.
std::optional<QString> burbujaDeCasacion(const std::optional<QString> &estado) {
    static const QHash<QString, QString> tabla{
        {u"en plazo"_s, u"En plazo de casación"_s},
        {u"sin recurso"_s, u"No subió a casación"_s},
        {u"pendiente"_s, u"Casación pendiente"_s},
    };
    if (estado && tabla.contains(*estado))
        return tabla.value(*estado);
    return std::nullopt;
}

QString entidadDeLasMarcas(const Causa &c) {
    QStringList partes;
    for (const auto &t : {c.materia, c.entidad, c.tipoAccion})
        if (t && !t->isEmpty())
            partes << *t;
    return partes.join(u" · "_s).toUpper();
}

bool hayMarcas(const Causa &c) {
    return !entidadDeLasMarcas(c).isEmpty() || !c.categorias.isEmpty() || c.archivada;
}

QString textoDeLaDecision(const Causa &c) {
    if (!c.resultadoDeLaDemanda)
        return u"—"_s;
    return formato::conMayuscula(c.rotulos.resultado(c.resultadoDeLaDemanda).value_or(QString()));
}

QColor Colores::*colorDeLaDecision(const std::optional<QString> &resultado) {
    if (!resultado)
        return &Colores::tenue;
    // Tested before the prefix below, so a result of this kind keeps the plain text colour even if
    // it begins with "niega". Whatever passes both tests is green.
    if (esResultadoSinFondo(*resultado))
        return &Colores::texto;
    if (resultado->toLower().startsWith(u"niega"))
        return &Colores::rojo;
    return &Colores::verde;
}

QString cuantiaDe(const std::optional<Resolucion> &r) {
    if (!r)
        return {};
    // What counts is whether a value is present, not its size, so an amount of zero is still
    // written as money.
    if (r->cuantiaValor)
        return formato::dinero(*r->cuantiaValor);
    return r->cuantia.value_or(QString());
}

QList<Apartado> porApartado(const QList<compendio::Fundamento> &fundamentos) {
    QList<Apartado> grupos;
    std::optional<QString> anterior;
    for (int i = 0; i < fundamentos.size(); ++i) {
        std::optional<QString> lugar;
        if (const QString l = recortado(fundamentos.at(i).ubicacion); !l.isEmpty())
            lugar = l;
        if (lugar && anterior == lugar && !grupos.isEmpty())
            grupos.last().indices.append(i);
        else
            grupos.append(Apartado{{i}, std::nullopt});
        anterior = lugar;
    }
    for (Apartado &g : grupos)
        if (g.indices.size() >= 2)
            g.titulo = fundamentos.at(g.indices.first()).ubicacion->trimmed();
    return grupos;
}

bool esLaMismaPersona(const std::optional<QString> &a, const std::optional<QString> &b) {
    if (!a || !b)
        return false;
    static const QRegularExpression blancos(u"\\s+"_s);
    QStringList x = formato::sinTildes(*a).split(blancos, Qt::SkipEmptyParts);
    QStringList y = formato::sinTildes(*b).split(blancos, Qt::SkipEmptyParts);
    // After the swap x is the shorter list, which makes the result independent of the argument
    // order. "Ana Ruiz" matches "Ruiz Pérez Ana", since word order plays no part.
    if (x.size() > y.size())
        std::swap(x, y);
    // all_of is true for an empty list, so without this a blank name would match everybody.
    if (x.isEmpty())
        return false;
    return std::all_of(x.begin(), x.end(), [&y](const QString &p) { return y.contains(p); });
}

QString enLista(const QStringList &nombres) {
    if (nombres.size() < 2)
        return nombres.value(0);
    return nombres.mid(0, nombres.size() - 1).join(u", "_s) + u" y "_s + nombres.last();
}

// Entries are grouped by vote number within each kind, dissenting votes first, then concurring;
// other kinds are ignored. Three entries numbered 1, 1 and 2 make two groups, the first with both
// judges of vote 1.
QList<Votos> votosSeparados(const std::optional<compendio::Lectura> &lectura) {
    QList<Votos> bloques;
    if (!lectura)
        return bloques;
    const std::array<std::array<QString, 3>, 2> tipos{{
        {u"salvado"_s, u"Voto salvado"_s, u"Votos salvados"_s},
        {u"concurrente"_s, u"Voto concurrente"_s, u"Votos concurrentes"_s},
    }};
    for (const auto &[tipo, uno, varios] : tipos) {
        // numeros and porNumero run in parallel: the number at index i belongs to the group at
        // index i. Append to both together; they keep the order in which the votes first appear.
        QList<int> numeros;
        QList<QList<compendio::VotoSeparado>> porNumero;
        QStringList literales;
        for (const compendio::VotoSeparado &v : lectura->votosSeparados) {
            if (v.tipo != tipo)
                continue;
            const int i = int(numeros.indexOf(v.voto));
            if (i < 0) {
                numeros.append(v.voto);
                porNumero.append({v});
            } else {
                porNumero[i].append(v);
            }
            if (const QString l = recortado(v.literal); !l.isEmpty() && !literales.contains(l))
                literales.append(l);
        }
        if (numeros.isEmpty())
            continue;
        Votos b;
        // The title counts votes, not judges: two judges on a single vote still read as the
        // singular.
        b.titulo = numeros.size() == 1 ? uno : varios;
        for (const auto &grupo : porNumero) {
            GrupoDeVotos g;
            for (const auto &v : grupo)
                if (v.juez)
                    g.jueces.append(*v.juez);
            // When the whole kind has just one distinct text, it is left out of the groups and
            // goes to literalComun, so it is not repeated under each of them.
            if (const QString l = recortado(grupo.first().literal); literales.size() != 1 && !l.isEmpty())
                g.literal = l;
            b.grupos.append(g);
        }
        if (literales.size() == 1)
            b.literalComun = literales.first();
        bloques.append(b);
    }
    return bloques;
}

Actos actosImpugnados(const QStringList &actos, bool todos) {
    if (actos.size() <= 10)
        return {actos.join(u" · "_s), std::nullopt};
    if (todos)
        return {actos.join(u" · "_s), u"Ver menos"_s};
    return {actos.mid(0, 10).join(u" · "_s), u"Ver los "_s + QString::number(actos.size())};
}

namespace {

QString otrosJueces(const Resolucion &r) {
    QStringList otros;
    for (const QString &j : r.jueces)
        if (j != r.ponente.value_or(QString()))
            otros << j;
    return otros.join(u" · "_s);
}

std::optional<QString> siHay(const QString &t) {
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

// Rows without a value stay in the list with an empty optional, so the caller has to handle them.
// The amount is the exception: its row is absent altogether when the case's labels hide it.
QList<Fila> filasDeLaResolucion(const Resolucion &r) {
    QList<Fila> filas;
    filas.append(
        {u"Sala"_s, r.tribunalDetalle && r.tribunalDetalle != r.tribunal ? r.tribunalDetalle : std::nullopt});
    filas.append({u"Ponente"_s, r.ponente});
    filas.append({u"Otros jueces"_s, siHay(otrosJueces(r))});
    filas.append({u"Secretaria"_s, r.secretaria});
    // Left without a value when this judge and the rapporteur are the same person, even if one of
    // the names is written with fewer words.
    filas.append({u"Juez sustanciador"_s,
                  esLaMismaPersona(r.ponente, r.juezSustanciador) ? std::nullopt : r.juezSustanciador});
    filas.append({u"Acción"_s, r.accion ? std::optional(formato::enFrase(*r.accion)) : std::nullopt});
    filas.append({u"Impuesto"_s, r.impuestos.isEmpty() ? r.impuesto : r.impuestos.join(u" · "_s)});
    filas.append({u"Materia"_s, r.materia});
    std::optional<QString> institucion = r.institucion ? r.institucion : r.entidad;
    // The canton is added only to the ruling's own institution, never to the entity used in its
    // absence.
    if (r.institucion && r.institucionCanton && r.institucionCantonNombre)
        institucion = *r.institucion + u" de "_s + formato::enNombre(*r.institucionCantonNombre);
    filas.append({u"Institución"_s, institucion});
    filas.append({u"Territorio"_s,
                  r.territorioNombre ? std::optional(formato::enNombre(*r.territorioNombre)) : std::nullopt});
    if (!r.rotulos.oculta(u"cuantia"_s))
        filas.append({r.rotulos.cuantia, siHay(cuantiaDe(r))});
    filas.append({u"Juicio de origen"_s, r.juicioDeOrigen ? r.juicioDeOrigen->comoSeLee() : std::nullopt});
    filas.append({u"Año de la causa"_s, r.anio ? std::optional(QString::number(*r.anio)) : std::nullopt});
    return filas;
}

QList<Fila> filasDeCasacion(const Resolucion &r) {
    return {{u"Ponente"_s, r.ponente},
            {u"Otros jueces"_s, siHay(otrosJueces(r))},
            {u"Secretaria"_s, r.secretaria},
            {u"Fecha de emisión"_s, siHay(formato::fecha(r.fecha))}};
}

QList<Fila> filasDelRecurso(const Resolucion &r) {
    std::optional<QString> recurrente = r.rotulos.recurrente(r.recurrente);
    // When the labels have no wording for this appellant, the raw text is shown, trimmed and
    // capitalised, rather than dropping the value.
    if (!recurrente && r.recurrente)
        recurrente = formato::conMayuscula(r.recurrente->trimmed());
    return {{u"Recurrente"_s, recurrente},
            {u"Causales invocadas"_s, siHay(r.causalesInvocadas.join(u" · "_s))}};
}

// The first of the pair is the left side. A true value puts "Recurrente" there and false puts it
// on the right; when the side is unknown, the labels of the two parties are used instead.
std::pair<QString, QString> ladosDeLasPosturas(const Resolucion &r) {
    const std::optional<bool> lado = r.ladoQueRecurrio();
    if (!lado)
        return {r.rotulos.parteActora, r.rotulos.parteDemandada};
    if (*lado)
        return {u"Recurrente"_s, u"Contraparte"_s};
    return {u"Contraparte"_s, u"Recurrente"_s};
}

std::optional<QString> etiquetaDeNorma(const compendio::Norma &n) {
    if (!n.etiqueta.isEmpty())
        return n.etiqueta;
    // Both parts are needed: an article without its body, or the reverse, yields no label.
    if (n.articulo && n.cuerpo)
        return u"art. "_s + *n.articulo + u" · "_s + *n.cuerpo;
    return std::nullopt;
}

} // namespace tavia::ficha
