/*
 * Builds invented court cases, their movements and their case files as Boost.JSON values for the
 * fake radar. Everything follows from a running index and the date passed in: remainders pick rows
 * from the constant tables and set the dates, counts and flags, so equal arguments give equal
 * data, with no clock, random source or stored state. causasDeMuestra makes the board's cases,
 * with a last movement on those that have finished loading. fichaDeMuestra takes one such case,
 * asks movimientosDeMuestra for a short run and puts the case's own last movement at its head.
 */
#include "radar_muestras.h"

#include "servicio.h"

#include <QDateTime>

#include <algorithm>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace prueba {

namespace {

// Subject, action, court and court code stay together in one row so that a generated case is
// consistent. The code is text because some begin with 0, and it serves twice: as the start of
// IdJuicio and as the court's Id.
struct Materia {
    const char *materia;
    const char *accion;
    const char *judicatura;
    const char *codigo;
};

const Materia kMaterias[] = {
    {"Laboral", "Despido intempestivo - procedimiento sumario",
     "Unidad Judicial de Trabajo con sede en el cantón Quito", "17371"},
    {"Civil", "Cobro de dinero - procedimiento ordinario",
     "Unidad Judicial Civil con sede en el cantón Guayaquil", "09332"},
    {"Tributario", "Acción de impugnación",
     "Tribunal Distrital de lo Contencioso Tributario con sede en Quito", "17510"},
    {"Familia", "Alimentos - procedimiento sumario",
     "Unidad Judicial de Familia, Mujer, Niñez y Adolescencia con sede en el cantón Cuenca", "01204"},
    {"Penal", "Estafa - procedimiento ordinario", "Unidad Judicial Penal con sede en el cantón Portoviejo",
     "13284"},
    {"Contencioso administrativo", "Recurso subjetivo o de plena jurisdicción",
     "Tribunal Distrital de lo Contencioso Administrativo con sede en Guayaquil", "09802"},
    {"Inquilinato", "Terminación de contrato de arrendamiento - procedimiento sumario",
     "Unidad Judicial Civil con sede en el cantón Ambato", "18334"},
    {"Laboral", "Visto bueno - impugnación", "Unidad Judicial de Trabajo con sede en el cantón Machala",
     "07371"},
};

// There are 12 claimants here and 11 defendants below, with no common factor, so the same pair
// meets again only after 132 cases. Lists of equal length would repeat their pairs after a single
// pass.
const char *const kActores[] = {"MARÍA FERNANDA ALVARADO RUIZ",
                                "CARLOS ANDRÉS VERA ZAMBRANO",
                                "EXPORTADORA BANANERA DEL PACÍFICO EXBAPAC S.A.",
                                "JOSÉ LUIS PAREDES CHÁVEZ",
                                "ROSA ELENA QUISPE GUAMÁN",
                                "COMERCIAL ANDINA CIA. LTDA.",
                                "DIANA CAROLINA MOREIRA INTRIAGO",
                                "PEDRO JAVIER SALAZAR ORTIZ",
                                "CAMARONERA EL ORO CAMAROSA S.A.",
                                "FRANKLIN RAMIRO TOAPANTA CHILUISA",
                                "ANA LUCÍA BENÍTEZ CARRIÓN",
                                "TRANSPORTES PESADOS DEL LITORAL S.A."};
const char *const kDemandados[] = {"INMOBILIARIA LOS CEIBOS S.A.",
                                   "INSTITUTO ECUATORIANO DE SEGURIDAD SOCIAL",
                                   "DIRECTOR ZONAL 9 DEL SERVICIO DE RENTAS INTERNAS",
                                   "DISTRIBUIDORA DEL AUSTRO S.A.",
                                   "GOBIERNO AUTÓNOMO DESCENTRALIZADO DE MANTA",
                                   "LUIS ALBERTO MENDOZA CEDEÑO",
                                   "BANCO DEL AUSTRO S.A.",
                                   "SEGUROS LA UNIÓN DEL SUR S.A.",
                                   "MARTHA CECILIA ORELLANA VACA",
                                   "EMPRESA ELÉCTRICA REGIONAL EL ORO S.A.",
                                   "HOSPITAL CLÍNICA SAN AGUSTÍN CIA. LTDA."};

const char *const kPonentes[] = {"Dra. Verónica Game Salazar", "Dr. Fabián Ortiz Jaramillo",
                                 "Ab. Lorena Chiriboga Pazmiño", "Dr. Santiago Mejía Cueva",
                                 "Dra. Gabriela Sandoval Ruales"};

struct Actuacion {
    const char *tipo;
    const char *detalle;
};

// Row order matters. movimientosDeMuestra gives its oldest movement index 1, so a run opens with
// the AUTO that admits the claim, goes on to the service of process and reaches SENTENCIA at 7;
// index 8 wraps round to row 0.
const Actuacion kActuaciones[] = {
    {"PROVIDENCIA GENERAL",
     "Agréguese al proceso el escrito presentado por la parte actora y téngase en cuenta "
     "el casillero judicial señalado para sus notificaciones."},
    {"AUTO",
     "Se califica la demanda por ser clara, precisa y cumplir los requisitos legales; se dispone citar a "
     "la parte demandada."},
    {"RAZÓN",
     "Siento por tal que en esta fecha se citó a la parte demandada en persona, conforme consta del acta."},
    {"ESCRITO",
     "Escrito presentado por la parte demandada, con el que contesta la demanda y propone excepciones."},
    {"CONVOCATORIA A AUDIENCIA",
     "Se convoca a las partes a la audiencia preliminar para el día señalado, a las "
     "09h30, en la sala de audiencias de esta Unidad."},
    {"ACTA DE AUDIENCIA",
     "Se deja constancia de la audiencia realizada con la presencia de ambas partes y sus "
     "defensores."},
    {"OFICIO", "Ofíciese al Instituto Ecuatoriano de Seguridad Social para que remita el historial de "
               "aportaciones de la parte actora."},
    {"SENTENCIA", "Se acepta parcialmente la demanda y se ordena el pago de los valores liquidados en esta "
                  "sentencia, con intereses."},
};

// Display text only: it is copied into each generated case, and changing the hours here
// reschedules nothing.
constexpr const char *kRonda = "El radar revisa el expediente electrónico de la Función Judicial cuatro "
                               "veces al día: 07:00, 11:00, 15:00 y 19:00.";

// The quotes around T keep it a literal in Qt's date format. The result carries no zone or offset,
// and its first ten characters are the date, which fichaDeMuestra relies on to read the day back.
QString fecha(QDate d, int hora, int minuto) {
    return QDateTime(d, QTime(hora, minuto)).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
}

boost::json::object parte(const char *tipo, const char *nombre, bool esActor, const char *representado) {
    boost::json::object p;
    p["Tipo"] = tipo;
    p["Nombre"] = nombre;
    // Without a representative the key is left out altogether, so a reader must test for its
    // presence instead of expecting null.
    if (representado)
        p["RepresentadoPor"] = representado;
    p["EsActor"] = esActor;
    return p;
}

// The index `i` must not be negative: it picks the row and spreads the times. The movement falls
// between 09 and 15 hours and its detection between 11 and 18; i = 10 gives 12:10 and 13:10, with
// row 2.
boost::json::object movimiento(qint64 id, QDate dia, QDate detectada, int i, bool primeraCarga) {
    const Actuacion &a = kActuaciones[i % std::size(kActuaciones)];
    boost::json::object m;
    m["Id"] = id;
    m["Fecha"] = texto(fecha(dia, 9 + i % 7, (i * 13) % 60));
    m["DetectadaEl"] = texto(fecha(detectada, 11 + i % 8, (i * 7) % 60));
    m["Tipo"] = a.tipo;
    m["Detalle"] = a.detalle;
    m["TieneDocumento"] = i % 3 == 0;
    m["DeLaPrimeraCarga"] = primeraCarga;
    return m;
}

} // namespace

boost::json::array movimientosDeMuestra(int n, QDate hoy) {
    boost::json::array r;
    // About a third of the run, and at least one movement, counts as the first load: n = 9 gives
    // 3, so positions 6, 7 and 8 carry the flag, while n = 1 flags its only movement.
    const int primeraCarga = std::max(1, n / 3);
    const QDate carga = hoy.addDays(-(n - primeraCarga) * 9 - 2);
    for (int i = 0; i < n; ++i) {
        const QDate dia = hoy.addDays(-i * 9 - 1);
        const bool deLaCarga = i >= n - primeraCarga;
        // Ids fall as movements get older, in step with the newest-first order. The index passed
        // on is n - i, not i, so that the table is walked forwards in time.
        r.push_back(movimiento(990000 - i, dia, deLaCarga ? carga : dia.addDays(1), n - i, deLaCarga));
    }
    return r;
}

boost::json::array causasDeMuestra(int n, QDate hoy) {
    boost::json::array r;
    for (int i = 0; i < n; ++i) {
        const Materia &m = kMaterias[i % std::size(kMaterias)];
        boost::json::object c;
        // Court code, year and a number padded to five digits: i = 10 gives 17510, 2022 and 00170.
        // The number grows by 7 with each case, so ids differ even where court and year coincide.
        const QString id = QString::fromLatin1(m.codigo) + QString::number(2019 + i % 7) +
                           u"%1"_s.arg(100 + i * 7, 5, 10, QChar(u'0'));
        c["IdJuicio"] = texto(id);
        c["Materia"] = m.materia;
        c["TipoAccion"] = m.accion;
        c["FechaIngreso"] = texto(fecha(hoy.addDays(-200 - i * 3), 8, 55));
        boost::json::object j;
        j["Id"] = m.codigo;
        j["Nombre"] = m.judicatura;
        c["Judicatura"] = j;
        boost::json::array partes;
        partes.push_back(parte("ACTOR", kActores[i % std::size(kActores)], true, "Ab. Ana Torres Villacís"));
        partes.push_back(parte("DEMANDADO", kDemandados[i % std::size(kDemandados)], false, nullptr));
        c["Partes"] = partes;
        c["Estado"] = i % 4 == 0 ? "En trámite" : (i % 4 == 1 ? "Audiencia convocada" : "Con sentencia");
        // A case is filed 200 + 3i days back and followed since 150 + i days back, so filing comes
        // at least 50 days before following.
        c["SeSigueDesde"] = texto(fecha(hoy.addDays(-150 - i), 9, 10));
        c["VigilanciaEs"] = "Vigilamos esta causa en el expediente electrónico de la Función Judicial.";
        c["SilencioEs"] =
            "Si silencia la causa, no aparecerá en el correo diario; seguirá viendo sus movimientos aquí.";
        c["RondaEs"] = kRonda;
        // First met at i = 36, so a board needs 37 cases to show one. Such a case gets no Ultima
        // and no DiasQuieta, and fichaDeMuestra takes the absent Ultima to mean that there is
        // nothing to list.
        if (i % 37 == 36) {
            // Still loading: no movement yet.
            c["CuantasActuaciones"] = 0;
            c["CargaEs"] =
                "Estamos trayendo el expediente de esta causa; sus movimientos aparecerán en unos minutos.";
            c["SinRevisar"] = false;
        } else {
            const bool hoyMismo = i % 9 == 0;
            // Moved today wins over the long silence: i = 9 meets both tests and gives 0.
            // Otherwise i = 14 gives 95 + 14 = 109 days, and i = 7 gives 7.
            const int quieta = hoyMismo ? 0 : (i % 5 == 4 ? 95 + i % 60 : i % 40);
            const QDate dia = hoy.addDays(-quieta);
            c["Ultima"] = movimiento(700000 + i, dia, dia, i, false);
            c["CuantasActuaciones"] = 6 + i % 30;
            c["DiasQuieta"] = quieta;
            c["SinRevisar"] = hoyMismo || i % 11 == 0;
        }
        // Independent of the branches above, so a silenced case may also be unseen or still
        // loading. The two keys exist only on silenced cases.
        if (i % 13 == 5) {
            c["SilenciadaDesde"] = texto(fecha(hoy.addDays(-20), 18, 45));
            c["AvisoDelSilencio"] = "No recibe el correo diario de esta causa.";
        }
        r.push_back(c);
    }
    return r;
}

// Starts from a copy of the case, so the board's fields stay in the file and the argument is
// untouched. A case without Ultima still gets the three lists, empty, and a null JuezEs.
boost::json::object fichaDeMuestra(const boost::json::object &causa) {
    boost::json::object f = causa;
    boost::json::array movimientos, recorrido, sorteos;
    const auto *ultima = causa.if_contains("Ultima");
    if (ultima && ultima->is_object()) {
        const QDate dia =
            QDate::fromString(desdeJson(ultima->as_object().at("Fecha")).left(10), u"yyyy-MM-dd"_s);
        const auto *cuantas = causa.if_contains("CuantasActuaciones");
        // Between 1 and 9 movements are listed however many the case counts: 6 stays 6 and 20
        // becomes 9. A missing or non-integer count gives 1, and the lower bound guarantees the
        // element 0 replaced below.
        const int n = std::clamp(cuantas && cuantas->is_int64() ? int(cuantas->as_int64()) : 1, 1, 9);
        // The run dates its newest movement one day before the date it receives, so passing the
        // day after makes it end on the last movement's own day.
        movimientos = movimientosDeMuestra(n, dia.addDays(1));
        // Replaces the generated head with the board's movement, so that both views show the same
        // id, time and text.
        movimientos[0] = *ultima;
        boost::json::object paso;
        if (const auto *j = causa.if_contains("Judicatura"))
            paso["Judicatura"] = *j;
        if (const auto *d = causa.if_contains("FechaIngreso")) {
            paso["Desde"] = *d;
            boost::json::object sorteo;
            sorteo["Fecha"] = *d;
            const QString id = desdeJson(causa.at("IdJuicio"));
            // The id's last digit picks the judge, so a case keeps the same one on each read: an
            // id ending in 7 takes entry 2. digitValue gives -1 for a non-digit, which is raised
            // to 0.
            const int cifra = id.isEmpty() ? 0 : std::max(0, id.back().digitValue());
            sorteo["Ponente"] = kPonentes[size_t(cifra) % std::size(kPonentes)];
            sorteos.push_back(sorteo);
        }
        // Reports the case's full count, not the shortened number of movements listed.
        paso["Actuaciones"] = cuantas ? *cuantas : boost::json::value(n);
        recorrido.push_back(paso);
        f["JuezEs"] = "Juez de la unidad judicial, designado por sorteo.";
    } else {
        f["JuezEs"] = nullptr;
    }
    f["Movimientos"] = std::move(movimientos);
    f["Recorrido"] = std::move(recorrido);
    f["Sorteos"] = std::move(sorteos);
    f["ComoSeRecoge"] =
        "Los datos se toman del expediente electrónico público de la Función Judicial del Ecuador.";
    f["ConstanciaEs"] =
        "Tomado del expediente electrónico de la Función Judicial; la constancia oficial es la "
        "del sistema judicial.";
    return f;
}

} // namespace prueba
