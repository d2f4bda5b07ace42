// The case-law corpus of the fake: the fixture's cases plus a generated body of cases per subject.
#include "compendio_causas.h"

#include "fichas_de_prueba.h"
#include "servicio.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <array>
#include <map>
#include <variant>

using namespace Qt::StringLiterals;

namespace prueba {

// Builds a fixed corpus of court cases and answers questions about it. On first use corpus() turns
// the written cases into search rows with filaEscrita and then adds generated rows from generada,
// one per number in each group of cases. The full record of a generated case is made by completa
// only when causaDelCorpus or resolucionDelCorpus asks for it, from the row and the same group and
// number, so both agree. Pseudo-random choices come from Dado, seeded per case. The data is held
// in function statics, so returned references stay valid. This function is declared early because
// generada calls it.
QString formatoDeApelacion(const QString &codigo);

namespace {

// The courts by code. A code used in the groups of cases below needs an entry here, because
// generada and completa dereference what tribunalDePrueba finds.
constexpr std::array tribunales{
    TribunalDePrueba{"09332", "Unidad Judicial de Trabajo con sede en Guayaquil", "UJ Trabajo Guayaquil",
                     "instancia"},
    TribunalDePrueba{"17371", "Unidad Judicial de Trabajo con sede en Quito", "UJ Trabajo Quito",
                     "instancia"},
    TribunalDePrueba{"01371", "Unidad Judicial Civil con sede en Cuenca", "UJ Civil Cuenca", "instancia"},
    TribunalDePrueba{"17230", "Unidad Judicial Civil con sede en Quito", "UJ Civil Quito", "instancia"},
    TribunalDePrueba{"17811", "Tribunal Distrital de lo Contencioso Administrativo con sede en Quito",
                     "TDCA Quito", "instancia"},
    TribunalDePrueba{"09802", "Tribunal Distrital de lo Contencioso Administrativo con sede en Guayaquil",
                     "TDCA Guayaquil", "instancia"},
    TribunalDePrueba{"17133", "Sala Laboral de la Corte Provincial de Justicia de Pichincha",
                     "CPJ Pichincha Laboral", "apelación"},
    TribunalDePrueba{"09133", "Sala Laboral de la Corte Provincial de Justicia del Guayas",
                     "CPJ Guayas Laboral", "apelación"},
    TribunalDePrueba{"01113", "Sala Civil de la Corte Provincial de Justicia del Azuay", "CPJ Azuay Civil",
                     "apelación"},
    TribunalDePrueba{"17711", "Sala de lo Laboral de la Corte Nacional de Justicia", "CNJ Laboral",
                     "casación"},
    TribunalDePrueba{"17712", "Sala de lo Civil y Mercantil de la Corte Nacional de Justicia", "CNJ Civil",
                     "casación"},
    TribunalDePrueba{"17741", "Sala de lo Contencioso Administrativo de la Corte Nacional de Justicia",
                     "CNJ Administrativo", "casación"},
    TribunalDePrueba{"17000", "Corte Constitucional del Ecuador", "Corte Constitucional", "constitucional"},
    TribunalDePrueba{"01333", "Unidad Judicial de Trabajo con sede en Cuenca", "UJ Trabajo Cuenca",
                     "instancia"},
    TribunalDePrueba{"13284", "Unidad Judicial Multicompetente con sede en Portoviejo", "UJ Portoviejo",
                     "instancia"},
    TribunalDePrueba{"07333", "Unidad Judicial de Trabajo con sede en Machala", "UJ Trabajo Machala",
                     "instancia"},
    TribunalDePrueba{"18331", "Unidad Judicial de Trabajo con sede en Ambato", "UJ Trabajo Ambato",
                     "instancia"},
    TribunalDePrueba{"11333", "Unidad Judicial de Trabajo con sede en Loja", "UJ Trabajo Loja", "instancia"},
    TribunalDePrueba{"23331", "Unidad Judicial de Trabajo con sede en Santo Domingo", "UJ Santo Domingo",
                     "instancia"},
    TribunalDePrueba{"10332", "Unidad Judicial de Trabajo con sede en Ibarra", "UJ Trabajo Ibarra",
                     "instancia"},
    TribunalDePrueba{"08331", "Unidad Judicial de Trabajo con sede en Esmeraldas", "UJ Trabajo Esmeraldas",
                     "instancia"},
    TribunalDePrueba{"06331", "Unidad Judicial de Trabajo con sede en Riobamba", "UJ Trabajo Riobamba",
                     "instancia"},
    TribunalDePrueba{"01133", "Sala Laboral de la Corte Provincial de Justicia del Azuay",
                     "CPJ Azuay Laboral", "apelación"},
};

// Rows carry only the code; nombreDelPonente gives the name for facets and full records.
struct PonenteDePrueba {
    const char *codigo;
    const char *nombre;
};

// One is drawn per generated row. Adding or removing an entry shifts who is drawn in the existing
// cases, since the pick is a remainder by the size of the table.
constexpr std::array ponentes{
    PonenteDePrueba{"p-0412", "Dra. Katerine Muñoz Subía"},
    PonenteDePrueba{"p-0388", "Dr. Alejandro Arteaga García"},
    PonenteDePrueba{"p-0251", "Dra. María Consuelo Heredia"},
    PonenteDePrueba{"p-0197", "Dr. Roberto Guzmán Castañeda"},
    PonenteDePrueba{"p-0530", "Dr. Iván Larco Ortuño"},
    PonenteDePrueba{"p-0611", "Dra. Daniella Camacho Herold"},
    PonenteDePrueba{"p-0702", "Dr. Milton Velásquez Díaz"},
    PonenteDePrueba{"p-0745", "Dra. Teresa Delgado Viteri"},
    PonenteDePrueba{"p-0803", "Dr. Enrique Herrería Bonnet"},
    PonenteDePrueba{"p-0817", "Dra. Karla Andrade Quevedo"},
    PonenteDePrueba{"p-0852", "Dr. Fabián Racines Garrido"},
    PonenteDePrueba{"p-0866", "Dra. Alicia Zambrano Cedeño"},
    PonenteDePrueba{"p-0871", "Dr. Patricio Secaira Durango"},
};

// persona draws from these two tables. A change in their length gives the generated parties other
// names but leaves the number of draws, and so the rest of each case, alone.
constexpr std::array nombres{"Carlos Andrés",  "María Fernanda",  "José Luis",     "Ana Lucía",
                             "Jorge Eduardo",  "Gabriela",        "Luis Alberto",  "Verónica",
                             "Diego Fernando", "Paola Andrea",    "Miguel Ángel",  "Rosa Elena",
                             "Fausto",         "Mónica Patricia", "Segundo Manuel"};
constexpr std::array apellidos{"Vera",    "Zambrano", "Guerrero", "Mendoza", "Cedeño",   "Ortiz",
                               "Paredes", "Salazar",  "Moreira",  "Chávez",  "Villacís", "Andrade",
                               "Quishpe", "Yépez",    "Carrión",  "Muñoz",   "Intriago", "Benítez"};
// Employers, used as the other party of a labour case that has no public entity.
constexpr std::array empresas{"Exportadora Bananera del Pacífico S.A.",
                              "Camaronera Costa Azul Cía. Ltda.",
                              "Distribuidora Andina S.A.",
                              "Florícola Los Andes S.A.",
                              "Constructora Vial del Austro S.A.",
                              "Supermercados La Favorita C.A.",
                              "Transportes Rápidos del Sur Cía. Ltda.",
                              "Textiles Pichincha S.A.",
                              "Importadora Tomebamba S.A.",
                              "Seguridad Integral Cóndor Cía. Ltda."};
// The full name goes into the row, and the Entidad facet looks up its short form by that exact
// text, so a name changed here has to be changed there too.
constexpr std::array entidades{
    std::pair{"Servicio de Rentas Internas", "SRI"},
    std::pair{"Instituto Ecuatoriano de Seguridad Social", "IESS"},
    std::pair{"Ministerio de Salud Pública", "MSP"},
    std::pair{"Ministerio de Educación", "MINEDUC"},
    std::pair{"Gobierno Autónomo Descentralizado del Distrito Metropolitano de Quito", "GAD Quito"},
    std::pair{"Servicio Nacional de Aduana del Ecuador", "SENAE"},
};

// A group of generated cases that share a subject and a path through the courts. Several groups
// may belong to one subject.
struct MateriaDePrueba {
    // Must be a decimal number: it is converted for the seed and for IdMateria, and as text it is
    // the key into the category, label and wording fixtures.
    const char *id;
    const char *nombre;
    int cuantas;
    std::array<const char *, 3> acciones;
    // An empty code means the path has no such court. Subject 38 has no appeal court, so its cases
    // go from the first court straight to cassation.
    std::array<const char *, 3> instancias; // tribunal codes by stage: instance, appeal, cassation
    // Case numbers of one subject must not overlap between groups, as they decide both seed and
    // id. Subject 36 starts with 215 cases numbered 0 to 214, so its next group starts at 215, and
    // that one's 16 cases put the following group at 231.
    int desde;                              // the number of the group's first case within its subject
    // Has no effect where the appeal court is empty or where hastaLaCorte forces the appeal.
    int apelan;                             // how many in a hundred are appealed
    bool hastaLaCorte; // every case goes through cassation and then to the Constitutional Court
};

// One of the three is drawn for each case, all equally likely.
constexpr std::array laborales{"Procedimiento sumario laboral", "Procedimiento ordinario laboral",
                               "Jubilación patronal"};
constexpr std::array civiles{"Procedimiento ordinario", "Procedimiento sumario", "Prescripción adquisitiva"};
constexpr std::array administrativas{"Acción subjetiva", "Acción objetiva", "Acción de plena jurisdicción"};
constexpr std::array constitucionales{"Acción extraordinaria de protección", "Acción de protección",
                                      "Acción de incumplimiento"};

// Labour passes the ceiling of the count on its own, so the "más de" wording is reachable.
constexpr std::array<MateriaDePrueba, 4> materias{{
    {"36", "Laboral", 215, laborales, {"09332", "09133", "17711"}, 0, 70, false},
    {"37", "Civil", 52, civiles, {"17230", "01113", "17712"}, 0, 70, false},
    {"38", "Contencioso administrativo", 46, administrativas, {"17811", "", "17741"}, 0, 70, false},
    {"100", "Corte Constitucional", 24, constitucionales, {"17000", "", ""}, 0, 70, false},
}};

// Labour cases of the other courts of the country, seldom appealed, so that each court decides
// enough of them on the merits to rank; one court with too few, and a few cases that end before
// the Constitutional Court.
constexpr std::array otrasJudicaturas{
    MateriaDePrueba{"36", "Laboral", 16, laborales, {"17371", "17133", "17711"}, 215, 20, false},
    MateriaDePrueba{"36", "Laboral", 14, laborales, {"01333", "01133", "17711"}, 231, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"13284", "09133", "17711"}, 245, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"07333", "09133", "17711"}, 257, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"18331", "17133", "17711"}, 269, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"11333", "01133", "17711"}, 281, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"23331", "17133", "17711"}, 293, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"10332", "17133", "17711"}, 305, 20, false},
    MateriaDePrueba{"36", "Laboral", 12, laborales, {"08331", "09133", "17711"}, 317, 20, false},
    MateriaDePrueba{"36", "Laboral", 3, laborales, {"06331", "17133", "17711"}, 329, 20, false},
    MateriaDePrueba{"36", "Laboral", 8, laborales, {"09332", "09133", "17711"}, 332, 100, true},
};

// A fixed sequence, so every run builds the same corpus.
class Dado {
public:
    // The arithmetic is on unsigned 32-bit numbers, which wrap by definition, so the same seed
    // gives the same sequence on every platform.
    explicit Dado(quint32 semilla) : _s(semilla * 2654435761u + 1u) {}
    // Drops the lowest eight bits, which repeat after short periods in a generator of this kind,
    // and returns the other 24.
    quint32 siguiente() {
        _s = _s * 1664525u + 1013904223u;
        return _s >> 8;
    }
    // Gives 0 to n - 1. `n` must be above zero, since it is the divisor.
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<quint32>(n)); }
    // True for enCien of the hundred possible values: una(70) accepts 0 to 69. It uses up one draw
    // even when the answer is certain, as with 100.
    bool una(int enCien) { return hasta(100) < enCien; }
    template <typename T, size_t N> const T &de(const std::array<T, N> &a) {
        return a[size_t(hasta(int(N)))];
    }

private:
    // Every draw depends on those before it, so a draw added in the middle of a case changes what
    // follows in that case, but not in other cases, which have their own Dado.
    quint32 _s;
};

// A given name and two surnames, drawn independently, so both surnames may be the same.
QString persona(Dado &d) {
    return u"%1 %2 %3"_s.arg(QString::fromUtf8(d.de(nombres)), QString::fromUtf8(d.de(apellidos)),
                             QString::fromUtf8(d.de(apellidos)));
}

// The hour is padded to two digits, as in "2015-03-02T09:00:00", which keeps these texts sortable
// as dates.
QString fechaIso(const QDate &f, int hora) {
    return f.toString(Qt::ISODate) + u"T%1:00:00"_s.arg(hora, 2, 10, QLatin1Char('0'));
}

// The categories of one subject that no other category has as its mother: those a case carries.
QList<boost::json::object> hojasDe(const boost::json::object &categorias, const char *materia) {
    QList<boost::json::object> hojas;
    const auto *lista = categorias.if_contains(materia);
    // A subject without categories gives an empty list, and its cases then carry none.
    if (!lista)
        return hojas;
    for (const auto &c : lista->as_array()) {
        const auto &valor = c.as_object().at("Valor");
        bool esMadre = false;
        // Each category is checked against the whole list of its subject. If B names A as its
        // mother and C has none, B and C are leaves and A is not.
        for (const auto &otra : lista->as_array())
            esMadre = esMadre || otra.as_object().at("Madre") == valor;
        if (!esMadre)
            hojas.append(c.as_object());
    }
    return hojas;
}

// A text, or null where there is none.
boost::json::value textoONulo(const QString &s) {
    return s.isEmpty() ? boost::json::value(nullptr) : texto(s);
}

// The short form of a ruling that a row carries. The decision is given for cassation and
// constitutional rulings and is null for the other two stages.
boost::json::object resolucion(const char *etapa, qint64 vuelta, const QDate &fecha, bool casoElTexto,
                               const QString &decision = {}) {
    boost::json::object r;
    r["Etapa"] = etapa;
    r["Vuelta"] = vuelta;
    // Spreads the hours from 9 to 15 by the day of the month: day 16 leaves remainder 2, so 11:00.
    r["Fecha"] = texto(fechaIso(fecha, 9 + int(fecha.day() % 7)));
    r["CasoElTexto"] = casoElTexto;
    r["DecisionDeLaCorte"] = textoONulo(decision);
    return r;
}

// What one stage decided, once as text to show and once as a code. For "instancia" the callers
// pass the code for both.
boost::json::object resultado(const char *etapa, qint64 vuelta, const QString &res, const QString &codigo) {
    boost::json::object r;
    r["Etapa"] = etapa;
    r["Vuelta"] = vuelta;
    r["Resultado"] = texto(res);
    r["Codigo"] = texto(codigo);
    return r;
}

// Makes a search row by following a case through its courts. The order of the draws is part of the
// result: moving or adding one gives this case other parties, dates and outcomes from that point
// on.
boost::json::object generada(const MateriaDePrueba &m, int i, const boost::json::object &categorias) {
    // Case 5 of subject 36 gets seed 36005. Numbers have to stay below 1000, or a case would share
    // its seed with one of the next subject.
    Dado d(quint32(QString::fromLatin1(m.id).toUInt() * 1000 + i));
    const bool corte = QByteArrayView(m.id) == "100";
    const bool administrativo = QByteArrayView(m.id) == "38";
    const bool laboral = QByteArrayView(m.id) == "36";

    // Dated before the fixture's newest cases, which then stay at the head of "reciente".
    const QDate inicio = QDate(2015, 3, 2).addDays(d.hasta(3000));
    // The id starts with the code of the first court, even when a later court gives the last
    // ruling.
    const QString provincia =
        QString::fromLatin1(tribunalDePrueba(QString::fromLatin1(m.instancias[0]))->codigo);
    // The serial is 100 + 7i plus 0 to 4, in five digits. Case 5 falls in 135 to 139 and case 6 in
    // 142 to 146, so two cases of one subject never share a serial. With court 09332, year 2018
    // and a draw of 3, case 5 becomes 09332201800138.
    const QString id = provincia + QString::number(inicio.year()) +
                       u"%1"_s.arg(100 + i * 7 + d.hasta(5), 5, 10, QLatin1Char('0'));

    boost::json::object f;
    f["Causa"] = texto(id);
    f["IdMateria"] = QString::fromLatin1(m.id).toLongLong();
    f["TipoAccion"] = d.de(m.acciones);
    f["Materia"] = m.nombre;

    QString entidad;
    // Administrative and Constitutional Court cases always involve a public entity and spend no
    // draw on the question. Labour cases do so 8 times in 100, and the remaining subject 15 times.
    if (administrativo || corte || (!laboral && d.una(15)) || (laboral && d.una(8))) {
        const auto &e = d.de(entidades);
        entidad = QString::fromUtf8(e.first);
    }
    f["Entidad"] = textoONulo(entidad);

    QString actor = persona(d);
    // A public entity, where there is one, is the defendant. Otherwise it is a company in labour
    // cases and a person elsewhere.
    QString demandado =
        entidad.isEmpty() ? (laboral ? QString::fromUtf8(d.de(empresas)) : persona(d)) : entidad;
    if (laboral && d.una(10))
        std::swap(actor, demandado); // the employer sues: a claim for an abandoned post
    f["Actor"] = texto(actor);
    f["Demandado"] = texto(demandado);

    // One or two categories of the subject.
    const auto hojas = hojasDe(categorias, m.id);
    boost::json::array etiquetas, codigos;
    if (!hojas.isEmpty()) {
        // Three cases in ten try for a second category. If it repeats the first it is skipped, so
        // such a case can still end with one.
        const int cuantas = d.una(30) ? 2 : 1;
        for (int k = 0; k < cuantas; ++k) {
            const auto &c = hojas[d.hasta(int(hojas.size()))];
            if (std::find(codigos.begin(), codigos.end(), c.at("Valor")) != codigos.end())
                continue;
            // Code and label are pushed together, so position k means the same category in both
            // arrays. enComun finds a code and reads its label by that position.
            codigos.push_back(c.at("Valor"));
            etiquetas.push_back(c.at("Etiqueta"));
        }
    }
    f["Categorias"] = etiquetas;
    f["CodigosDeCategoria"] = codigos;
    f["Afinidad"] = nullptr;

    boost::json::array resoluciones, porEtapa;
    // These stay empty unless the case reaches the stage that sets them, and textoONulo then
    // writes null in the row.
    QString resultadoDemanda, resultadoRecurso, resultadoApelacion, estadoDeCasacion, tribunal;
    // Only moves forward as stages are added, so the rulings are listed in date order and this
    // ends as the date of the last one.
    QDate ultima = inicio;
    // A case of the Court's own subject has a single ruling and no way up; its outcome takes the
    // place of the result of the claim.
    if (corte) {
        const bool acepta = d.una(40);
        resultadoDemanda = acepta ? u"acepta"_s : u"desestima"_s;
        const QString decision =
            acepta ? u"Acepta la acción y declara la vulneración de derechos"_s : u"Desestima la acción"_s;
        resoluciones.push_back(resolucion("constitucional", 1, ultima, false, decision));
        porEtapa.push_back(resultado("constitucional", 1,
                                     acepta ? u"Acepta la acción"_s : u"Desestima la acción"_s,
                                     resultadoDemanda));
        tribunal = u"17000"_s;
    } else {
        static const std::array demandas{"acepta-demanda", "acepta-parcial", "niega-demanda", "sin-fondo"};
        // Four in ten cases accept the claim at once; the rest draw evenly from the four results.
        // That makes 40 + 15 = 55 in 100 for full acceptance and 15 for each other result.
        resultadoDemanda = QString::fromLatin1(demandas[size_t(d.hasta(10) < 4 ? 0 : d.hasta(4))]);
        resoluciones.push_back(resolucion("instancia", 1, ultima, false));
        tribunal = QString::fromLatin1(m.instancias[0]);
        // One case in four keeps an empty ResultadosPorEtapa, whatever stages it passes through.
        // Decided once here, so a case has results for all its stages or for none.
        const bool conPorEtapa = d.una(75);
        if (conPorEtapa)
            porEtapa.push_back(resultado("instancia", 1, resultadoDemanda, resultadoDemanda));
        // Without an appeal court the case stops here and no draw is made. hastaLaCorte is tested
        // after the draw and overrides it.
        const bool apela = m.instancias[1][0] != 0 && (d.una(m.apelan) || m.hastaLaCorte);
        if (apela) {
            // The appeal is decided 120 to 419 days after the first ruling.
            ultima = ultima.addDays(120 + d.hasta(300));
            static const std::array apelaciones{"confirma", "reforma", "revoca"};
            resultadoApelacion = QString::fromLatin1(d.de(apelaciones));
            resoluciones.push_back(resolucion("apelación", 1, ultima, false));
            tribunal = QString::fromLatin1(m.instancias[1]);
            if (conPorEtapa)
                porEtapa.push_back(
                    resultado("apelación", 1, formatoDeApelacion(resultadoApelacion), resultadoApelacion));
        }
        // Cassation needs an earlier appeal, except in administrative cases, which have no appeal
        // court. Of those that qualify, 45 in 100 go on, or all of them with hastaLaCorte.
        const bool casa = (apela || administrativo) && (d.una(45) || m.hastaLaCorte);
        if (casa) {
            ultima = ultima.addDays(200 + d.hasta(400));
            // "no-casa" is listed twice so that it comes out half of the time, against a quarter
            // for each of the others.
            static const std::array recursos{"no-casa", "no-casa", "casa", "casa-parcial"};
            resultadoRecurso = QString::fromLatin1(d.de(recursos));
            // Chooses among three wordings by the result. The ruling and the result per stage
            // phrase it differently but must agree, so both choose through this.
            const auto casacion = [&resultadoRecurso](const QString &casa, const QString &enParte,
                                                      const QString &noCasa) {
                return resultadoRecurso == u"no-casa"        ? noCasa
                       : resultadoRecurso == u"casa-parcial" ? enParte
                                                             : casa;
            };
            resoluciones.push_back(
                resolucion("casación", 1, ultima, false,
                           casacion(u"Casa la sentencia"_s, u"Casa parcialmente la sentencia"_s,
                                    u"No casa la sentencia"_s)));
            tribunal = QString::fromLatin1(m.instancias[2]);
            estadoDeCasacion = u"resuelta"_s;
            if (conPorEtapa)
                porEtapa.push_back(
                    resultado("casación", 1,
                              casacion(u"Se casa la sentencia"_s, u"Se casa parcialmente la sentencia"_s,
                                       u"No se casa la sentencia"_s),
                              resultadoRecurso));
            // A quashed ruling sends the case back: a second pass through the first court.
            if (resultadoRecurso == u"casa" && d.una(50)) {
                // The second pass is marked Vuelta 2 and keeps the same result of the claim. The
                // first court becomes the case's last court again, so it is the one shown in the
                // row.
                ultima = ultima.addDays(150 + d.hasta(200));
                resoluciones.push_back(resolucion("instancia", 2, ultima, false));
                tribunal = QString::fromLatin1(m.instancias[0]);
                if (conPorEtapa)
                    porEtapa.push_back(resultado("instancia", 2, resultadoDemanda, resultadoDemanda));
            }
        } else {
            // Without a cassation ruling the row still gives a state, while ResultadoDelRecurso
            // stays null.
            static const std::array estados{"en plazo", "sin recurso", "pendiente", "no admitido"};
            estadoDeCasacion = QString::fromLatin1(d.de(estados));
        }
        // Comes after the cassation block so that this ruling is the last in date. Its outcome
        // goes into the ruling and the result per stage only: ResultadoDeLaDemanda goes on giving
        // what the first court decided.
        if (m.hastaLaCorte) {
            ultima = ultima.addDays(240 + d.hasta(300));
            const bool acepta = d.una(40);
            resoluciones.push_back(resolucion("constitucional", 1, ultima, false,
                                              acepta
                                                  ? u"Acepta la acción extraordinaria de protección"_s
                                                  : u"Desestima la acción extraordinaria de protección"_s));
            if (conPorEtapa)
                porEtapa.push_back(resultado("constitucional", 1,
                                             acepta ? u"Acepta la acción"_s : u"Desestima la acción"_s,
                                             acepta ? u"acepta"_s : u"desestima"_s));
            tribunal = u"17000"_s;
        }
    }
    const auto *t = tribunalDePrueba(tribunal);
    // The row shows the court of the last ruling, which is why `tribunal` was overwritten at each
    // stage.
    f["Tribunal"] = t->nombre;
    f["TribunalCorto"] = t->corto;
    f["Judicatura"] = t->codigo;
    f["Ponente"] = d.de(ponentes).codigo;
    f["EstadoDeCasacion"] = textoONulo(estadoDeCasacion);
    f["Archivada"] = d.una(8);
    f["ResultadoDelRecurso"] = textoONulo(resultadoRecurso);
    f["ResultadoDeLaDemanda"] = texto(resultadoDemanda);
    f["ResultadoDeLaApelacion"] = textoONulo(resultadoApelacion);
    // About one case in eight is marked as not ending in a judgment; completa then calls its last
    // ruling "Auto".
    f["EsSentencia"] = !d.una(12);
    // Constitutional Court cases have no amount, and three in ten of the others lack one. The rest
    // lie between 1200.00 and 96199.99.
    f["CuantiaValor"] = (!corte && d.una(70))
                            ? boost::json::value(double(1200 + d.hasta(95000)) + d.hasta(100) / 100.0)
                            : boost::json::value(nullptr);
    f["FechaUltima"] = texto(fechaIso(ultima, 10));
    f["PorQueAparece"] = nullptr;
    f["Resoluciones"] = resoluciones;
    f["ResultadosPorEtapa"] = porEtapa;
    return f;
}

// ---- The whole record of a generated case ----
//
// Everything the row of a generated case says, the case's record says again, with what a row
// leaves out: each ruling's court, judges, parties, reading and document. The reading of each
// ruling is made from the subject's wording in compendio/lecturas.json.

constexpr std::array jueces{"Dr. Javier Cordero López",    "Dra. Elena Paredes Vinueza",
                            "Dr. Hugo Pérez Almeida",      "Ab. Verónica Game Salazar",
                            "Dr. Luis Enríquez Villacrés", "Dra. Carmen Vásquez Cedeño",
                            "Dr. Jaime Pinos Montenegro",  "Dra. Narcisa Ramos Ramos",
                            "Dr. Juan Carlos Sarmiento",   "Dra. Mónica Heredia Proaño"};
// One is drawn for each ruling of a full record.
constexpr std::array secretarios{"Ab. Lorena Ponce Mite", "Ab. Diana Aguirre Loor", "Ab. Pablo Criollo Ruiz",
                                 "Ab. Sofía Mera Castro"};
// Two are drawn per case, one for each side, and may turn out to be the same person.
constexpr std::array abogados{"Ab. Ana Torres Villacís", "Ab. Jorge Plaza Cedeño",
                              "Ab. Esteban Malo Abad",   "Ab. Cristina Loor Vélez",
                              "Ab. Fernando Ruiz Arias", "Ab. Paúl Jaramillo Ortega"};

// Holds "Comun", the wording shared by all subjects, and one entry per subject id. completa reads
// the subject's entry with at(), so a new subject needs one before its cases can be opened.
const boost::json::object &lecturas() {
    static const boost::json::object l = ServicioDePrueba::fixture(u"compendio/lecturas.json"_s).as_object();
    return l;
}

// Keyed by subject id. Here an entry may be missing: completa then uses general names for the
// parties and leaves Rotulos out.
const boost::json::object &rotulosDeLasMaterias() {
    static const boost::json::object r = ServicioDePrueba::fixture(u"compendio/rotulos.json"_s).as_object();
    return r;
}

// Used for document names, where "apelación" becomes "apelacion". Only á and ó are replaced, so a
// stage with another accented letter would keep it.
QString sinTilde(const QString &etapa) {
    QString r = etapa;
    r.replace(u'á', u'a').replace(u'ó', u'o');
    return r;
}

// Writes 2019-03-05 as "5 de marzo de 2019". The date must be valid, since the month picks the
// name by position.
QString fechaLarga(const QDate &f) {
    static const std::array meses{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                  "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    return u"%1 de %2 de %3"_s.arg(f.day())
        .arg(QString::fromLatin1(meses[size_t(f.month() - 1)]))
        .arg(f.year());
}

// Rounds to whole cents first and then works on integers. 12345.5 becomes 1234550 cents, "12345"
// gets its dot at position 2, and the result is "USD 12.345,50". Stopping above position 0 keeps a
// dot from leading "123". Meant for amounts of zero or more.
QString enMiles(double valor) {
    const qint64 centavos = qRound64(valor * 100);
    QString entero = QString::number(centavos / 100);
    for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
        entero.insert(i, u'.');
    return u"USD "_s + entero + u',' + u"%1"_s.arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// The result a ruling of each stage gives, by the row's codes.
QString sentidoDelCodigo(const QString &codigo) {
    // The cassation codes are not here: those rulings carry the Court's own words, which the
    // callers prefer. A code not listed comes back unchanged.
    static const QHash<QString, QString> sentidos{{u"acepta-demanda"_s, u"Acepta la demanda"_s},
                                                  {u"acepta-parcial"_s, u"Acepta parcialmente la demanda"_s},
                                                  {u"niega-demanda"_s, u"Niega la demanda"_s},
                                                  {u"sin-fondo"_s, u"Inadmite la demanda"_s},
                                                  {u"confirma"_s, u"Confirma la sentencia"_s},
                                                  {u"reforma"_s, u"Reforma la sentencia"_s},
                                                  {u"revoca"_s, u"Revoca la sentencia"_s}};
    return sentidos.value(codigo, codigo);
}

// A partial acceptance counts as a win for the claimant. "acepta" is the code used for
// constitutional rulings.
bool ganaElActor(const QString &demanda) {
    return demanda == u"acepta-demanda" || demanda == u"acepta-parcial" || demanda == u"acepta";
}

// A text of the wording with the case's own names in it.
QString llenar(QString t, const QHash<QString, QString> &datos) {
    // Replaces each "{key}" by its value and leaves unknown placeholders as they are. A QHash has
    // no fixed order, so a value must not itself contain a placeholder, or the outcome could vary.
    for (auto it = datos.constBegin(); it != datos.constEnd(); ++it)
        t.replace(u'{' + it.key() + u'}', it.value());
    return t;
}

boost::json::object normaCitada(const boost::json::array &normas, qint64 i, const QDate &fecha) {
    // A copy, so that the date of this ruling does not end up in the shared wording.
    boost::json::object n = normas.at(size_t(i)).as_object();
    n["AFecha"] = texto(fecha.toString(Qt::ISODate));
    return n;
}

// Copies the pieces of a text and completes those that cite a rule. "Norma" is a position in the
// subject's list of rules; a piece without it is plain text and gets no link fields.
boost::json::array tramosDe(const boost::json::array &plantilla, const boost::json::array &normas,
                            const QDate &fecha) {
    boost::json::array r;
    for (const auto &t : plantilla) {
        const auto &o = t.as_object();
        boost::json::object x;
        x["Texto"] = o.at("Texto");
        if (const auto *n = o.if_contains("Norma")) {
            const auto &norma = normas.at(size_t(n->as_int64())).as_object();
            x["Slug"] = norma.at("Slug");
            x["Articulo"] = norma.at("Articulo");
            x["AFecha"] = texto(fecha.toString(Qt::ISODate));
        }
        r.push_back(std::move(x));
    }
    return r;
}

// Joins the pieces with nothing between them, so spaces have to be part of the pieces themselves.
QString unido(const boost::json::array &tramos) {
    QString r;
    for (const auto &t : tramos)
        r += desdeJson(t.at("Texto"));
    return r;
}

// Turns positions in the subject's list of rules into full citations dated to the ruling, in the
// order given.
boost::json::array normasDe(const boost::json::array &indices, const boost::json::array &normas,
                            const QDate &fecha) {
    boost::json::array r;
    for (const auto &i : indices)
        r.push_back(normaCitada(normas, i.as_int64(), fecha));
    return r;
}

// The reading of one ruling: its stage's synthesis and decision, the subject's dispute.
boost::json::object lecturaDe(const boost::json::object &materia, const QString &etapa, const QString &codigo,
                              const QDate &fecha, const QHash<QString, QString> &datos, Dado &d) {
    // The wording comes from two places: "Comun", chosen by the code of the result, and `materia`,
    // which is the same for all rulings of a subject.
    const auto &comun = lecturas().at("Comun").as_object();
    const auto &normas = materia.at("Normas").as_array();
    boost::json::object l;
    // A result code needs an entry both here and under "Resolucion" below, as at() throws on one
    // that is missing.
    l["Sintesis"] = texto(llenar(desdeJson(comun.at("Sintesis").at(codigo.toStdString())), datos));
    // A cassation ruling gets no background and spends no draw on it. Elsewhere the list must not
    // be empty, since its size is the divisor of the draw.
    if (etapa != u"casación") {
        const auto &antecedentes = materia.at("Antecedentes").as_array();
        l["Antecedentes"] =
            texto(llenar(desdeJson(antecedentes.at(size_t(d.hasta(int(antecedentes.size()))))), datos));
    }
    // The plain text is joined from the very pieces sent beside it, so the two cannot differ.
    const boost::json::array objeto = tramosDe(materia.at("ObjetoTramos").as_array(), normas, fecha);
    l["Objeto"] = texto(unido(objeto));
    l["ObjetoTramos"] = objeto;
    boost::json::object argumentos;
    // The keys serve both to read the subject's wording and to name the side in the answer.
    for (const char *lado : {"Actor", "Demandado"}) {
        const auto &a = materia.at(lado).as_object();
        argumentos[lado] = {{"Puntos", a.at("Puntos")},
                            {"Normativa", normasDe(a.at("Normas").as_array(), normas, fecha)}};
    }
    l["Argumentos"] = std::move(argumentos);
    // Evidence is left out at cassation. completa lists "lectura.pruebas" as empty under the same
    // condition, so a change here has to be made there too.
    if (const auto *pruebas = materia.if_contains("Pruebas"); pruebas && etapa != u"casación")
        l["Pruebas"] = *pruebas;
    l["Criterios"] = materia.at("Criterios");
    l["Jurisprudencia"] = materia.at("Jurisprudencia");
    boost::json::array fundamento;
    for (const auto &f : materia.at("Fundamento").as_array()) {
        const auto &o = f.as_object();
        boost::json::object x;
        x["Objeto"] = o.at("Objeto");
        const boost::json::array tramos = tramosDe(o.at("Tramos").as_array(), normas, fecha);
        x["Texto"] = texto(unido(tramos));
        x["Tramos"] = tramos;
        // Not every ground has a quotation; the key is then absent, not null.
        if (const auto *literal = o.if_contains("Literal"))
            x["Literal"] = *literal;
        x["Ubicacion"] = o.at("Ubicacion");
        fundamento.push_back(std::move(x));
    }
    l["Fundamento"] = std::move(fundamento);
    l["Resolucion"] = texto(llenar(desdeJson(comun.at("Resolucion").at(codigo.toStdString())), datos));
    l["CriterioClave"] = materia.at("CriterioClave");
    // "Decisiva" is a position in the same list of rules.
    l["NormaDecisiva"] = normaCitada(normas, materia.at("Decisiva").as_int64(), fecha);
    boost::json::array votos;
    // Only cassation rulings can carry a separate vote, about 15 in 100. The stage is tested
    // first, so other rulings spend no draw.
    if (etapa == u"casación" && d.una(15))
        votos.push_back(
            {{"Voto", 1},
             {"Tipo", "salvado"},
             {"Juez", d.de(jueces)},
             {"Literal", "…me aparto del voto de mayoría porque el recurso sí identificó la norma "
                         "infringida…"}});
    l["VotosSeparados"] = std::move(votos);
    return l;
}

// A ruling of the row in working form, with its date parsed and its result code resolved, so that
// completa need not go back to the row for them.
struct Etapa {
    QString etapa;
    qint64 vuelta = 1;
    QDate fecha;
    QString codigo;   // what the ruling decided, as the row's codes say it
    QString decision; // the Court's own words, when it gives them
};

// Takes all that the row already decided from the row itself and draws only what the row does not
// say. The rulings are numbered from primerId upwards.
boost::json::object completa(const boost::json::object &fila, const MateriaDePrueba &m, int i,
                             qint64 primerId) {
    // The same case number as in generada, but changed by the XOR so that this sequence is not the
    // row's over again. The record still comes out the same every time.
    Dado d(quint32(QString::fromLatin1(m.id).toUInt() * 1000 + i) ^ 0x5eedu);
    const QString materia = QString::number(fila.at("IdMateria").as_int64());
    const auto &lectura = lecturas().at(materia.toStdString()).as_object();
    const auto *rotulos = rotulosDeLasMaterias().if_contains(materia.toStdString());
    const QString actor = desdeJson(fila.at("Actor"));
    const QString demandado = desdeJson(fila.at("Demandado"));
    const QString entidad = desdeJson(fila.at("Entidad"));
    const QString demanda = desdeJson(fila.at("ResultadoDeLaDemanda"));
    const QString apelacion = desdeJson(fila.at("ResultadoDeLaApelacion"));
    const QString recurso = desdeJson(fila.at("ResultadoDelRecurso"));
    // Null when the row has no amount. Otherwise it points into `fila`, which has to outlive this
    // call.
    const auto *cuantiaValor = fila.at("CuantiaValor").if_double();
    const bool corte = materia == u"100";

    QList<Etapa> etapas;
    for (const auto &v : fila.at("Resoluciones").as_array()) {
        const auto &r = v.as_object();
        Etapa e;
        e.etapa = desdeJson(r.at("Etapa"));
        e.vuelta = r.at("Vuelta").as_int64();
        e.fecha = QDate::fromString(desdeJson(r.at("Fecha")).left(10), Qt::ISODate);
        e.decision = desdeJson(r.at("DecisionDeLaCorte"));
        // The row's three results are matched to their stages, so both passes through the first
        // court get the same code. A constitutional ruling takes the claim's result in a case of
        // the Court's own subject. In a labour case that went on to the Court, that field belongs
        // to the first court, so the code is read from how the decision begins.
        if (e.etapa == u"instancia")
            e.codigo = demanda;
        else if (e.etapa == u"apelación")
            e.codigo = apelacion;
        else if (e.etapa == u"casación")
            e.codigo = recurso;
        else
            e.codigo = corte ? demanda : e.decision.startsWith(u"Acepta"_s) ? u"acepta"_s : u"desestima"_s;
        etapas.append(e);
    }
    // Needs at least one ruling, which generada always provides.
    const QDate primera = etapas.first().fecha;
    // The claim is filed 150 to 349 days before the first ruling.
    const QDate ingreso = primera.addDays(-(150 + d.hasta(200)));
    // Who lost below, and so appealed: the side the instance ruled against, unless the appeal turned it.
    const bool actorGanoEnInstancia = ganaElActor(demanda);
    // Only "revoca" turns the result; "confirma" and "reforma" leave the winner as he was. If the
    // claim was accepted and the appeal says "revoca", the claimant has lost and is the one who
    // goes to cassation.
    const bool actorGanoEnApelacion =
        apelacion.isEmpty() ? actorGanoEnInstancia
                            : (apelacion == u"revoca" ? !actorGanoEnInstancia : actorGanoEnInstancia);

    boost::json::object c;
    c["Causa"] = fila.at("Causa");
    c["Caratula"] = {{"Actor", texto(actor)}, {"Demandado", texto(demandado)}};
    c["Tribunal"] = fila.at("Tribunal");
    c["TribunalCorto"] = fila.at("TribunalCorto");
    c["Categorias"] = fila.at("Categorias");
    c["EstadoDeCasacion"] = fila.at("EstadoDeCasacion");
    c["Archivada"] = fila.at("Archivada");
    c["ResultadoDelRecurso"] = fila.at("ResultadoDelRecurso");
    c["ResultadoDeLaDemanda"] = fila.at("ResultadoDeLaDemanda");
    c["ResultadoDeLaApelacion"] = fila.at("ResultadoDeLaApelacion");
    if (rotulos)
        c["Rotulos"] = *rotulos;
    c["FechaPrimera"] = etapas.first().etapa.isEmpty() ? boost::json::value(nullptr)
                                                       : fila.at("Resoluciones").at(0).at("Fecha");
    c["TipoAccion"] = fila.at("TipoAccion");
    c["Materia"] = fila.at("Materia");
    c["Entidad"] = fila.at("Entidad");
    c["SinResoluciones"] = false;
    c["Avisos"] = boost::json::array();

    // The labels of the parties depend on the subject; the fixed words serve a subject that has
    // none.
    const QString tipoActor = rotulos ? desdeJson(rotulos->at("ParteActora")).toUpper() : u"ACCIONANTE"_s;
    const QString tipoDemandado =
        rotulos ? desdeJson(rotulos->at("ParteDemandada")).toUpper() : u"LEGITIMADO PASIVO"_s;
    // Drawn outside the loop, so each side keeps its lawyer through all the rulings.
    const QString abogadoActor = QString::fromUtf8(d.de(abogados));
    const QString abogadoDemandado = QString::fromUtf8(d.de(abogados));
    const QString causa = desdeJson(fila.at("Causa"));

    boost::json::array resoluciones, cronologia;
    // Filing opens the chronology. It is not a ruling, so it has no IdActuacion to open.
    cronologia.push_back({{"Fecha", texto(fechaIso(ingreso, 9))},
                          {"Que", "Presentación de la demanda"},
                          {"EsResolucion", false}});
    // `k` counts the rulings here and in the row's Resoluciones alike, so dates can be copied from
    // the row by position.
    for (qsizetype k = 0; k < etapas.size(); ++k) {
        const Etapa &e = etapas[k];
        // Ids are consecutive within a block of ten per case. The longest path has five rulings:
        // first court, appeal, cassation, second pass and Constitutional Court.
        const qint64 id = primerId + k;
        // The row only names the last court, so the court of each ruling is worked out from its
        // stage and the group's path.
        const QString codigoDelTribunal = e.etapa == u"constitucional" ? u"17000"_s
                                          : e.etapa == u"apelación"    ? QString::fromLatin1(m.instancias[1])
                                          : e.etapa == u"casación"     ? QString::fromLatin1(m.instancias[2])
                                                                       : QString::fromLatin1(m.instancias[0]);
        const auto *t = tribunalDePrueba(codigoDelTribunal);
        const QString tribunal = QString::fromUtf8(t->nombre);
        const bool ultima = k == etapas.size() - 1;
        // The row's rapporteur belongs to the last ruling; earlier ones get a drawn judge.
        const QString ponente =
            ultima ? nombreDelPonente(desdeJson(fila.at("Ponente"))) : QString::fromUtf8(d.de(jueces));
        boost::json::array losJueces{texto(ponente)};
        // The first court has a single judge. The other stages have the rapporteur and two more
        // names, drawn without checking for repeats.
        if (e.etapa != u"instancia")
            for (int j = 0; j < 2; ++j)
                losJueces.push_back(d.de(jueces));

        // The side that appealed this ruling's predecessor.
        bool recurreElActor = false;
        // An appeal comes from whoever lost before the first court. Cassation comes from whoever
        // was losing after the appeal or, if there was none, after the first ruling.
        if (e.etapa == u"apelación")
            recurreElActor = !actorGanoEnInstancia;
        else if (e.etapa == u"casación" || e.etapa == u"constitucional")
            recurreElActor = !actorGanoEnApelacion;

        boost::json::object r;
        r["IdActuacion"] = id;
        r["Etapa"] = texto(e.etapa);
        r["Fecha"] = fila.at("Resoluciones").at(size_t(k)).at("Fecha");
        r["Anio"] = e.fecha.year();
        r["Vuelta"] = e.vuelta;
        r["Tribunal"] = texto(tribunal);
        r["TribunalDetalle"] = texto(tribunal);
        // EsSentencia speaks of the end of the case, so only the last ruling can be an "Auto".
        r["Tipo"] = ultima && !fila.at("EsSentencia").as_bool() ? "Auto" : "Sentencia";
        r["Escaneo"] = "no";
        r["Ponente"] = texto(ponente);
        r["Jueces"] = std::move(losJueces);
        r["Secretaria"] = d.de(secretarios);
        boost::json::array partes;
        // Before the first court neither side is marked as appealing; at any other stage exactly
        // one is.
        partes.push_back({{"Nombres", texto(actor)},
                          {"EsActor", true},
                          {"EsRecurrente", e.etapa != u"instancia" && recurreElActor},
                          {"TipoLitigante", texto(tipoActor)},
                          {"RepresentadoPor", texto(abogadoActor)}});
        partes.push_back({{"Nombres", texto(demandado)},
                          {"EsActor", false},
                          {"EsRecurrente", e.etapa != u"instancia" && !recurreElActor},
                          {"TipoLitigante", texto(tipoDemandado)},
                          {"RepresentadoPor", texto(abogadoDemandado)}});
        r["Partes"] = std::move(partes);
        if (!entidad.isEmpty())
            r["Entidad"] = texto(entidad);
        r["Materia"] = fila.at("Materia");
        const QString nombre = QString::fromUtf8(t->nombre);
        // The searched phrase is 12 characters long, so "Unidad Judicial Civil con sede en Quito"
        // gives "Quito". Courts named without it get no TerritorioNombre.
        const qsizetype sede = nombre.indexOf(u"con sede en "_s);
        if (sede >= 0)
            r["TerritorioNombre"] = texto(nombre.mid(sede + 12));
        // The amount is shown only with rulings of the first court, in both passes.
        if (cuantiaValor && e.etapa == u"instancia") {
            r["Cuantia"] = texto(enMiles(*cuantiaValor));
            r["CuantiaValor"] = *cuantiaValor;
        }
        r["Accion"] = fila.at("TipoAccion");
        r["Categorias"] = fila.at("Categorias");
        if (rotulos)
            r["Rotulos"] = *rotulos;
        // Rulings on the claim itself give ResultadoDeLaDemanda; appeal and cassation give who
        // appealed and how that ended.
        if (e.etapa == u"instancia" || e.etapa == u"constitucional")
            r["ResultadoDeLaDemanda"] = texto(e.etapa == u"instancia" ? demanda : e.codigo);
        else {
            r["Recurrente"] = recurreElActor ? "actor" : "demandado";
            r["ResultadoDelRecurso"] = texto(e.codigo);
        }
        if (!e.decision.isEmpty())
            r["DecisionDeLaCorte"] = texto(e.decision);
        if (e.etapa == u"casación") {
            boost::json::array invocadas, analizadas;
            // All the grounds in the fixture are invoked in each cassation. Only the first letter
            // is raised to upper case, as the text opens with it.
            for (const auto &x : lecturas().at("Comun").at("Causales").as_array()) {
                const auto &o = x.as_object();
                invocadas.push_back(texto(desdeJson(o.at("Causal")).left(1).toUpper() +
                                          desdeJson(o.at("Causal")).mid(1) +
                                          u" del artículo 268 del COGEP"_s));
                // When the ruling is quashed, wholly or in part, the first ground is accepted and
                // the rest rejected; with "no-casa" all are rejected. The list is tested before
                // this ground is pushed, which is what marks the first.
                const bool acogida = e.codigo != u"no-casa" && analizadas.empty();
                analizadas.push_back({{"Causal", o.at("Causal")},
                                      {"Veredicto", acogida ? "acogida" : "rechazada"},
                                      {"Razon", o.at("Razon")},
                                      {"Rotulo", o.at("Causal")},
                                      {"Titulo", o.at("Titulo")},
                                      {"VeredictoRotulo", acogida ? "Acogida" : "Rechazada"}});
            }
            r["CausalesInvocadas"] = std::move(invocadas);
            r["CausalesAnalizadas"] = std::move(analizadas);
        }
        // Values for the placeholders of the wording. The facts begin 2 to 9 years and end 30 to
        // 89 days before filing, so the first date always precedes the second. The amount brings
        // its own " por ", so a sentence still reads well when there is none.
        const QHash<QString, QString> datos{
            {u"actor"_s, actor},
            {u"demandado"_s, demandado},
            {u"tribunal"_s, (tribunal.startsWith(u"Tribunal"_s) ? u"El "_s : u"La "_s) + tribunal},
            {u"objeto"_s, desdeJson(lectura.at("Objeto"))},
            {u"anio"_s, QString::number(e.fecha.year())},
            {u"desde"_s, fechaLarga(ingreso.addYears(-(2 + d.hasta(8))))},
            {u"hasta"_s, fechaLarga(ingreso.addDays(-(30 + d.hasta(60))))},
            {u"cuantia"_s, cuantiaValor ? u" por "_s + enMiles(*cuantiaValor) : QString()}};
        r["Lectura"] = lecturaDe(lectura, e.etapa, e.codigo, e.fecha, datos, d);
        boost::json::array sinContenido;
        // Mirrors the condition under which lecturaDe leaves out the evidence.
        if (!lectura.contains("Pruebas") || e.etapa == u"casación")
            sinContenido.push_back("lectura.pruebas");
        sinContenido.push_back("actosImpugnados");
        r["LecturaDelAgente"] = {{"SinContenido", std::move(sinContenido)}};
        // A second pass adds its number, as in "sentencias/2019/09332201800138-instancia-2.pdf",
        // so two rulings of one stage get different names.
        r["DocumentoUrl"] =
            texto(u"sentencias/%1/%2-%3%4.pdf"_s.arg(e.fecha.year())
                      .arg(causa, sinTilde(e.etapa), e.vuelta > 1 ? u"-%1"_s.arg(e.vuelta) : QString()));
        // Read back by sentidoDeLaResolucion, which looks up written rulings in a fixture table;
        // generated ones carry their sense with them.
        r["_Sentido"] = texto(e.decision.isEmpty() ? sentidoDelCodigo(e.codigo) : e.decision);
        resoluciones.push_back(std::move(r));

        static const QHash<QString, QString> nombres{
            {u"instancia"_s, u"Sentencia de primera instancia"_s},
            {u"apelación"_s, u"Sentencia de apelación"_s},
            {u"casación"_s, u"Sentencia de casación"_s},
            {u"constitucional"_s, u"Sentencia de la Corte Constitucional"_s}};
        // Each ruling is repeated in the chronology under the same id, which ties the two lists
        // together.
        cronologia.push_back(
            {{"Fecha", fila.at("Resoluciones").at(size_t(k)).at("Fecha")},
             {"Que", texto(nombres.value(e.etapa) + u": "_s +
                           (e.decision.isEmpty() ? sentidoDelCodigo(e.codigo) : e.decision).toLower())},
             {"IdActuacion", id},
             {"EsResolucion", true}});
    }
    // A quashed ruling sends the case back: the rulings of the pass it ended say so.
    for (qsizetype k = 0; k < etapas.size(); ++k) {
        // A partial quashing does not send the case back, so only "casa" is considered.
        if (etapas[k].etapa != u"casación" || etapas[k].codigo != u"casa")
            continue;
        // Not every quashed case returned to the first court; a higher Vuelta among the rulings
        // shows that this one did.
        const bool vuelve = std::any_of(etapas.begin(), etapas.end(),
                                        [&](const Etapa &x) { return x.vuelta > etapas[k].vuelta; });
        if (!vuelve)
            continue;
        // Marks the rulings before the cassation that belong to its pass, such as first court and
        // appeal of Vuelta 1. The cassation itself and the second pass stay unmarked. It needs the
        // finished list, so it runs after the main loop and before the list is moved into the
        // record.
        for (qsizetype j = 0; j < k; ++j)
            if (etapas[j].vuelta == etapas[k].vuelta)
                resoluciones[size_t(j)].as_object()["CasadaPor"] = {
                    {"Fecha", fila.at("Resoluciones").at(size_t(k)).at("Fecha")},
                    {"DeclaraNulidad", false},
                    {"Es", texto(u"Casada el "_s + fechaLarga(etapas[k].fecha) +
                                 u" por la Corte Nacional, que dictó la sentencia de reemplazo y devolvió la "
                                 u"causa."_s)}};
    }
    // Added last and dated 45 days after the final ruling, which keeps the chronology in order.
    if (fila.at("Archivada").as_bool())
        cronologia.push_back({{"Fecha", texto(fechaIso(etapas.last().fecha.addDays(45), 9))},
                              {"Que", "Archivo del proceso"},
                              {"EsResolucion", false}});
    c["Resoluciones"] = std::move(resoluciones);
    c["Cronologia"] = std::move(cronologia);
    return c;
}

// ---- The corpus ----

// Ids of the generated cases' rulings: ten for each case, in the order of the cases.
constexpr qint64 kPrimeraGenerada = 100000;

// causas/causas.json: the written cases of the case law, their rulings' senses and the rulings not
// reviewed yet.
const boost::json::object &datosEscritos() {
    static const boost::json::object d = ServicioDePrueba::fixture(u"causas/causas.json"_s).as_object();
    return d;
}

// The written cases keyed by case id, without those of the ruling cards.
const boost::json::object &delCompendio() {
    return datosEscritos().at("Causas").as_object();
}

// Every written case, those that show the ruling card's forms included. Those are large, and no
// list names them: they are made only when a case or ruling is asked for that the others lack.
const boost::json::object &escritas() {
    // Copies the written cases and adds the cards' cases, which replace a written one of the same
    // id.
    static const boost::json::object c = [] {
        boost::json::object o = delCompendio();
        for (const auto &f : causasDeLasFichas())
            o[f.key()] = f.value();
        return o;
    }();
    return c;
}

// The row of a written case, told from its record; what only the search reads comes from its "_Fila".
boost::json::object filaEscrita(const boost::json::object &c) {
    // The record must have "_Fila"; corpus() passes only those that do.
    const auto &extra = c.at("_Fila").as_object();
    boost::json::object f;
    f["Causa"] = c.at("Causa");
    f["IdMateria"] = extra.at("IdMateria");
    // Missing fields become null so that the key exists, since the search reads several of these
    // with at().
    for (const char *k : {"TipoAccion", "Materia", "Tribunal", "TribunalCorto", "Entidad"})
        f[k] = c.contains(k) ? c.at(k) : boost::json::value(nullptr);
    f["Categorias"] = c.at("Categorias");
    f["Afinidad"] = nullptr;
    f["Actor"] = c.at("Caratula").at("Actor");
    f["Demandado"] = c.at("Caratula").at("Demandado");
    for (const char *k : {"EstadoDeCasacion", "Archivada", "ResultadoDelRecurso", "ResultadoDeLaDemanda"})
        f[k] = c.contains(k) ? c.at(k) : boost::json::value(nullptr);
    f["CuantiaValor"] = extra.at("CuantiaValor");
    boost::json::array resoluciones;
    // Keeps of each ruling only what generada also writes, so that both kinds of row have the same
    // shape there.
    for (const auto &v : c.at("Resoluciones").as_array()) {
        const auto &r = v.as_object();
        const auto *decision = r.if_contains("DecisionDeLaCorte");
        resoluciones.push_back({{"Etapa", r.at("Etapa")},
                                {"Vuelta", r.at("Vuelta")},
                                {"Fecha", r.at("Fecha")},
                                {"CasoElTexto", false},
                                {"DecisionDeLaCorte", decision ? *decision : boost::json::value(nullptr)}});
    }
    // Takes the last ruling listed as the latest, so a written record has to list them by date. It
    // must be read before the list is moved into the row below.
    f["FechaUltima"] = resoluciones.empty() ? boost::json::value(nullptr) : resoluciones.back().at("Fecha");
    f["PorQueAparece"] = extra.at("PorQueAparece");
    f["Resoluciones"] = std::move(resoluciones);
    f["ResultadosPorEtapa"] = extra.at("ResultadosPorEtapa");
    f["CodigosDeCategoria"] = extra.at("CodigosDeCategoria");
    f["Judicatura"] = extra.at("Judicatura");
    f["Ponente"] = extra.at("Ponente");
    f["ResultadoDeLaApelacion"] =
        c.contains("ResultadoDeLaApelacion") ? c.at("ResultadoDeLaApelacion") : boost::json::value(nullptr);
    f["EsSentencia"] = extra.at("EsSentencia");
    return f;
}

// Written rows come first and generated ones after, so the origin of generated row i is origen[i -
// escritas]. Both lists have to grow together.
struct Corpus {
    boost::json::array filas;       // every listed case: the written ones, then the generated
    QHash<QString, qsizetype> fila; // case id → its row
    qsizetype escritas = 0;         // rows of written cases, first
    std::vector<std::pair<const MateriaDePrueba *, int>> origen; // of each generated row
};

// Built in full on the first call and only read afterwards, so pointers to rows stay good for the
// whole run.
const Corpus &corpus() {
    static const Corpus c = [] {
        Corpus r;
        // Reads the fixture directly. categoriasDelCompendio counts over this corpus, so calling
        // it here would enter corpus() again while its static is still being built.
        const auto categorias = ServicioDePrueba::fixture(u"compendio/categorias.json"_s).as_object();
        // A written case without "_Fila" does not appear in searches, but causaDelCorpus can still
        // open it.
        for (const auto &e : delCompendio())
            if (e.value().as_object().contains("_Fila"))
                r.filas.push_back(filaEscrita(e.value().as_object()));
        // Must be taken before any generated row is added, as it marks the border between the two
        // kinds.
        r.escritas = qsizetype(r.filas.size());
        // Generic because the two tables are arrays of different sizes. The groups are taken by
        // reference: their addresses are kept in `origen` and must be those of the static tables.
        const auto generar = [&](const auto &grupos) {
            for (const auto &m : grupos)
                for (int i = 0; i < m.cuantas; ++i) {
                    r.filas.push_back(generada(m, m.desde + i, categorias));
                    r.origen.emplace_back(&m, m.desde + i);
                }
        };
        // Ruling ids follow from the position of the case among the generated rows. A group added
        // at the end keeps the existing ids; one added earlier, or a larger count, shifts those
        // after it.
        generar(materias);
        generar(otrasJudicaturas);
        // Runs once the rows are complete. An id found twice would point to the later row.
        for (qsizetype i = 0; i < qsizetype(r.filas.size()); ++i)
            r.fila.insert(desdeJson(r.filas[size_t(i)].at("Causa")), i);
        return r;
    }();
    return c;
}

// The record of the generated case of row `i`, made when first asked for.
const boost::json::object &generadaCompleta(qsizetype i) {
    // Records are kept once made. Adding to a std::map does not move its elements, so references
    // handed out earlier stay valid.
    static std::map<qsizetype, boost::json::object> hechas;
    const auto ya = hechas.find(i);
    if (ya != hechas.end())
        return ya->second;
    const Corpus &c = corpus();
    // `i` must be the position of a generated row, not of a written one. With 10 written rows, row
    // 12 is generated case 2, and its rulings start at 100020.
    const qsizetype g = i - c.escritas;
    const auto &[m, n] = c.origen[size_t(g)];
    return hechas
        .emplace(i, completa(c.filas[size_t(i)].as_object(), *m, n, kPrimeraGenerada + qint64(g) * 10))
        .first->second;
}

} // namespace

// Returns a pointer into the static table, or null for an unknown code; callers that accept codes
// from outside have to check.
const TribunalDePrueba *tribunalDePrueba(const QString &codigo) {
    for (const auto &t : tribunales)
        if (codigo == QLatin1String(t.codigo))
            return &t;
    return nullptr;
}

// An unknown code comes back as it is, so there is still something to show.
QString nombreDelPonente(const QString &codigo) {
    for (const auto &p : ponentes)
        if (codigo == QLatin1String(p.codigo))
            return QString::fromUtf8(p.nombre);
    return codigo;
}

QString nombreDeLaMateria(const QString &materia) {
    // The main table is enough: the groups for other courts repeat subject 36, which is already in
    // it.
    for (const auto &m : materias)
        if (materia == QLatin1String(m.id))
            return QString::fromUtf8(m.nombre);
    return materia;
}

// Read from the main table only, so each subject appears once, in the order that table has.
QStringList materiasDelCompendio() {
    QStringList r;
    for (const auto &m : materias)
        r.append(QString::fromLatin1(m.id));
    return r;
}

// Any code other than the first two reads as "Revoca", so it should only be given one of the three
// appeal codes.
QString formatoDeApelacion(const QString &codigo) {
    if (codigo == u"confirma")
        return u"Confirma"_s;
    if (codigo == u"reforma")
        return u"Reforma"_s;
    return u"Revoca"_s;
}

const boost::json::array &causasDelCompendio() {
    return corpus().filas;
}

// Looks first among the written cases, then among the generated ones, and last among the ruling
// cards, whose large records are thus built only when the id is found nowhere else. Null if no one
// has it.
const boost::json::object *causaDelCorpus(const QString &id) {
    if (const auto *c = delCompendio().if_contains(id.toStdString()))
        return &c->as_object();
    const Corpus &c = corpus();
    // Written rows are in this index too; the comparison keeps them away from generadaCompleta,
    // which only takes generated ones.
    if (const auto i = c.fila.constFind(id); i != c.fila.constEnd() && *i >= c.escritas)
        return &generadaCompleta(*i);
    if (const auto *c = escritas().if_contains(id.toStdString()))
        return &c->as_object();
    return nullptr;
}

std::optional<ResolucionDelCorpus> resolucionDelCorpus(qint64 id) {
    // The result holds pointers into the record, so it may only be given records that last, such
    // as those kept in statics.
    const auto buscarEn = [id](const boost::json::object &c) -> std::optional<ResolucionDelCorpus> {
        for (const auto &r : c.at("Resoluciones").as_array())
            if (r.at("IdActuacion").as_int64() == id)
                return ResolucionDelCorpus{&c, &r.as_object()};
        return std::nullopt;
    };
    const Corpus &c = corpus();
    // Ids come in blocks of ten: 100023 belongs to generated case 2 and would be its fourth
    // ruling. If that case has fewer, the answer is empty, with no search among the written ones.
    const qint64 g = (id - kPrimeraGenerada) / 10;
    if (id >= kPrimeraGenerada && g < qint64(c.origen.size()))
        return buscarEn(generadaCompleta(c.escritas + qsizetype(g)));
    // Written rulings follow no numbering rule this code could use, so their cases are searched
    // one by one.
    for (const auto &e : escritas())
        if (auto r = buscarEn(e.value().as_object()))
            return r;
    return std::nullopt;
}

// A generated ruling carries its own sense. For a written one it is looked up by id in the
// fixture, and is empty where none is noted.
QString sentidoDeLaResolucion(const boost::json::object &resolucion) {
    if (const auto *propio = resolucion.if_contains("_Sentido"))
        return desdeJson(*propio);
    const auto *s = datosEscritos()
                        .at("Sentidos")
                        .as_object()
                        .if_contains(std::to_string(resolucion.at("IdActuacion").as_int64()));
    return s ? desdeJson(*s) : QString();
}

// The fixture lists the exceptions, so an id it does not mention counts as reviewed, even if no
// ruling has it.
bool revisada(qint64 idActuacion) {
    for (const auto &x : datosEscritos().at("NoRevisadas").as_array())
        if (x.as_int64() == idActuacion)
            return false;
    return true;
}

namespace {

// True if any ruling of the row was given at that stage.
bool llegoA(const boost::json::object &fila, QStringView etapa) {
    const auto &r = fila.at("Resoluciones").as_array();
    return std::any_of(r.begin(), r.end(),
                       [etapa](const boost::json::value &x) { return desdeJson(x.at("Etapa")) == etapa; });
}

// Gives the label of the first category of `a` that `b` shares, or empty text. The code is found
// in one array and the label read from the other by position, so both arrays of the row must run
// in parallel.
QString enComun(const boost::json::object &a, const boost::json::object &b) {
    const auto &mias = a.at("CodigosDeCategoria").as_array();
    const auto &suyas = b.at("CodigosDeCategoria").as_array();
    for (qsizetype k = 0; k < qsizetype(mias.size()); ++k)
        if (std::find(suyas.begin(), suyas.end(), mias[size_t(k)]) != suyas.end())
            return desdeJson(a.at("Categorias").at(size_t(k)));
    return {};
}

} // namespace

// A string in the result is a refusal to show as an error. An object is an answer, even when its
// list is empty, and "Es" then says why.
std::variant<boost::json::object, QString> similaresDe(const QString &id, const QString &eje,
                                                       qsizetype tope) {
    static const QStringList ejes{u"todo"_s, u"argumentos"_s, u"criterio"_s, u"jurisprudencia"_s};
    const auto *causa = causaDelCorpus(id);
    if (!causa)
        return u"No encontramos la causa."_s;
    if (!ejes.contains(eje))
        return u"No sabemos comparar causas por ese eje."_s;
    // A written case can name the axes it refuses; this is checked before any of the ordinary
    // answers.
    if (const auto *no = causa->if_contains("_SinComparar");
        no && std::find(no->as_array().begin(), no->as_array().end(), texto(eje)) != no->as_array().end())
        return u"No sabemos comparar esta causa por ese eje."_s;
    boost::json::object r;
    r["Es"] = "Causas que el servicio considera parecidas a esta, de la más a la menos parecida.";
    r["Similares"] = boost::json::array();
    const Corpus &c = corpus();
    const auto propia = c.fila.constFind(id);
    // Tested before the lookup in the index, so a case with no rulings gets this explanation
    // whether or not it is listed.
    if (causa->at("Resoluciones").as_array().empty()) {
        r["Es"] = "Esta causa aún no tiene sentencias: no hay con qué compararla.";
        return r;
    }
    // The case exists, since it was found above, but no search row stands for it, and the
    // comparison works on rows.
    if (propia == c.fila.constEnd()) {
        r["Es"] = "No encontramos en el compendio causas de esta materia con qué compararla.";
        return r;
    }
    const auto &yo = c.filas[size_t(*propia)].as_object();
    // This axis compares cassation outcomes, so a case that never got there has nothing to offer
    // it.
    if (eje == u"jurisprudencia" && !llegoA(yo, u"casación")) {
        r["Es"] =
            "Esta causa no llegó a casación: no hay jurisprudencia de la Corte Nacional con qué compararla.";
        return r;
    }
    const QDate fecha = QDate::fromString(desdeJson(yo.at("FechaUltima")).left(10), Qt::ISODate);
    // `puntos` ranks first and `dias`, the distance between last rulings, settles ties. `fila`
    // points into the corpus and is not copied.
    struct Candidata {
        const boost::json::object *fila;
        int puntos;
        qint64 dias;
        QString porQue;
    };
    std::vector<Candidata> candidatas;
    for (const auto &v : c.filas) {
        const auto &f = v.as_object();
        // The case itself is recognised by address, which works because both references come from
        // the same array.
        if (&f == &yo || f.at("IdMateria") != yo.at("IdMateria"))
            continue;
        Candidata x{&f, 0, 0, {}};
        x.dias =
            std::abs(fecha.daysTo(QDate::fromString(desdeJson(f.at("FechaUltima")).left(10), Qt::ISODate)));
        // Nothing is discarded on this axis. The same result of the claim is worth 2 and the same
        // action 1, so a case gets from 0 to 3.
        if (eje == u"todo") {
            const bool mismoResultado = f.at("ResultadoDeLaDemanda") == yo.at("ResultadoDeLaDemanda");
            x.puntos = (mismoResultado ? 2 : 0) + (f.at("TipoAccion") == yo.at("TipoAccion") ? 1 : 0);
            x.porQue = mismoResultado ? u"Misma materia y el mismo resultado en primera instancia."_s
                                      : u"Misma materia y la misma clase de acción."_s;
        } else if (eje == u"argumentos") {
            // Requires a shared category. All get one point, so closeness in time alone decides
            // their order.
            const QString categoria = enComun(yo, f);
            if (categoria.isEmpty())
                continue;
            x.puntos = 1;
            x.porQue = u"Las partes discuten lo mismo: "_s + categoria.toLower() + u'.';
        } else if (eje == u"criterio") {
            // Requires the same last court; the same result of the claim raises 1 point to 2.
            if (f.at("Judicatura") != yo.at("Judicatura"))
                continue;
            x.puntos = f.at("ResultadoDeLaDemanda") == yo.at("ResultadoDeLaDemanda") ? 2 : 1;
            x.porQue = u"La resolvió el mismo tribunal, "_s + desdeJson(f.at("TribunalCorto")) + u'.';
        } else {
            // Requires a cassation ruling on the other side too; the same outcome there raises 1
            // point to 2.
            if (!llegoA(f, u"casación"))
                continue;
            x.puntos = f.at("ResultadoDelRecurso") == yo.at("ResultadoDelRecurso") ? 2 : 1;
            x.porQue = u"También llegó a casación; la Sala cita los mismos precedentes."_s;
        }
        candidatas.push_back(std::move(x));
    }
    // Points 2 at 400 days, 3 at 900 and 2 at 30 come out as 3 at 900, 2 at 30, 2 at 400. Full
    // ties stay in corpus order, so the answer does not change between calls.
    std::stable_sort(candidatas.begin(), candidatas.end(), [](const Candidata &a, const Candidata &b) {
        return a.puntos != b.puntos ? a.puntos > b.puntos : a.dias < b.dias;
    });
    auto &lista = r["Similares"].as_array();
    for (const auto &x : candidatas) {
        // At most 12 are given: a limit of 5 gives 5, one of 50 gives 12, and one of zero or less
        // gives none.
        if (qsizetype(lista.size()) >= std::min<qsizetype>(tope, 12))
            break;
        lista.push_back({{"Causa", x.fila->at("Causa")}, {"PorQueSeParece", texto(x.porQue)}});
    }
    if (lista.empty())
        r["Es"] = "No encontramos causas parecidas a esta en el compendio.";
    return r;
}

const boost::json::object &categoriasDelCompendio() {
    // Counted once over the finished corpus. The call to causasDelCompendio builds the corpus if
    // needed, so the dependence runs in this direction only.
    static const boost::json::object todas = [] {
        boost::json::object c = ServicioDePrueba::fixture(u"compendio/categorias.json"_s).as_object();
        QHash<QString, qint64> cuantas;
        for (const auto &f : causasDelCompendio()) {
            const auto &o = f.as_object();
            // Falls back to the labels for rows without codes, as the category filter of the
            // search does.
            const auto *codigos = o.if_contains("CodigosDeCategoria");
            for (const auto &v : (codigos ? *codigos : o.at("Categorias")).as_array())
                ++cuantas[desdeJson(v)];
        }
        for (auto &materia : c)
            for (auto &v : materia.value().as_array()) {
                auto &cat = v.as_object();
                // Starts from the cases filed under this very code; a code no case uses gives 0.
                qint64 n = cuantas.value(desdeJson(cat.at("Valor")));
                // A root adds what its children hold: 2 of its own and children with 5 and 3 make
                // 10. The children are read from `cuantas` and not from their "Cuantas", so the
                // order of the list does not matter.
                if (cat.at("Madre").is_null())
                    for (const auto &hija : materia.value().as_array())
                        if (desdeJson(hija.as_object().at("Madre")) == desdeJson(cat.at("Valor")))
                            n += cuantas.value(desdeJson(hija.as_object().at("Valor")));
                cat["Cuantas"] = n;
            }
        return c;
    }();
    return todas;
}

} // namespace prueba
