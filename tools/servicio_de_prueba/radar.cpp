// Case tracking: the board, case files, alert settings and the daily e-mail preview, each user's
// own.
#include "compendio_causas.h"
#include "radar_muestras.h"
#include "servicio.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// The fixture is written around one day; every date in it moves by the days between that day and
// today, so that "moved today" and "quiet for months" stay true whenever the fake runs.
void moverFechas(boost::json::value &v, qint64 dias) {
    // The walk goes through every nested object and array, changing strings under the listed keys
    // only. The first 10 characters are moved and the rest is kept: with 5 days,
    // "2025-03-09T08:00:00" becomes "2025-03-14T08:00:00". Text that does not begin with a date
    // stays as it was.
    if (v.is_object()) {
        for (auto &e : v.as_object()) {
            const std::string_view k = e.key();
            if (e.value().is_string() &&
                (k == "Fecha" || k == "DetectadaEl" || k == "FechaIngreso" || k == "SeSigueDesde" ||
                 k == "SilenciadaDesde" || k == "Desde" || k == "Hasta")) {
                const QString t = desdeJson(e.value());
                const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
                if (d.isValid())
                    e.value() = texto(d.addDays(dias).toString(u"yyyy-MM-dd"_s) + t.mid(10));
            } else {
                moverFechas(e.value(), dias);
            }
        }
    } else if (v.is_array()) {
        for (auto &e : v.as_array())
            moverFechas(e, dias);
    }
}

constexpr const char *kLarga = "17731202400452";
constexpr const char *kCargando = "13284202500077";
// The count drops before the board is built, so a case set to 3 appears loaded in the answer to
// the third read, not the fourth.
constexpr int kLecturasHastaCargar = 3;
// A follow is answered at once; the case's first load takes this many reads of the board.
constexpr int kLecturasDeUnaCausaNueva = 2;

// Declared here because the functions below use them before their bodies.
boost::json::object *causaSeguida(boost::json::object &e, const QString &id);
void alargarElExpediente(boost::json::object &e);

// The notice of a silenced case names the day it was silenced, which moved with the others.
void fecharLosSilencios(boost::json::object &e) {
    // Works on a board row and on a case file alike, since both use the same two keys. A case that
    // is not silenced, or has no notice, is left untouched.
    const auto fechar = [](boost::json::object &c) {
        const auto *desde = c.if_contains("SilenciadaDesde");
        if (!desde || !c.contains("AvisoDelSilencio"))
            return;
        const QDate d = QDate::fromString(desdeJson(*desde).left(10), u"yyyy-MM-dd"_s);
        if (d.isValid())
            c["AvisoDelSilencio"] =
                texto(u"No recibe el correo diario de esta causa desde el "_s +
                      QLocale(QLocale::Spanish).toString(d, u"d 'de' MMMM 'de' yyyy"_s) + u"."_s);
    };
    for (auto &c : e["Causas"].as_array())
        fechar(c.as_object());
    for (auto &f : e["Fichas"].as_object())
        fechar(f.value().as_object());
}

// The day's e-mail counts the cases it tells and those the user follows.
void contarElCorreo(boost::json::object &e) {
    // Both numbers come from the lists as they stand, so this must be called after those lists are
    // filtered or filled. With 1 case moved out of 12 followed, the text takes the singular verb
    // and then the plural "causas".
    auto &correo = e["AsiLlega"].as_object();
    const auto movidas = qint64(correo["Causas"].as_array().size());
    const auto seguidas = qint64(e["Causas"].as_array().size());
    const QString cuantas = QString::number(movidas);
    correo["AsuntoEs"] = texto(u"Radar TavIA: "_s + cuantas +
                               (movidas == 1 ? u" causa se movió hoy"_s : u" causas se movieron hoy"_s));
    correo["NovedadesEs"] = texto(
        (movidas == 1 ? u"Desde el correo de ayer se movió "_s : u"Desde el correo de ayer se movieron "_s) +
        cuantas + u" de sus "_s + QString::number(seguidas) +
        (seguidas == 1 ? u" causa en seguimiento."_s : u" causas en seguimiento."_s));
}

// Each user's radar: the cases they follow, their alert settings and their daily e-mail. The case
// files are the courts' public records, the same whoever follows a case; the fixture names the
// cases each user follows, and a user it does not name follows none.
boost::json::object &radar(ServicioDePrueba &s, const std::string &usuario) {
    // The state is filled at the first use for each user and then changed in place by the routes,
    // so what a user does lasts between requests. An empty object is the sign that it has not been
    // filled yet.
    auto &e = s.estado(u"radar/"_s + QString::fromStdString(usuario));
    if (e.empty()) {
        boost::json::value datos = ServicioDePrueba::fixture(u"radar/radar.json"_s);
        const QDate dia = QDate::fromString(desdeJson(datos.at("Hoy")), u"yyyy-MM-dd"_s);
        // Dates move before anything else, since the silence notices and the long case file below
        // are made from dates already moved. "Hoy" is not among the keys that move.
        moverFechas(datos, dia.daysTo(QDate::currentDate()));
        e = std::move(datos.as_object());
        // A user missing from "Siguen" keeps an empty list and so ends with no cases. The entry is
        // then erased so that one user's state does not hold the cases of others.
        boost::json::array suyas;
        if (const auto *lista = e.at("Siguen").as_object().if_contains(usuario))
            suyas = lista->as_array();
        e.erase("Siguen");
        const auto sigue = [&suyas](const boost::json::value &id) {
            return std::find(suyas.begin(), suyas.end(), id) != suyas.end();
        };
        // Keeps the elements whose number the user follows, in their order. The kept ones are
        // moved out, so the old array must be replaced straight away, as the last step does.
        const auto quedan = [&sigue](boost::json::array &lista) {
            boost::json::array r;
            for (auto &c : lista)
                if (sigue(c.at("IdJuicio")))
                    r.push_back(std::move(c));
            lista = std::move(r);
        };
        // The three lists must be cut by the same rule, or the e-mail and the silenced list would
        // name cases missing from the board. The case files are not cut; the route for a case
        // checks the board before giving one.
        quedan(e["Causas"].as_array());
        quedan(e["Avisos"].as_object()["Silenciadas"].as_array());
        quedan(e["AsiLlega"].as_object()["Causas"].as_array());
        contarElCorreo(e);
        fecharLosSilencios(e);
        alargarElExpediente(e);
        // The fixture's newest case is still loading: its first movements arrive after a few reads.
        e["Cargando"] = boost::json::object();
        if (sigue(texto(QString::fromLatin1(kCargando))))
            e["Cargando"].as_object()[kCargando] = kLecturasHastaCargar;
    }
    return e;
}

// A case file long enough to be read page by page: its timeline grows to 26 movements, the
// newest being the one the board shows.
void alargarElExpediente(boost::json::object &e) {
    // Returns quietly when the file is missing or has no movements, as there would be no newest
    // one to keep.
    auto *f = e["Fichas"].as_object().if_contains(kLarga);
    if (!f)
        return;
    auto &ficha = f->as_object();
    auto &movimientos = ficha["Movimientos"].as_array();
    if (movimientos.empty())
        return;
    // A copy, not a reference, because the array it comes from is replaced a few steps below.
    const boost::json::value ultima = movimientos.front();
    const QDate dia = QDate::fromString(desdeJson(ultima.at("Fecha")).left(10), u"yyyy-MM-dd"_s);
    boost::json::array largos = movimientosDeMuestra(26, dia.addDays(1));
    // The first place keeps the fixture's own movement, so the file and the board agree on the
    // latest one.
    largos[0] = ultima;
    movimientos = std::move(largos);
    // The declared total is larger than the 26 movements held, and it must be the same in the file
    // and in the board's row.
    ficha["CuantasActuaciones"] = 58;
    for (auto &c : e["Causas"].as_array())
        if (desdeJson(c.at("IdJuicio")) == QLatin1String(kLarga))
            c.as_object()["CuantasActuaciones"] = 58;
}

// Each read of the board brings a loading case closer to its first load; once there, its first
// movements arrive (as news of the first load, not as movements of today).
void avanzarLasCargas(boost::json::object &e) {
    auto &cargando = e["Cargando"].as_object();
    // The finished cases are noted first and erased afterwards, because erasing from the object
    // while it is being walked would upset the walk.
    QStringList listas;
    for (auto &kv : cargando) {
        kv.value() = kv.value().as_int64() - 1;
        if (kv.value().as_int64() <= 0)
            listas.append(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())));
    }
    const QDate hoy = QDate::currentDate();
    for (const QString &id : std::as_const(listas)) {
        // It leaves the list before its case is looked up, so it is loaded only once.
        cargando.erase(id.toStdString());
        boost::json::array movimientos = movimientosDeMuestra(4, hoy);
        for (auto &m : movimientos)
            m.as_object()["DeLaPrimeraCarga"] = true;
        auto *c = causaSeguida(e, id);
        // A case can be dropped while it is still loading; its count then ends with no row to
        // fill.
        if (!c)
            continue;
        // The loading notice goes away in the same step that brings the movements, so a row does
        // not show both. One quiet day keeps it out of the quiet count, which begins at 90.
        c->erase("CargaEs");
        (*c)["Ultima"] = movimientos.front();
        (*c)["CuantasActuaciones"] = movimientos.size();
        (*c)["DiasQuieta"] = 1;
        // The file gets the same movements as the row. A generated case may have no file yet; it
        // is made from the row when it is first opened.
        if (auto *f = e["Fichas"].as_object().if_contains(id.toStdString())) {
            auto &ficha = f->as_object();
            ficha.erase("CargaEs");
            ficha["Ultima"] = movimientos.front();
            ficha["CuantasActuaciones"] = movimientos.size();
            ficha["Movimientos"] = movimientos;
        }
    }
}

// The number as the service keeps it: without dashes or blanks.
QString normalizado(const QString &idJuicio) {
    // "09332-2025-00145" becomes "09332202500145". The routes that take a number from the client
    // pass it through here, since causaSeguida() compares the text exactly.
    QString r = idJuicio;
    r.remove(u'-');
    r.remove(u' ');
    return r;
}

// The pointer leads into the user's list, so changes made through it are kept. Adding or removing
// cases can make it invalid, so it must not be held across such a step. Null means the user does
// not follow the case.
boost::json::object *causaSeguida(boost::json::object &e, const QString &id) {
    for (auto &c : e["Causas"].as_array())
        if (desdeJson(c.at("IdJuicio")) == id)
            return &c.as_object();
    return nullptr;
}

boost::json::value tablero(boost::json::object &e) {
    // The counts are written on a copy of the stored board and worked out again at each read, so
    // the stored one never needs updating when cases are added or dropped.
    boost::json::object t = e["Tablero"].as_object();
    const QString hoy = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    qint64 movidas = 0, quietas = 0;
    for (const auto &c : e["Causas"].as_array()) {
        const auto &o = c.as_object();
        // A case that has just been followed has no latest movement and does not count as moved.
        // What counts is the day the movement was detected, not its own date.
        if (const auto *u = o.if_contains("Ultima"); u && u->is_object())
            if (const auto *d = u->as_object().if_contains("DetectadaEl"); d && desdeJson(*d).startsWith(hoy))
                ++movidas;
        // A case is quiet from 90 days on; one without the number, or with null, is not counted.
        if (const auto *d = o.if_contains("DiasQuieta"); d && d->is_int64() && d->as_int64() >= 90)
            ++quietas;
    }
    t["EnSeguimiento"] = e["Causas"].as_array().size();
    t["SeMovieron"] = movidas;
    t["Quietas"] = quietas;
    t["Causas"] = e["Causas"];
    return t;
}

// The common answer to the actions on a case. `vigilada` tells whether the case is followed once
// the request is done, so a refused follow can be told from an accepted one even though both
// arrive as normal answers.
boost::json::object seguimiento(const QString &id, bool vigilada, const QString &aviso) {
    boost::json::object o;
    o["IdJuicio"] = texto(id);
    o["Vigilada"] = vigilada;
    o["Aviso"] = texto(aviso);
    return o;
}

QString idDelCuerpo(const Peticion &p) {
    // A body without the number gives an empty text, which the follow route refuses for its length
    // and the others treat as an unknown case.
    const auto cuerpo = p.json();
    return cuerpo.contains("IdJuicio") ? desdeJson(cuerpo.at("IdJuicio")) : QString();
}

} // namespace

boost::json::object &estadoDelRadar(ServicioDePrueba &s, const QString &usuario) {
    // The name becomes part of the state's key, so lower case makes "Ana" and "ana" share one
    // radar.
    return radar(s, usuario.toLower().toStdString());
}

boost::json::value leerElTablero(ServicioDePrueba &s, const QString &usuario) {
    // Reading has an effect here: each call moves the loading cases one step. The counts must move
    // before the board is built, or a finished load would be seen one read late.
    auto &e = estadoDelRadar(s, usuario);
    avanzarLasCargas(e);
    return tablero(e);
}

void llenarElRadar(ServicioDePrueba &s, int total, const QString &usuario) {
    auto &e = estadoDelRadar(s, usuario);
    auto &causas = e["Causas"].as_array();
    // Only adds: a user who already has `total` cases or more keeps them and nothing is rebuilt.
    const qsizetype faltan = total - qsizetype(causas.size());
    if (faltan <= 0)
        return;
    const QDate hoy = QDate::currentDate();
    // These references stay good through the loop because it adds to the lists themselves and not
    // new keys to the user's state.
    auto &cargando = e["Cargando"].as_object();
    auto &silenciadas = e["Avisos"].as_object()["Silenciadas"].as_array();
    int nuevas = 0;
    // Twice as many as needed leaves room for a generated number the fixture already follows, or
    // that the case law holds with other parties.
    for (auto &v : causasDeMuestra(int(faltan) * 2, hoy)) {
        // The list of candidates is longer than needed, so the loop stops as soon as the total is
        // reached; if too many candidates are skipped, the board can end below it.
        if (qsizetype(causas.size()) >= total)
            break;
        auto &c = v.as_object();
        const QString id = desdeJson(c.at("IdJuicio"));
        if (causaSeguida(e, id) || causaDelCorpus(id))
            continue;
        // Each loading case takes one read more than the one before: 4 for the first, 5 for the
        // second. They arrive one at a time and not all at the same read.
        if (c.contains("CargaEs"))
            cargando[id.toStdString()] = kLecturasHastaCargar + ++nuevas;
        // A silenced case is recorded twice, in its own row and in the alert settings' list, and
        // both must agree.
        if (const auto *desde = c.if_contains("SilenciadaDesde")) {
            boost::json::object o;
            o["IdJuicio"] = texto(id);
            o["SilenciadaDesde"] = *desde;
            silenciadas.push_back(o);
        }
        // Comes last in the loop because `c` refers to the value that is moved away here.
        causas.push_back(std::move(v));
    }

    // The day's e-mail tells the cases that moved today, of those not silenced.
    const QString dia = hoy.toString(u"yyyy-MM-dd"_s);
    // The list is made again from all the cases, the fixture's included, and replaces the old one,
    // so a case cannot appear twice.
    boost::json::array enElCorreo;
    for (const auto &v : causas) {
        const auto &c = v.as_object();
        const auto *u = c.if_contains("Ultima");
        if (!u || !u->is_object() || c.contains("SilenciadaDesde") ||
            !desdeJson(u->as_object().at("DetectadaEl")).startsWith(dia))
            continue;
        boost::json::object o;
        o["IdJuicio"] = c.at("IdJuicio");
        if (const auto *p = c.if_contains("Partes"))
            o["Partes"] = *p;
        o["Movimientos"] = boost::json::array{*u};
        enElCorreo.push_back(std::move(o));
    }
    e["AsiLlega"].as_object()["Causas"] = std::move(enElCorreo);
    // After the new list is in place, as the subject and the sentence count its elements.
    contarElCorreo(e);
}

void registrarRadar(ServicioDePrueba &s) {
    s.ruta(Base::api, "GET", u"/api/radar/tablero"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        // On failure the answer comes back here and is returned at once; on success `sesion` is
        // filled, so it must not be read before this check. The other routes begin in the same
        // way.
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        return Respuesta::sobre(leerElTablero(s, sesion.usuario));
    });

    s.ruta(Base::api, "POST", u"/api/radar/seguir"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        // The number is cleaned before it is checked, so dashes and blanks are accepted:
        // 09332-2025-00145 passes as 14 digits.
        const QString id = normalizado(idDelCuerpo(p));
        static const QRegularExpression catorce(u"^\\d{14}$"_s);
        if (!catorce.match(id).hasMatch())
            return Respuesta::rechazo(
                u"El número de juicio debe tener 14 dígitos, por ejemplo 09332-2025-00145."_s);
        // Following twice is not an error: the answer says the case is followed, and no second row
        // or new load is started.
        if (causaSeguida(e, id))
            return Respuesta::sobre(seguimiento(id, true, u"Ya sigue la causa "_s + id + u"."_s));
        // The middle group of a trial number is the year it entered.
        const int anio = id.mid(5, 4).toInt();
        if (anio > QDate::currentDate().year())
            return Respuesta::sobre(
                seguimiento(id, false,
                            u"El año "_s + QString::number(anio) +
                                u" del número de juicio todavía no llega; revise el número."_s));
        const auto &muestra = e["Tablero"].as_object();
        // The smallest row the board can show: no movements, a loading notice and the moment the
        // follow began. avanzarLasCargas() later removes the notice and fills in the rest.
        boost::json::object nueva;
        nueva["IdJuicio"] = texto(id);
        nueva["CuantasActuaciones"] = 0;
        nueva["SeSigueDesde"] = texto(QDateTime::currentDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
        nueva["CargaEs"] =
            "Estamos trayendo el expediente de esta causa; sus movimientos aparecerán en unos minutos.";
        nueva["SinRevisar"] = false;
        // A case the case law holds is the same case on the radar: its subject, action and parties.
        if (const auto *delCompendio = causaDelCorpus(id)) {
            for (const char *k : {"Materia", "TipoAccion"})
                if (const auto *v = delCompendio->if_contains(k); v && v->is_string())
                    nueva[k] = *v;
            boost::json::array partes;
            // The heading gives each side as one name, so there is at most one party per side, and
            // a side with an empty name is left out.
            for (const auto &[lado, actor] : {std::pair{"Actor", true}, std::pair{"Demandado", false}})
                if (const QString nombre = desdeJson(delCompendio->at("Caratula").at(lado));
                    !nombre.isEmpty())
                    partes.push_back({{"Tipo", actor ? "ACTOR" : "DEMANDADO"},
                                      {"Nombre", texto(nombre.toUpper())},
                                      {"EsActor", actor}});
            nueva["Partes"] = std::move(partes);
        }
        e["Causas"].as_array().push_back(nueva);
        // The file starts as a copy of the row, so both have the same data from the beginning. Its
        // lists are present but empty, and replacing the entry also discards a file left from an
        // earlier follow.
        boost::json::object ficha = nueva;
        ficha["Movimientos"] = boost::json::array();
        ficha["Recorrido"] = boost::json::array();
        ficha["Sorteos"] = boost::json::array();
        if (const auto *c = muestra.if_contains("ComoSeRecoge"))
            ficha["ComoSeRecoge"] = *c;
        e["Fichas"].as_object()[id.toStdString()] = ficha;
        // Without this count the case would keep its loading notice for good.
        e["Cargando"].as_object()[id.toStdString()] = kLecturasDeUnaCausaNueva;
        return Respuesta::sobre(seguimiento(id, true,
                                            u"Empezamos a seguir la causa "_s + id +
                                                u"; traeremos su expediente en unos minutos."_s));
    });

    s.ruta(Base::api, "POST", u"/api/radar/dejar"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        const QString id = normalizado(idDelCuerpo(p));
        auto &causas = e["Causas"].as_array();
        // The loop stops right after erasing, since the iterator is no longer valid. Dropping a
        // case that is not followed changes nothing and gets the same answer.
        for (auto it = causas.begin(); it != causas.end(); ++it)
            if (desdeJson(it->at("IdJuicio")) == id) {
                causas.erase(it);
                break;
            }
        return Respuesta::sobre(seguimiento(id, false, u"Dejó de seguir la causa "_s + id + u"."_s));
    });

    s.ruta(Base::api, "POST", u"/api/radar/revisado"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        const QString id = normalizado(idDelCuerpo(p));
        auto *c = causaSeguida(e, id);
        if (!c)
            return Respuesta::rechazo(u"No sigue la causa "_s + id + u"."_s);
        (*c)["SinRevisar"] = false;
        // The mark is kept in the row and in the file, so both are cleared; a generated case may
        // not have a file yet.
        if (auto *f = e["Fichas"].as_object().if_contains(id.toStdString()))
            f->as_object()["SinRevisar"] = false;
        return Respuesta::sobre(seguimiento(id, true, QString()));
    });

    s.ruta(Base::api, "GET", u"/api/radar/causa/{id}"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        const QString id = normalizado(p.parametro(u"id"_s));
        // The file alone is not enough: files remain for cases the user does not follow, so the
        // row decides whether it may be seen.
        const auto *c = causaSeguida(e, id);
        auto &fichas = e["Fichas"].as_object();
        // A generated case gets its case file when it is first opened.
        if (c && !fichas.contains(id.toStdString()))
            fichas[id.toStdString()] = fichaDeMuestra(*c);
        const auto *f = fichas.if_contains(id.toStdString());
        if (!f || !c)
            return Respuesta::rechazo(u"No sigue la causa "_s + p.parametro(u"id"_s) + u"."_s, 404);
        // A copy, so the changes below are not stored. The three keys are taken from the row,
        // which is where silencing and reactivating write them; a key missing there is removed
        // here too, or the file would show a silence already lifted.
        boost::json::object ficha = f->as_object();
        for (const auto &k : {"SinRevisar", "SilenciadaDesde", "AvisoDelSilencio"}) {
            if (const auto *v = c->if_contains(k))
                ficha[k] = *v;
            else
                ficha.erase(k);
        }
        return Respuesta::sobre(ficha);
    });

    s.ruta(Base::api, "GET", u"/api/radar/avisos"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        return Respuesta::sobre(radar(s, sesion.clave())["Avisos"]);
    });

    s.ruta(Base::api, "POST", u"/api/radar/avisos"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &avisos = radar(s, sesion.clave())["Avisos"].as_object();
        const auto cuerpo = p.json();
        // The hour is checked before anything is written, so a refused request leaves all the
        // settings as they were. It must equal one of the offered hours exactly, type included.
        if (const auto *h = cuerpo.if_contains("Hora")) {
            bool valida = false;
            for (const auto &x : avisos["Horas"].as_array())
                valida = valida || x == *h;
            if (!valida)
                return Respuesta::rechazo(u"Elija una de las horas ofrecidas para el correo diario."_s);
            avisos["Hora"] = *h;
        }
        // Only the settings sent as true or false change; an absent one, or one of another type,
        // keeps its value.
        for (const auto &k : {"Correo", "Telefono", "Movimientos", "Resoluciones"})
            if (const auto *v = cuerpo.if_contains(k); v && v->is_bool())
                avisos[k] = *v;
        return Respuesta::sobre(avisos);
    });

    s.ruta(Base::api, "POST", u"/api/radar/silenciar"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        const QString id = normalizado(idDelCuerpo(p));
        auto *c = causaSeguida(e, id);
        if (!c)
            return Respuesta::rechazo(u"No sigue la causa "_s + id + u"."_s);
        // One reading of the clock serves both texts, so the stored moment and the day in the
        // notice cannot differ around midnight.
        const QDateTime ahora = QDateTime::currentDateTime();
        const QString desde = ahora.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
        (*c)["SilenciadaDesde"] = texto(desde);
        (*c)["AvisoDelSilencio"] = texto(u"No recibe el correo diario de esta causa desde el "_s +
                                         ahora.toString(u"dd/MM/yyyy"_s) + u"."_s);
        auto &avisos = e["Avisos"].as_object();
        auto &silenciadas = avisos["Silenciadas"].as_array();
        // A case has at most one entry in the list, even if it is silenced several times.
        bool ya = false;
        for (const auto &x : silenciadas)
            ya = ya || desdeJson(x.at("IdJuicio")) == id;
        if (!ya) {
            boost::json::object o;
            o["IdJuicio"] = texto(id);
            o["SilenciadaDesde"] = texto(desde);
            silenciadas.push_back(o);
        }
        return Respuesta::sobre(avisos);
    });

    s.ruta(Base::api, "POST", u"/api/radar/reactivar"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        auto &e = radar(s, sesion.clave());
        const QString id = normalizado(idDelCuerpo(p));
        // A case that is no longer followed has no row to clear, but its entry is still taken off
        // the list below, so the request works for it too.
        if (auto *c = causaSeguida(e, id)) {
            c->erase("SilenciadaDesde");
            c->erase("AvisoDelSilencio");
        }
        auto &avisos = e["Avisos"].as_object();
        // The remaining entries are copied to a new list, which keeps their order and removes
        // every entry of the case.
        boost::json::array quedan;
        for (const auto &x : avisos["Silenciadas"].as_array())
            if (desdeJson(x.at("IdJuicio")) != id)
                quedan.push_back(x);
        avisos["Silenciadas"] = std::move(quedan);
        return Respuesta::sobre(avisos);
    });

    s.ruta(Base::api, "GET", u"/api/radar/asi-llega"_s, [&s](const Peticion &p) {
        SesionDePrueba sesion;
        if (auto r = s.exigirSesion(p, &sesion))
            return *r;
        // Gives the preview as it was last built, when the user's state was first filled or when
        // llenarElRadar() made it again.
        return Respuesta::sobre(radar(s, sesion.clave())["AsiLlega"]);
    });
}

} // namespace prueba
