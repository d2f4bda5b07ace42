/*
 * Reads the radar service's JSON into plain value types and sends the requests that fetch or
 * change them. A Radar method picks the path and, for a POST, the body; pedir or enviar then waits
 * for the HTTP layer and turns the reply object into a ResponseModel of the wanted type. The
 * fromJson functions nest, so a board is read down to the parties and last movement of its cases.
 * Nothing is kept between calls, and the methods that alter or sort values work on copies.
 */
#include "proxy/radar.h"

#include "proxy/leer.h"
#include "utilities/http_client_api.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::radar {

// The values are matched by position with the fields declared in the header. Both are optional
// strings, so swapping them would still compile and silently exchange id and name.
RadarJudicatura RadarJudicatura::fromJson(const svc::Json &j) {
    return {j.texto(u"Id"), j.texto(u"Nombre")};
}

RadarParte RadarParte::fromJson(const svc::Json &j) {
    RadarParte p;
    p.tipo = j.texto(u"Tipo");
    p.nombre = j.texto(u"Nombre");
    p.representadoPor = j.texto(u"RepresentadoPor");
    p.esActor = leer::logicoSiHay(j, u"EsActor");
    return p;
}

RadarMovimiento RadarMovimiento::fromJson(const svc::Json &j) {
    RadarMovimiento m;
    m.id = j.entero(u"Id");
    // Both dates are kept apart because movimientosPorFecha falls back on the second when the
    // first is missing.
    m.fecha = leer::fechaHora(j, u"Fecha");
    m.detectadaEl = leer::fechaHora(j, u"DetectadaEl");
    m.tipo = j.texto(u"Tipo");
    m.detalle = j.texto(u"Detalle");
    m.tieneDocumento = j.logico(u"TieneDocumento");
    m.deLaPrimeraCarga = j.logico(u"DeLaPrimeraCarga");
    m.constanciaEs = j.texto(u"ConstanciaEs");
    return m;
}

RadarPaso RadarPaso::fromJson(const svc::Json &j) {
    RadarPaso p;
    p.judicatura = leer::registro<RadarJudicatura>(j, u"Judicatura");
    p.desde = leer::fechaHora(j, u"Desde");
    p.hasta = leer::fechaHora(j, u"Hasta");
    p.actuaciones = leer::enteroO(j, u"Actuaciones");
    return p;
}

RadarCausa RadarCausa::fromJson(const svc::Json &j) {
    RadarCausa c;
    c.idJuicio = j.textoO(u"IdJuicio");
    c.materia = j.texto(u"Materia");
    c.tipoAccion = j.texto(u"TipoAccion");
    c.fechaIngreso = leer::fechaHora(j, u"FechaIngreso");
    c.judicatura = leer::registro<RadarJudicatura>(j, u"Judicatura");
    c.partes = leer::lista<RadarParte>(j, u"Partes");
    c.estado = j.texto(u"Estado");
    c.ultima = leer::registro<RadarMovimiento>(j, u"Ultima");
    c.cuantasActuaciones = leer::enteroO(j, u"CuantasActuaciones");
    // Stays optional, unlike the count above, so that an unknown number of quiet days is not
    // mistaken for zero.
    c.diasQuieta = leer::entero(j, u"DiasQuieta");
    c.seSigueDesde = leer::fechaHora(j, u"SeSigueDesde");
    c.avisoDelSilencio = j.texto(u"AvisoDelSilencio");
    c.cargaEs = j.texto(u"CargaEs");
    c.vigilanciaEs = j.texto(u"VigilanciaEs");
    c.silencioEs = j.texto(u"SilencioEs");
    c.rondaEs = j.texto(u"RondaEs");
    c.sinRevisar = j.logico(u"SinRevisar");
    c.silenciadaDesde = leer::fechaHora(j, u"SilenciadaDesde");
    return c;
}

// Passing none clears the silence date in the copy; this object stays as it was.
RadarCausa RadarCausa::conSilencio(std::optional<QDateTime> desde) const {
    RadarCausa c = *this;
    c.silenciadaDesde = std::move(desde);
    return c;
}

RadarTablero RadarTablero::fromJson(const svc::Json &j) {
    RadarTablero t;
    t.enSeguimiento = leer::enteroO(j, u"EnSeguimiento");
    t.seMovieron = leer::enteroO(j, u"SeMovieron");
    t.quietas = leer::enteroO(j, u"Quietas");
    t.porQueNoHayPlazos = j.texto(u"PorQueNoHayPlazos");
    t.comoSeRecoge = j.texto(u"ComoSeRecoge");
    t.altaEs = j.texto(u"AltaEs");
    t.causas = leer::lista<RadarCausa>(j, u"Causas");
    t.avisos = leer::textos(j, u"Avisos");
    return t;
}

// Swaps only the cases; the three counters are carried over, not recounted. A board with
// enSeguimiento at 5 that is given 4 cases still says 5.
RadarTablero RadarTablero::conCausas(QList<RadarCausa> otras) const {
    RadarTablero t = *this;
    t.causas = std::move(otras);
    return t;
}

RadarSeguimiento RadarSeguimiento::fromJson(const svc::Json &j) {
    return {j.textoO(u"IdJuicio"), j.logico(u"Vigilada"), j.texto(u"Aviso")};
}

RadarFicha RadarFicha::fromJson(const svc::Json &j) {
    RadarFicha f;
    // The case's own fields sit at the top level of the same object as the lists below, so all of
    // j is read as a RadarCausa too.
    f.causa = RadarCausa::fromJson(j);
    f.movimientos = leer::lista<RadarMovimiento>(j, u"Movimientos");
    f.recorrido = leer::lista<RadarPaso>(j, u"Recorrido");
    f.juezEs = j.texto(u"JuezEs");
    // Only the last entry counts, so the result rests on the order in which the service lists the
    // draws. With no draws, last() must not be called and ponente stays none.
    const auto sorteos = j.lista(u"Sorteos");
    if (!sorteos.isEmpty())
        f.ponente = sorteos.last().texto(u"Ponente");
    f.comoSeRecoge = j.texto(u"ComoSeRecoge");
    f.constanciaEs = j.texto(u"ConstanciaEs");
    return f;
}

QList<RadarMovimiento> RadarFicha::movimientosPorFecha() const {
    QList<RadarMovimiento> r = movimientos;
    // The sort key. Given one movement dated 3 May, one undated but detected on 5 May and one with
    // neither, the order becomes 5 May, 3 May, then the one with neither.
    const auto clave = [](const RadarMovimiento &m) { return m.fecha ? m.fecha : m.detectadaEl; };
    std::stable_sort(r.begin(), r.end(), [&clave](const RadarMovimiento &a, const RadarMovimiento &b) {
        const auto ka = clave(a);
        const auto kb = clave(b);
        // With a key missing, a goes first only if it alone has one. Two keyless movements thus
        // compare as equal, which the sort needs for a consistent order, and no empty optional is
        // dereferenced below.
        if (!ka || !kb)
            return ka.has_value() && !kb.has_value();
        return *ka > *kb;
    });
    return r;
}

// Runs the opposite way to movimientosPorFecha and looks only at desde: starts of March, none and
// January come out as January, March, none. Equal starts keep their received order.
QList<RadarPaso> RadarFicha::recorridoPorFecha() const {
    QList<RadarPaso> r = recorrido;
    std::stable_sort(r.begin(), r.end(), [](const RadarPaso &a, const RadarPaso &b) {
        if (!a.desde || !b.desde)
            return a.desde.has_value() && !b.desde.has_value();
        return *a.desde < *b.desde;
    });
    return r;
}

RadarSilenciada RadarSilenciada::fromJson(const svc::Json &j) {
    return {j.textoO(u"IdJuicio"), leer::fechaHora(j, u"SilenciadaDesde")};
}

RadarAvisos RadarAvisos::fromJson(const svc::Json &j) {
    RadarAvisos a;
    a.correo = j.logico(u"Correo");
    a.telefono = j.logico(u"Telefono");
    a.movimientos = j.logico(u"Movimientos");
    a.resoluciones = j.logico(u"Resoluciones");
    a.hora = j.textoO(u"Hora");
    a.horas = leer::textos(j, u"Horas");
    a.silenciadas = leer::lista<RadarSilenciada>(j, u"Silenciadas");
    return a;
}

// An optional holding false still counts as a change: with correo true, a Cambios whose correo is
// false turns it off and leaves the rest alone. horas and silenciadas always come from the initial
// copy.
RadarAvisos RadarAvisos::con(const Cambios &cambios) const {
    RadarAvisos a = *this;
    a.correo = cambios.correo.value_or(correo);
    a.telefono = cambios.telefono.value_or(telefono);
    a.movimientos = cambios.movimientos.value_or(movimientos);
    a.resoluciones = cambios.resoluciones.value_or(resoluciones);
    a.hora = cambios.hora.value_or(hora);
    return a;
}

RadarNovedadCausa RadarNovedadCausa::fromJson(const svc::Json &j) {
    RadarNovedadCausa c;
    c.idJuicio = j.textoO(u"IdJuicio");
    c.partes = leer::lista<RadarParte>(j, u"Partes");
    c.movimientos = leer::lista<RadarMovimiento>(j, u"Movimientos");
    return c;
}

RadarNovedades RadarNovedades::fromJson(const svc::Json &j) {
    RadarNovedades n;
    n.pieEs = j.texto(u"PieEs");
    n.asuntoEs = j.texto(u"AsuntoEs");
    n.novedadesEs = j.texto(u"NovedadesEs");
    n.causas = leer::lista<RadarNovedadCausa>(j, u"Causas");
    return n;
}

namespace {

// Outside a coroutine: GCC 12 mishandles braced Qt values inside coroutine bodies.
svc::CuerpoJson conElJuicio(const QString &idJuicio) {
    svc::CuerpoJson c;
    c.poner("IdJuicio", idJuicio);
    return c;
}

svc::CuerpoJson revisadoHasta(const QString &idJuicio, qint64 hasta) {
    svc::CuerpoJson c = conElJuicio(idJuicio);
    c.poner("Hasta", hasta);
    return c;
}

// All five values go out every time, changed or not, so a caller should start from the settings it
// last read and apply con to them.
svc::CuerpoJson losInterruptores(const RadarAvisos &a) {
    svc::CuerpoJson c;
    c.poner("Correo", a.correo)
        .poner("Telefono", a.telefono)
        .poner("Movimientos", a.movimientos)
        .poner("Resoluciones", a.resoluciones)
        .poner("Hora", a.hora);
    return c;
}

// ruta is taken by value because the coroutine can outlive the caller's expression, and a
// reference to a temporary would dangle after the wait. Nothing is caught here, so failures of the
// HTTP layer reach whoever awaits the task.
template <typename T> QCoro::Task<svc::ResponseModel<T>> pedir(QString ruta) {
    svc::OpcionesGet opciones{.withSession = true};
    const auto r = co_await svc::HttpClientApi::get(std::move(ruta), std::move(opciones));
    co_return svc::ResponseModel<T>::fromJson(svc::HttpClientApi::readObject(r));
}

template <typename T> QCoro::Task<svc::ResponseModel<T>> enviar(QString ruta, svc::CuerpoJson cuerpo) {
    svc::OpcionesPost opciones{.body = std::move(cuerpo), .withSession = true};
    const auto r = co_await svc::HttpClientApi::post(std::move(ruta), std::move(opciones));
    co_return svc::ResponseModel<T>::fromJson(svc::HttpClientApi::readObject(r));
}

} // namespace

QCoro::Task<svc::ResponseModel<RadarTablero>> Radar::tablero() const {
    return pedir<RadarTablero>(u"/api/radar/tablero"_s);
}

// Fetches the whole board through the virtual tablero, so an override of that applies here too. An
// envelope without data also gives false, but an exception from the request is not caught and
// reaches the caller.
QCoro::Task<bool> Radar::haySinRevisar() const {
    const auto r = co_await tablero();
    if (r.hasErrors() || !r.data)
        co_return false;
    co_return std::any_of(r.data->causas.cbegin(), r.data->causas.cend(),
                          [](const RadarCausa &c) { return c.sinRevisar; });
}

QCoro::Task<svc::ResponseModel<RadarSeguimiento>> Radar::seguir(QString idJuicio) const {
    return enviar<RadarSeguimiento>(u"/api/radar/seguir"_s, conElJuicio(idJuicio));
}

QCoro::Task<svc::ResponseModel<RadarSeguimiento>> Radar::dejar(QString idJuicio) const {
    return enviar<RadarSeguimiento>(u"/api/radar/dejar"_s, conElJuicio(idJuicio));
}

QCoro::Task<svc::ResponseModel<RadarSeguimiento>> Radar::revisado(QString idJuicio, qint64 hasta) const {
    return enviar<RadarSeguimiento>(u"/api/radar/revisado"_s, revisadoHasta(idJuicio, hasta));
}

QCoro::Task<svc::ResponseModel<RadarFicha>> Radar::causa(QString idJuicio) const {
    // The trial number comes from outside (typed, or from a link): one encoded segment, never "." or "..".
    const QString ruta = u"/api/radar/causa/"_s + svc::HttpClientApi::segmento(idJuicio);
    co_return co_await pedir<RadarFicha>(ruta);
}

QCoro::Task<svc::ResponseModel<RadarAvisos>> Radar::avisos() const {
    return pedir<RadarAvisos>(u"/api/radar/avisos"_s);
}

QCoro::Task<svc::ResponseModel<RadarAvisos>> Radar::guardarAvisos(RadarAvisos avisos) const {
    return enviar<RadarAvisos>(u"/api/radar/avisos"_s, losInterruptores(avisos));
}

// The answer is read as the full alert settings, not as a single case, so a caller can replace its
// copy with it, silenciadas included.
QCoro::Task<svc::ResponseModel<RadarAvisos>> Radar::silenciar(QString idJuicio) const {
    return enviar<RadarAvisos>(u"/api/radar/silenciar"_s, conElJuicio(idJuicio));
}

QCoro::Task<svc::ResponseModel<RadarAvisos>> Radar::reactivar(QString idJuicio) const {
    return enviar<RadarAvisos>(u"/api/radar/reactivar"_s, conElJuicio(idJuicio));
}

QCoro::Task<svc::ResponseModel<RadarNovedades>> Radar::asiLlega() const {
    return pedir<RadarNovedades>(u"/api/radar/asi-llega"_s);
}

} // namespace tavia::radar
