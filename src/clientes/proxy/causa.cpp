/*
 * Turns the server's JSON about a court case into values, and asks the server for them. Each
 * fromJson() reads one object and hands nested ones to the readers of their types, down from Causa
 * to its rulings and their parties. The methods of Causa then choose and group rulings by round
 * (vuelta), and those of Resolucion tell stages and sides apart. The CompendioCausa methods pass
 * their arguments by value to coroutines that build the path, await the answer and parse it; some
 * let failures reach the caller, others log them and give an empty result.
 */
#include "proxy/causa.h"

#include "proxy/leer.h"
#include "proxy/pdf_del_servidor.h"
#include "runtime/errores.h"
#include "utilities/http_client_api.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::compendio {

namespace {

Rotulos rotulosDe(const svc::Json &j) {
    if (const auto o = j.objeto(u"Rotulos"))
        return Rotulos::fromJson(*o);
    return Rotulos();
}

// Blank parts are left out along with their separator: a numero of 123, no proceso and a lugar of
// Quito give "123 · Quito". Trimming serves the test only; the text is joined as it came. With
// nothing left the result is empty, not a blank string.
std::optional<QString> unidos(std::initializer_list<const std::optional<QString> *> partes) {
    QStringList r;
    for (const auto *p : partes)
        if (*p && !(*p)->trimmed().isEmpty())
            r.append(**p);
    if (r.isEmpty())
        return std::nullopt;
    return r.join(u" · "_s);
}

// Within one pass, rulings that share a date go instance, appeal, cassation.
int rango(const Resolucion &r) {
    if (r.etapa == u"casación")
        return 2;
    if (r.etapa == u"apelación")
        return 1;
    // Any other stage, constitucional included, ranks with the instance rulings.
    return 0;
}

} // namespace

Parte Parte::fromJson(const svc::Json &j) {
    Parte p;
    p.nombres = j.textoO(u"Nombres");
    p.esActor = j.logico(u"EsActor");
    p.esRecurrente = leer::logicoSiHay(j, u"EsRecurrente");
    p.tipoLitigante = j.texto(u"TipoLitigante");
    p.representadoPor = j.texto(u"RepresentadoPor");
    p.enCalidadDe = j.texto(u"EnCalidadDe");
    p.origen = j.texto(u"Origen");
    return p;
}

Causal Causal::fromJson(const svc::Json &j) {
    Causal c;
    c.causal = j.texto(u"Causal");
    c.veredicto = j.texto(u"Veredicto");
    c.razon = j.texto(u"Razon");
    c.rotulo = j.texto(u"Rotulo");
    c.titulo = j.texto(u"Titulo");
    c.veredictoRotulo = j.texto(u"VeredictoRotulo");
    return c;
}

Hito Hito::fromJson(const svc::Json &j) {
    Hito h;
    h.fecha = leer::fechaHora(j, u"Fecha");
    h.que = j.textoO(u"Que");
    h.idActuacion = j.entero(u"IdActuacion");
    h.esResolucion = j.logico(u"EsResolucion");
    return h;
}

CasadaPor CasadaPor::fromJson(const svc::Json &j) {
    return {leer::fechaHora(j, u"Fecha"), leer::logicoSiHay(j, u"DeclaraNulidad"), j.texto(u"Es")};
}

JuicioDeOrigen JuicioDeOrigen::fromJson(const svc::Json &j) {
    return {j.texto(u"Numero"), j.texto(u"Lugar"), j.texto(u"Proceso"), j.texto(u"IdJuicio")};
}

std::optional<QString> JuicioDeOrigen::comoSeLee() const {
    return unidos({&numero, &proceso, &lugar});
}
std::optional<QString> JuicioDeOrigen::loDeDetras() const {
    return unidos({&proceso, &lugar});
}

Resolucion Resolucion::fromJson(const svc::Json &j) {
    Resolucion r;
    r.idActuacion = j.enteroO(u"IdActuacion");
    r.etapa = j.textoO(u"Etapa");
    r.fecha = leer::fechaHora(j, u"Fecha");
    r.anio = leer::entero(j, u"Anio");
    r.tribunal = j.texto(u"Tribunal");
    r.tipo = j.texto(u"Tipo");
    r.decisionDeLaCorte = j.texto(u"DecisionDeLaCorte");
    r.escaneo = j.texto(u"Escaneo");
    r.juicioDeOrigen = leer::registro<JuicioDeOrigen>(j, u"JuicioDeOrigen");
    // The list comes from a nested object; when that is absent sinContenido stays empty and
    // noTiene() answers false for every key.
    if (const auto agente = j.objeto(u"LecturaDelAgente"))
        r.sinContenido = leer::textos(*agente, u"SinContenido");
    r.tribunalDetalle = j.texto(u"TribunalDetalle");
    r.ponente = j.texto(u"Ponente");
    r.jueces = leer::textos(j, u"Jueces");
    r.secretaria = j.texto(u"Secretaria");
    r.juezSustanciador = j.texto(u"JuezSustanciador");
    r.entidad = j.texto(u"Entidad");
    r.institucion = j.texto(u"Institucion");
    r.institucionCanton = j.texto(u"InstitucionCanton");
    r.institucionCantonNombre = j.texto(u"InstitucionCantonNombre");
    r.impuesto = j.texto(u"Impuesto");
    r.impuestos = leer::textos(j, u"Impuestos");
    r.categorias = leer::textos(j, u"Categorias");
    r.rotulos = rotulosDe(j);
    r.materia = j.texto(u"Materia");
    r.territorioNombre = j.texto(u"TerritorioNombre");
    r.cuantia = j.texto(u"Cuantia");
    r.cuantiaValor = leer::real(j, u"CuantiaValor");
    r.accion = j.texto(u"Accion");
    r.actosImpugnados = leer::textos(j, u"ActosImpugnados");
    r.partes = leer::lista<Parte>(j, u"Partes");
    r.resultadoDelRecurso = j.texto(u"ResultadoDelRecurso");
    r.recurrente = j.texto(u"Recurrente");
    r.causalesInvocadas = leer::textos(j, u"CausalesInvocadas");
    r.causalesAnalizadas = leer::lista<Causal>(j, u"CausalesAnalizadas");
    r.resultadoDeLaDemanda = j.texto(u"ResultadoDeLaDemanda");
    r.lectura = leer::registro<Lectura>(j, u"Lectura");
    r.documentoUrl = j.texto(u"DocumentoUrl");
    // A ruling without a round belongs to the first, so a case whose rulings carry no Vuelta is a
    // single round for ultimaVuelta() and porVuelta().
    r.vuelta = leer::entero(j, u"Vuelta").value_or(1);
    r.casadaPor = leer::registro<CasadaPor>(j, u"CasadaPor");
    return r;
}

bool Resolucion::esApelacion() const {
    return etapa == u"apelación";
}
bool Resolucion::esConstitucional() const {
    return etapa == u"constitucional";
}
// Defined by exclusion: a constitucional ruling, or one with an unknown or empty stage, counts as
// instance too.
bool Resolucion::esDeInstancia() const {
    return etapa != u"casación" && etapa != u"apelación";
}
bool Resolucion::noTiene(const QString &clave) const {
    return sinContenido.contains(clave);
}

// Keeps the first of the parties that agree in side, name and kind, in the order received; a
// missing kind equals an empty one. esRecurrente takes no part in the comparison, so of two
// entries that differ only in it, the first one's mark survives.
QList<Parte> Resolucion::partesSinRepetir() const {
    QList<Parte> r;
    for (const auto &p : partes) {
        const QString tipo = p.tipoLitigante.value_or(QString());
        const bool repetida = std::any_of(r.cbegin(), r.cend(), [&](const Parte &q) {
            return q.esActor == p.esActor && q.nombres == p.nombres &&
                   q.tipoLitigante.value_or(QString()) == tipo;
        });
        if (!repetida)
            r.append(p);
    }
    return r;
}

// True when the side with esActor set appealed, false for the other side, and empty when both did
// or nothing tells. The marks on the parties count before the recurrente text, which names a side
// only if no party is marked: " SRI " with no marks becomes "sri" and gives false.
std::optional<bool> Resolucion::ladoQueRecurrio() const {
    const std::optional<QString> quien =
        recurrente ? std::optional<QString>(recurrente->trimmed().toLower()) : std::nullopt;
    // Checked before the marks, so this text wins even when the parties of only one side are
    // marked.
    if (quien == u"ambas partes"_s)
        return std::nullopt;
    QList<const Parte *> recurrentes;
    for (const auto &p : partes)
        if (p.esRecurrente.value_or(false))
            recurrentes.append(&p);
    if (recurrentes.isEmpty()) {
        if (quien == u"contribuyente"_s || quien == u"actor"_s)
            return true;
        if (quien == u"sri"_s || quien == u"senae"_s || quien == u"gad"_s || quien == u"demandado"_s)
            return false;
        return std::nullopt;
    }
    const bool primero = recurrentes.first()->esActor;
    // One marked party on the other side leaves the answer open: esActor values of true, true,
    // false give no side.
    for (const auto *p : recurrentes)
        if (p->esActor != primero)
            return std::nullopt;
    return primero;
}

ExpedienteDeLaCausa ExpedienteDeLaCausa::fromJson(const svc::Json &j) {
    ExpedienteDeLaCausa e;
    e.constanciaEs = j.texto(u"ConstanciaEs");
    e.comoSeRecoge = j.texto(u"ComoSeRecoge");
    e.cargaEs = j.texto(u"CargaEs");
    e.juezEs = j.texto(u"JuezEs");
    const auto sorteos = j.lista(u"Sorteos");
    // last() needs a non-empty list. Only that final entry is read: if it names no ponente,
    // earlier ones are not tried.
    if (!sorteos.isEmpty())
        e.ponente = sorteos.last().texto(u"Ponente");
    e.materia = j.texto(u"Materia");
    e.tipoAccion = j.texto(u"TipoAccion");
    e.fechaIngreso = leer::fechaHora(j, u"FechaIngreso");
    e.estado = j.texto(u"Estado");
    e.judicatura = leer::registro<radar::RadarJudicatura>(j, u"Judicatura");
    e.cuantasActuaciones = leer::enteroO(j, u"CuantasActuaciones");
    e.partes = leer::lista<radar::RadarParte>(j, u"Partes");
    e.recorrido = leer::lista<radar::RadarPaso>(j, u"Recorrido");
    e.movimientos = leer::lista<radar::RadarMovimiento>(j, u"Movimientos");
    return e;
}

// Rearranges this record into the radar's type without a request. The trial number is a parameter
// because fromJson() reads none, and sinRevisar is fixed to false.
radar::RadarFicha ExpedienteDeLaCausa::comoFichaDelRadar(const QString &idJuicio) const {
    radar::RadarFicha f;
    f.causa.idJuicio = idJuicio;
    f.causa.materia = materia;
    f.causa.tipoAccion = tipoAccion;
    f.causa.fechaIngreso = fechaIngreso;
    f.causa.judicatura = judicatura;
    f.causa.partes = partes;
    f.causa.estado = estado;
    f.causa.cuantasActuaciones = cuantasActuaciones;
    f.causa.cargaEs = cargaEs;
    f.causa.sinRevisar = false;
    f.movimientos = movimientos;
    f.recorrido = recorrido;
    f.juezEs = juezEs;
    f.ponente = ponente;
    f.comoSeRecoge = comoSeRecoge;
    f.constanciaEs = constanciaEs;
    return f;
}

Causa Causa::fromJson(const svc::Json &j) {
    Causa c;
    c.causa = j.textoO(u"Causa");
    if (const auto caratula = j.objeto(u"Caratula")) {
        c.actor = caratula->texto(u"Actor");
        c.demandado = caratula->texto(u"Demandado");
    }
    c.tribunal = j.texto(u"Tribunal");
    c.tribunalCorto = j.texto(u"TribunalCorto");
    c.categorias = leer::textos(j, u"Categorias");
    c.estadoDeCasacion = j.texto(u"EstadoDeCasacion");
    c.archivada = j.logico(u"Archivada");
    c.resultadoDelRecurso = j.texto(u"ResultadoDelRecurso");
    c.resultadoDeLaDemanda = j.texto(u"ResultadoDeLaDemanda");
    c.resultadoDeLaApelacion = j.texto(u"ResultadoDeLaApelacion");
    c.rotulos = rotulosDe(j);
    c.fechaPrimera = leer::fechaHora(j, u"FechaPrimera");
    c.resoluciones = leer::lista<Resolucion>(j, u"Resoluciones");
    c.cronologia = leer::lista<Hito>(j, u"Cronologia");
    c.avisos = leer::textos(j, u"Avisos");
    c.tipoAccion = j.texto(u"TipoAccion");
    c.materia = j.texto(u"Materia");
    c.entidad = j.texto(u"Entidad");
    c.sinResoluciones = j.logico(u"SinResoluciones");
    c.expediente = leer::registro<ExpedienteDeLaCausa>(j, u"Expediente");
    return c;
}

int Causa::ultimaVuelta() const {
    // Starting at 1 gives a case with no rulings a round as well, and a Vuelta below 1 cannot
    // lower the result.
    int v = 1;
    for (const auto &r : resoluciones)
        v = std::max(v, r.vuelta);
    return v;
}

// The basis of deInstancia(), deApelacion() and deCasacion(): with rounds 1, 1, 2 only the third
// ruling is returned, so what was decided in round 1 is out of their sight. The order received is
// kept.
QList<Resolucion> Causa::deLaVueltaActual() const {
    const int v = ultimaVuelta();
    QList<Resolucion> r;
    for (const auto &x : resoluciones)
        if (x.vuelta == v)
            r.append(x);
    return r;
}

QList<Resolucion> Causa::deInstancia() const {
    QList<Resolucion> r;
    for (const auto &x : deLaVueltaActual())
        if (x.esDeInstancia())
            r.append(x);
    return r;
}

QList<Resolucion> Causa::deApelacion() const {
    QList<Resolucion> r;
    for (const auto &x : deLaVueltaActual())
        if (x.etapa == u"apelación")
            r.append(x);
    return r;
}

QList<Resolucion> Causa::deCasacion() const {
    QList<Resolucion> r;
    for (const auto &x : deLaVueltaActual())
        if (x.etapa == u"casación")
            r.append(x);
    return r;
}

// The first in the order received, not the earliest by date; empty when the latest round has no
// instance ruling.
std::optional<Resolucion> Causa::laDeInstancia() const {
    const auto r = deInstancia();
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

bool Causa::soloDeLaCorte() const {
    // all_of is true for an empty list, hence the first test. Rulings of every round are looked at
    // here, not just the latest.
    return !resoluciones.isEmpty() && std::all_of(resoluciones.cbegin(), resoluciones.cend(),
                                                  [](const Resolucion &r) { return r.esConstitucional(); });
}

// The round before holds the answer: for round 2, the first ruling of round 1 with a casadaPor
// gives its date. The search stops at that ruling even if it has no date, and round 1 finds
// nothing unless some ruling carries round 0.
std::optional<QDateTime> Causa::casacionQueAbrio(int vuelta) const {
    for (const auto &r : resoluciones)
        if (r.vuelta == vuelta - 1 && r.casadaPor)
            return r.casadaPor->fecha;
    return std::nullopt;
}

// Collects the distinct rounds, sorts them, then gathers and sorts the rulings of each. Rulings
// with rounds 2, 1, 2 give two groups, round 1 with one ruling and round 2 with two; a round
// number that no ruling has gets no group.
QList<ResolucionesDeLaVuelta> Causa::porVuelta() const {
    QList<int> vueltas;
    for (const auto &r : resoluciones)
        if (!vueltas.contains(r.vuelta))
            vueltas.append(r.vuelta);
    std::sort(vueltas.begin(), vueltas.end());
    // Takes the place of a missing date so that undated rulings sort after the dated ones. Two
    // undated rulings tie on it and go by rango().
    static const QDateTime sinFecha(QDate(9999, 1, 1), QTime(0, 0));
    QList<ResolucionesDeLaVuelta> grupos;
    for (const int v : vueltas) {
        ResolucionesDeLaVuelta g{v, {}};
        for (const auto &r : resoluciones)
            if (r.vuelta == v)
                g.resoluciones.append(r);
        // Stable, so rulings equal in both date and rank keep the order received.
        std::stable_sort(g.resoluciones.begin(), g.resoluciones.end(),
                         [](const Resolucion &a, const Resolucion &b) {
                             const QDateTime fa = a.fecha.value_or(sinFecha);
                             const QDateTime fb = b.fecha.value_or(sinFecha);
                             if (fa != fb)
                                 return fa < fb;
                             return rango(a) < rango(b);
                         });
        grupos.append(std::move(g));
    }
    return grupos;
}

FichaDeResolucion FichaDeResolucion::fromJson(const svc::Json &j) {
    FichaDeResolucion f;
    f.causa = j.textoO(u"Causa");
    f.sentido = j.texto(u"Sentido");
    f.fecha = j.texto(u"Fecha");
    f.entidad = j.texto(u"Entidad");
    f.institucion = j.texto(u"Institucion");
    f.partes = leer::lista<Parte>(j, u"Partes");
    return f;
}

Similar Similar::fromJson(const svc::Json &j) {
    return {j.textoO(u"Causa"), j.texto(u"PorQueSeParece")};
}

Similares Similares::fromJson(const svc::Json &j) {
    Similares s;
    s.es = j.texto(u"Es");
    s.similares = leer::lista<Similar>(j, u"Similares").mid(0, 10);
    return s;
}

namespace {

// Outside the coroutines: GCC 12 mishandles braced Qt values inside coroutine bodies.
std::optional<svc::Query> consultaDeRevisadas(bool soloRevisadas) {
    // True sends no query at all, and false is the only value ever put in the parameter.
    if (soloRevisadas)
        return std::nullopt;
    svc::Query q;
    q.append({u"soloRevisadas"_s, u"false"_s});
    return q;
}

svc::Query consultaDeSimilares(const QString &eje) {
    svc::Query q;
    // One more than the ten that Similares::fromJson() keeps, so an answer of 11 loses its last
    // entry.
    q.append({u"tope"_s, u"11"_s});
    q.append({u"eje"_s, eje});
    return q;
}

// Reads the data part for pedirDocumento(): the address lies in a field of an object, and data of
// another shape gives an empty value.
std::optional<QString> urlDelDocumento(const svc::JsonValor &v) {
    if (!v.esObjeto())
        return std::nullopt;
    return v.comoObjeto().texto(u"DocumentoUrl");
}

// The path and the query are held by value in the coroutine's frame, since the request outlasts
// the expression that built them.
QCoro::Task<svc::Respuesta> pedir(QString ruta, std::optional<svc::Query> consulta) {
    svc::OpcionesGet opciones{.query = std::move(consulta), .withSession = true};
    co_return co_await svc::HttpClientApi::get(std::move(ruta), std::move(opciones));
}

// The flag is taken by value: the client may be gone before the answer arrives.
QCoro::Task<svc::ResponseModel<Causa>> pedirCausa(bool soloRevisadas, QString id) {
    // Nothing is caught here, so a failure while building the path or making the request surfaces
    // at the caller's co_await; pedirTieneFicha() relies on that to log it.
    const QString ruta = u"/api/compendio/causa/"_s + svc::HttpClientApi::segmento(id);
    const auto r = co_await pedir(ruta, consultaDeRevisadas(soloRevisadas));
    co_return svc::ResponseModel<Causa>::fromJson(svc::HttpClientApi::readObject(r));
}

// Three answers: true or false for whether the reply brought a case, and empty when it could not
// be told, because the reply carried errors or something was thrown. A caller must not take empty
// for false.
QCoro::Task<std::optional<bool>> pedirTieneFicha(bool soloRevisadas, QString id) {
    std::optional<bool> tiene;
    try {
        const auto r = co_await pedirCausa(soloRevisadas, std::move(id));
        if (!r.hasErrors())
            tiene = r.data.has_value();
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    co_return tiene;
}

QCoro::Task<std::optional<FichaDeResolucion>> pedirFicha(bool soloRevisadas, qint64 idActuacion) {
    std::optional<FichaDeResolucion> ficha;
    try {
        const QString ruta = u"/api/compendio/"_s + QString::number(idActuacion);
        const auto r = co_await pedir(ruta, consultaDeRevisadas(soloRevisadas));
        ficha = svc::ResponseModel<FichaDeResolucion>::fromJson(svc::HttpClientApi::readObject(r)).data;
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    co_return ficha;
}

QCoro::Task<svc::ResponseModel<Similares>> pedirSimilares(QString id, QString eje) {
    const QString ruta = u"/api/compendio/similares/"_s + svc::HttpClientApi::segmento(id);
    const auto r = co_await pedir(ruta, consultaDeSimilares(eje));
    co_return svc::ResponseModel<Similares>::fromJson(svc::HttpClientApi::readObject(r));
}

QCoro::Task<svc::ResponseModel<QString>> pedirDocumento(bool soloRevisadas, qint64 idActuacion) {
    const QString ruta = u"/api/compendio/documento/"_s + QString::number(idActuacion);
    const auto r = co_await pedir(ruta, consultaDeRevisadas(soloRevisadas));
    co_return svc::ResponseModel<QString>::fromJson(svc::HttpClientApi::readObject(r), urlDelDocumento);
}

QCoro::Task<std::optional<PdfDelServidor>> pedirInforme(QString id) {
    // A trial number that cannot be one path segment asks for nothing: this call never raises.
    std::optional<QString> ruta;
    // Only the building of the path is guarded here; a failure is logged and the task ends empty
    // before anything is requested.
    try {
        ruta = u"/api/compendio/causa/"_s + svc::HttpClientApi::segmento(id) + u"/informe"_s;
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    if (!ruta)
        co_return std::nullopt;
    co_return co_await PdfDelServidor::pedir(*ruta);
}

} // namespace

// Not a coroutine itself: the flag is copied out of the object during the call, and the returned
// task never touches `this`. The methods below keep to the same pattern, and turning one into a
// coroutine would tie its task to the object's life.
QCoro::Task<svc::ResponseModel<Causa>> CompendioCausa::causa(QString id) const {
    return pedirCausa(soloRevisadas, std::move(id));
}

QCoro::Task<std::optional<bool>> CompendioCausa::tieneFicha(QString id) const {
    return pedirTieneFicha(soloRevisadas, std::move(id));
}

QCoro::Task<std::optional<FichaDeResolucion>> CompendioCausa::ficha(qint64 idActuacion) const {
    return pedirFicha(soloRevisadas, idActuacion);
}

QCoro::Task<svc::ResponseModel<Similares>> CompendioCausa::similares(QString id, QString eje) const {
    return pedirSimilares(std::move(id), std::move(eje));
}

QCoro::Task<svc::ResponseModel<QString>> CompendioCausa::documento(qint64 idActuacion) const {
    return pedirDocumento(soloRevisadas, idActuacion);
}

QCoro::Task<std::optional<PdfDelServidor>> CompendioCausa::informe(QString id) const {
    return pedirInforme(std::move(id));
}

} // namespace tavia::compendio
