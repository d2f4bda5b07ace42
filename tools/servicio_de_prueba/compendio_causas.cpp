// The case-law corpus of the fake: the fixture's cases plus a generated body of cases per subject.
#include "compendio_causas.h"

#include "servicio.h"

#include <QDate>
#include <QHash>

#include <array>

using namespace Qt::StringLiterals;

namespace prueba {

QString formatoDeApelacion(const QString &codigo);

namespace {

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

struct PonenteDePrueba {
    const char *codigo;
    const char *nombre;
};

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

constexpr std::array nombres{"Carlos Andrés",  "María Fernanda",  "José Luis",     "Ana Lucía",
                             "Jorge Eduardo",  "Gabriela",        "Luis Alberto",  "Verónica",
                             "Diego Fernando", "Paola Andrea",    "Miguel Ángel",  "Rosa Elena",
                             "Fausto",         "Mónica Patricia", "Segundo Manuel"};
constexpr std::array apellidos{"Vera",    "Zambrano", "Guerrero", "Mendoza", "Cedeño",   "Ortiz",
                               "Paredes", "Salazar",  "Moreira",  "Chávez",  "Villacís", "Andrade",
                               "Quishpe", "Yépez",    "Carrión",  "Muñoz",   "Intriago", "Benítez"};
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
constexpr std::array entidades{
    std::pair{"Servicio de Rentas Internas", "SRI"},
    std::pair{"Instituto Ecuatoriano de Seguridad Social", "IESS"},
    std::pair{"Ministerio de Salud Pública", "MSP"},
    std::pair{"Ministerio de Educación", "MINEDUC"},
    std::pair{"Gobierno Autónomo Descentralizado del Distrito Metropolitano de Quito", "GAD Quito"},
    std::pair{"Servicio Nacional de Aduana del Ecuador", "SENAE"},
};

struct MateriaDePrueba {
    const char *id;
    const char *nombre;
    int cuantas;
    std::array<const char *, 3> acciones;
    std::array<const char *, 3> instancias; // tribunal codes by stage: instance, appeal, cassation
    int desde;                              // the number of the group's first case within its subject
    int apelan;                             // how many in a hundred are appealed
    bool hastaLaCorte; // every case goes through cassation and then to the Constitutional Court
};

constexpr std::array laborales{"Procedimiento sumario laboral", "Procedimiento ordinario laboral",
                               "Jubilación patronal"};
constexpr std::array civiles{"Procedimiento ordinario", "Procedimiento sumario", "Prescripción adquisitiva"};
constexpr std::array administrativas{"Acción subjetiva", "Acción objetiva", "Acción de plena jurisdicción"};
constexpr std::array constitucionales{"Acción extraordinaria de protección", "Acción de protección",
                                      "Acción de incumplimiento"};

// Labour passes the ceiling of the count on its own, so the "más de" wording is reachable.
constexpr std::array<MateriaDePrueba, 4> materias{{
    {"36", "Laboral", 215, laborales, {"09332", "17133", "17711"}, 0, 70, false},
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
    MateriaDePrueba{"36", "Laboral", 8, laborales, {"09332", "17133", "17711"}, 332, 100, true},
};

// A fixed sequence, so every run builds the same corpus.
class Dado {
public:
    explicit Dado(quint32 semilla) : _s(semilla * 2654435761u + 1u) {}
    quint32 siguiente() {
        _s = _s * 1664525u + 1013904223u;
        return _s >> 8;
    }
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<quint32>(n)); }
    bool una(int enCien) { return hasta(100) < enCien; }
    template <typename T, size_t N> const T &de(const std::array<T, N> &a) {
        return a[size_t(hasta(int(N)))];
    }

private:
    quint32 _s;
};

QString persona(Dado &d) {
    return u"%1 %2 %3"_s.arg(QString::fromUtf8(d.de(nombres)), QString::fromUtf8(d.de(apellidos)),
                             QString::fromUtf8(d.de(apellidos)));
}

QString fechaIso(const QDate &f, int hora) {
    return f.toString(Qt::ISODate) + u"T%1:00:00"_s.arg(hora, 2, 10, QLatin1Char('0'));
}

// The categories of one subject that no other category has as its mother: those a case carries.
QList<boost::json::object> hojasDe(const boost::json::object &categorias, const char *materia) {
    QList<boost::json::object> hojas;
    const auto *lista = categorias.if_contains(materia);
    if (!lista)
        return hojas;
    for (const auto &c : lista->as_array()) {
        const auto &valor = c.as_object().at("Valor");
        bool esMadre = false;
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

boost::json::object resolucion(const char *etapa, qint64 vuelta, const QDate &fecha, bool casoElTexto,
                               const QString &decision = {}) {
    boost::json::object r;
    r["Etapa"] = etapa;
    r["Vuelta"] = vuelta;
    r["Fecha"] = texto(fechaIso(fecha, 9 + int(fecha.day() % 7)));
    r["CasoElTexto"] = casoElTexto;
    r["DecisionDeLaCorte"] = textoONulo(decision);
    return r;
}

boost::json::object resultado(const char *etapa, qint64 vuelta, const QString &res, const QString &codigo) {
    boost::json::object r;
    r["Etapa"] = etapa;
    r["Vuelta"] = vuelta;
    r["Resultado"] = texto(res);
    r["Codigo"] = texto(codigo);
    return r;
}

boost::json::object generada(const MateriaDePrueba &m, int i, const boost::json::object &categorias) {
    Dado d(quint32(QString::fromLatin1(m.id).toUInt() * 1000 + i));
    const bool corte = QByteArrayView(m.id) == "100";
    const bool administrativo = QByteArrayView(m.id) == "38";
    const bool laboral = QByteArrayView(m.id) == "36";

    // Dated before the fixture's newest cases, which then stay at the head of "reciente".
    const QDate inicio = QDate(2015, 3, 2).addDays(d.hasta(3000));
    const QString provincia =
        QString::fromLatin1(tribunalDePrueba(QString::fromLatin1(m.instancias[0]))->codigo);
    const QString id = provincia + QString::number(inicio.year()) +
                       u"%1"_s.arg(100 + i * 7 + d.hasta(5), 5, 10, QLatin1Char('0'));

    boost::json::object f;
    f["Causa"] = texto(id);
    f["IdMateria"] = QString::fromLatin1(m.id).toLongLong();
    f["TipoAccion"] = d.de(m.acciones);
    f["Materia"] = m.nombre;

    QString entidad;
    if (administrativo || corte || (!laboral && d.una(15)) || (laboral && d.una(8))) {
        const auto &e = d.de(entidades);
        entidad = QString::fromUtf8(e.first);
    }
    f["Entidad"] = textoONulo(entidad);

    QString actor = persona(d);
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
        const int cuantas = d.una(30) ? 2 : 1;
        for (int k = 0; k < cuantas; ++k) {
            const auto &c = hojas[d.hasta(int(hojas.size()))];
            if (std::find(codigos.begin(), codigos.end(), c.at("Valor")) != codigos.end())
                continue;
            codigos.push_back(c.at("Valor"));
            etiquetas.push_back(c.at("Etiqueta"));
        }
    }
    f["Categorias"] = etiquetas;
    f["CodigosDeCategoria"] = codigos;
    f["Afinidad"] = nullptr;

    boost::json::array resoluciones, porEtapa;
    QString resultadoDemanda, resultadoRecurso, resultadoApelacion, estadoDeCasacion, tribunal;
    QDate ultima = inicio;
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
        resultadoDemanda = QString::fromLatin1(demandas[size_t(d.hasta(10) < 4 ? 0 : d.hasta(4))]);
        resoluciones.push_back(resolucion("instancia", 1, ultima, false));
        tribunal = QString::fromLatin1(m.instancias[0]);
        const bool conPorEtapa = d.una(75);
        if (conPorEtapa)
            porEtapa.push_back(resultado("instancia", 1, resultadoDemanda, resultadoDemanda));
        const bool apela = m.instancias[1][0] != 0 && (d.una(m.apelan) || m.hastaLaCorte);
        if (apela) {
            ultima = ultima.addDays(120 + d.hasta(300));
            static const std::array apelaciones{"confirma", "reforma", "revoca"};
            resultadoApelacion = QString::fromLatin1(d.de(apelaciones));
            resoluciones.push_back(resolucion("apelación", 1, ultima, false));
            tribunal = QString::fromLatin1(m.instancias[1]);
            if (conPorEtapa)
                porEtapa.push_back(
                    resultado("apelación", 1, formatoDeApelacion(resultadoApelacion), resultadoApelacion));
        }
        const bool casa = (apela || administrativo) && (d.una(45) || m.hastaLaCorte);
        if (casa) {
            ultima = ultima.addDays(200 + d.hasta(400));
            static const std::array recursos{"no-casa", "no-casa", "casa", "casa-parcial"};
            resultadoRecurso = QString::fromLatin1(d.de(recursos));
            resoluciones.push_back(resolucion("casación", 1, ultima, false,
                                              resultadoRecurso == u"no-casa" ? u"No casa la sentencia"_s
                                                                             : u"Casa la sentencia"_s));
            tribunal = QString::fromLatin1(m.instancias[2]);
            estadoDeCasacion = u"resuelta"_s;
            if (conPorEtapa)
                porEtapa.push_back(resultado("casación", 1,
                                             resultadoRecurso == u"no-casa" ? u"No se casa la sentencia"_s
                                                                            : u"Se casa la sentencia"_s,
                                             resultadoRecurso));
            // A quashed ruling sends the case back: a second pass through the first court.
            if (resultadoRecurso == u"casa" && d.una(50)) {
                ultima = ultima.addDays(150 + d.hasta(200));
                resoluciones.push_back(resolucion("instancia", 2, ultima, false));
                tribunal = QString::fromLatin1(m.instancias[0]);
                if (conPorEtapa)
                    porEtapa.push_back(resultado("instancia", 2, resultadoDemanda, resultadoDemanda));
            }
        } else {
            static const std::array estados{"en plazo", "sin recurso", "pendiente", "no admitido"};
            estadoDeCasacion = QString::fromLatin1(d.de(estados));
        }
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
    f["Tribunal"] = t->nombre;
    f["TribunalCorto"] = t->corto;
    f["Judicatura"] = t->codigo;
    f["Ponente"] = d.de(ponentes).codigo;
    f["EstadoDeCasacion"] = textoONulo(estadoDeCasacion);
    f["Archivada"] = d.una(8);
    f["ResultadoDelRecurso"] = textoONulo(resultadoRecurso);
    f["ResultadoDeLaDemanda"] = texto(resultadoDemanda);
    f["ResultadoDeLaApelacion"] = textoONulo(resultadoApelacion);
    f["EsSentencia"] = !d.una(12);
    f["CuantiaValor"] = (!corte && d.una(70))
                            ? boost::json::value(double(1200 + d.hasta(95000)) + d.hasta(100) / 100.0)
                            : boost::json::value(nullptr);
    f["FechaUltima"] = texto(fechaIso(ultima, 10));
    f["PorQueAparece"] = nullptr;
    f["Resoluciones"] = resoluciones;
    f["ResultadosPorEtapa"] = porEtapa;
    return f;
}

} // namespace

const TribunalDePrueba *tribunalDePrueba(const QString &codigo) {
    for (const auto &t : tribunales)
        if (codigo == QLatin1String(t.codigo))
            return &t;
    return nullptr;
}

QString nombreDelPonente(const QString &codigo) {
    for (const auto &p : ponentes)
        if (codigo == QLatin1String(p.codigo))
            return QString::fromUtf8(p.nombre);
    return codigo;
}

QString nombreDeLaMateria(const QString &materia) {
    for (const auto &m : materias)
        if (materia == QLatin1String(m.id))
            return QString::fromUtf8(m.nombre);
    return materia;
}

QStringList materiasDelCompendio() {
    QStringList r;
    for (const auto &m : materias)
        r.append(QString::fromLatin1(m.id));
    return r;
}

QString formatoDeApelacion(const QString &codigo) {
    if (codigo == u"confirma")
        return u"Confirma"_s;
    if (codigo == u"reforma")
        return u"Reforma"_s;
    return u"Revoca"_s;
}

const boost::json::array &causasDelCompendio() {
    static const boost::json::array todas = [] {
        boost::json::array a = ServicioDePrueba::fixture(u"compendio/causas.json"_s).at("Filas").as_array();
        const auto categorias = ServicioDePrueba::fixture(u"compendio/categorias.json"_s).as_object();
        const auto generar = [&](const auto &grupos) {
            for (const auto &m : grupos)
                for (int i = 0; i < m.cuantas; ++i)
                    a.push_back(generada(m, m.desde + i, categorias));
        };
        generar(materias);
        generar(otrasJudicaturas);
        return a;
    }();
    return todas;
}

const boost::json::object &categoriasDelCompendio() {
    static const boost::json::object todas = [] {
        boost::json::object c = ServicioDePrueba::fixture(u"compendio/categorias.json"_s).as_object();
        QHash<QString, qint64> cuantas;
        for (const auto &f : causasDelCompendio()) {
            const auto &o = f.as_object();
            const auto *codigos = o.if_contains("CodigosDeCategoria");
            for (const auto &v : (codigos ? *codigos : o.at("Categorias")).as_array())
                ++cuantas[desdeJson(v)];
        }
        for (auto &materia : c)
            for (auto &v : materia.value().as_array()) {
                auto &cat = v.as_object();
                qint64 n = cuantas.value(desdeJson(cat.at("Valor")));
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
