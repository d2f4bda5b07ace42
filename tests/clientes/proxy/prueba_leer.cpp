// The one reading rule of the records (leer over Json): a field that
// expects an object reads as none when it holds a number, a text, a list or a boolean; a value of
// the wrong kind anywhere else still fails the whole answer.
#include "common/excepciones.h"
#include "common/iso8601.h"
#include "proxy/causa.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "proxy/lectura.h"
#include "proxy/leer.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"
#include "proxy/radar.h"

#include <QTest>

#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

// One object field of one record: where it sits ("%1" stands for its value), a value that makes
// it present, and whether the record, read from an object, came out with the field as none.
struct Campo {
    // Names the test rows and is also the key for indiceDe, so it has to be unique in the table.
    const char *nombre;
    const char *plantilla;
    // Must make esNada return false. {} will do where the field is an optional record; where its
    // content is spread over the outer record it needs something that shows, as {"Actor": "Ana"}
    // does for Caratula.
    const char *presente;
    bool (*esNada)(const svc::Json &);
};

// Each entry yields six rows in camposDeOtraClase: an object, a null and four values of another
// kind. A record that gains an object field is covered by adding one entry here.
const Campo campos[] = {
    // Radar
    {"RadarCausa.Judicatura", R"({"Judicatura": %1})", R"({"Id": "09332", "Nombre": "Sala"})",
     [](const svc::Json &j) { return !radar::RadarCausa::fromJson(j).judicatura; }},
    {"RadarCausa.Ultima", R"({"Ultima": %1})", R"({"Id": 3})",
     [](const svc::Json &j) { return !radar::RadarCausa::fromJson(j).ultima; }},
    {"RadarPaso.Judicatura", R"({"Judicatura": %1})", R"({})",
     [](const svc::Json &j) { return !radar::RadarPaso::fromJson(j).judicatura; }},
    // One case
    {"ExpedienteDeLaCausa.Judicatura", R"({"Judicatura": %1})", R"({})",
     [](const svc::Json &j) { return !compendio::ExpedienteDeLaCausa::fromJson(j).judicatura; }},
    {"Causa.Caratula", R"({"Caratula": %1})", R"({"Actor": "Ana"})",
     [](const svc::Json &j) {
         // The parties are lifted out of Caratula into the case itself, so none means that both
         // are missing.
         const auto c = compendio::Causa::fromJson(j);
         return !c.actor && !c.demandado;
     }},
    {"Causa.Rotulos", R"({"Rotulos": %1})", R"({"Eje1": "Eje de la sala"})",
     [](const svc::Json &j) {
         // The labels fall back to defaults instead of none, so absence is seen as eje1 keeping
         // its default. The present value must therefore differ from that default.
         return compendio::Causa::fromJson(j).rotulos.eje1 == compendio::Rotulos::porDefecto().eje1;
     }},
    {"Causa.Expediente", R"({"Expediente": %1})", R"({})",
     [](const svc::Json &j) { return !compendio::Causa::fromJson(j).expediente; }},
    {"Resolucion.JuicioDeOrigen", R"({"JuicioDeOrigen": %1})", R"({})",
     [](const svc::Json &j) { return !compendio::Resolucion::fromJson(j).juicioDeOrigen; }},
    {"Resolucion.LecturaDelAgente", R"({"LecturaDelAgente": %1})", R"({"SinContenido": ["lectura.pruebas"]})",
     [](const svc::Json &j) { return compendio::Resolucion::fromJson(j).sinContenido.isEmpty(); }},
    {"Resolucion.Lectura", R"({"Lectura": %1})", R"({})",
     [](const svc::Json &j) { return !compendio::Resolucion::fromJson(j).lectura; }},
    {"Resolucion.CasadaPor", R"({"CasadaPor": %1})", R"({})",
     [](const svc::Json &j) { return !compendio::Resolucion::fromJson(j).casadaPor; }},
    // The structured reading of a ruling
    {"Lectura.Argumentos", R"({"Argumentos": %1})", R"({"Actor": {}})",
     [](const svc::Json &j) {
         // The group is split into one field per side; it counts as none when neither side was
         // read.
         const auto l = compendio::Lectura::fromJson(j);
         return !l.argumentosActor && !l.argumentosDemandado;
     }},
    {"Lectura.Argumentos.Actor", R"({"Argumentos": {"Actor": %1}})", R"({})",
     [](const svc::Json &j) { return !compendio::Lectura::fromJson(j).argumentosActor; }},
    {"Lectura.Pruebas", R"({"Pruebas": %1})", R"({"Actor": [{"Prueba": "Pericia contable"}]})",
     [](const svc::Json &j) {
         // The evidence lists are never none, so absence shows as both being empty, and the
         // present value needs a real item; {} would look absent.
         const auto l = compendio::Lectura::fromJson(j);
         return l.pruebasActor.isEmpty() && l.pruebasDemandado.isEmpty();
     }},
    {"Lectura.NormaDecisiva", R"({"NormaDecisiva": %1})", R"({"Etiqueta": "Art. 94 CT"})",
     [](const svc::Json &j) { return !compendio::Lectura::fromJson(j).normaDecisiva; }},
    // Jurimetrics: an absent "DuracionMedia" leaves `aplica` true
    {"JurimetriaObservatorio.DuracionMedia", R"({"DuracionMedia": %1})", R"({"Aplica": false})",
     [](const svc::Json &j) { return jurimetria::JurimetriaObservatorio::fromJson(j).aplica; }},
    {"JurimetriaObservatorio.RotulosPorMateria", R"({"RotulosPorMateria": %1})", R"({"36": {}})",
     [](const svc::Json &j) {
         return jurimetria::JurimetriaObservatorio::fromJson(j).rotulosPorMateria.isEmpty();
     }},
    // Case-law search
    {"CausasResultado.RotulosPorMateria", R"({"RotulosPorMateria": %1})", R"({"36": {}})",
     [](const svc::Json &j) { return compendio::CausasResultado::fromJson(j).rotulosPorMateria.isEmpty(); }},
    {"CausasResultado.Facetas", R"({"Facetas": %1})", R"({"Anio": [{"Valor": "2019"}]})",
     [](const svc::Json &j) { return compendio::CausasResultado::fromJson(j).facetas.anio.isEmpty(); }},
    {"Facetas.PonenteCobertura", R"({"PonenteCobertura": %1})", R"({"Es": "Desde 2019."})",
     [](const svc::Json &j) { return !compendio::Facetas::fromJson(j).ponenteCobertura; }},
    // Legislation
    {"NormativaFila.Estado", R"({"Estado": %1})", R"({})",
     [](const svc::Json &j) { return !normativa::NormativaFila::fromJson(j).estado; }},
    {"NormativaResultado.Facetas", R"({"Facetas": %1})", R"({"Tipo": [{"Valor": "ley"}]})",
     [](const svc::Json &j) { return normativa::NormativaResultado::fromJson(j).tipos.isEmpty(); }},
    {"Articulo.ALaFecha", R"({"ALaFecha": %1})", R"({})",
     [](const svc::Json &j) { return !normativa::Articulo::fromJson(j).aLaFecha; }},
    {"Articulo.RedaccionDeHoy", R"({"RedaccionDeHoy": %1})", R"({})",
     [](const svc::Json &j) { return !normativa::Articulo::fromJson(j).redaccionDeHoy; }},
    {"Comparacion.Vieja", R"({"Vieja": %1})", R"({})",
     [](const svc::Json &j) { return !normativa::Comparacion::fromJson(j).vieja; }},
    {"ConsultasResultado.Facetas", R"({"Facetas": %1})", R"({"Normas": [{"Valor": "codigo-tributario"}]})",
     [](const svc::Json &j) { return normativa::ConsultasResultado::fromJson(j).normas.isEmpty(); }},
    {"ConsultaFicha.NombradoEnLaAbsolucion", R"({"NombradoEnLaAbsolucion": %1})",
     R"({"Etiqueta": "Art. 10"})",
     [](const svc::Json &j) { return !normativa::ConsultaFicha::fromJson(j).etiqueta; }},
};

// One numeric field of one record: where it sits ("%1" stands for its value), whether it holds an
// int (else a double), and what the record read from it (none for absent).
struct Numero {
    const char *nombre;
    const char *plantilla;
    // Selects the list of limits the field is tried against in numerosQueNoCaben_data.
    bool entero;
    // Integers are widened to double so that both kinds share one column type; the integers
    // expected here lie within 32 bits, which a double holds exactly.
    std::optional<double> (*leido)(const svc::Json &);
};

template <typename T> std::optional<double> comoReal(std::optional<T> x) {
    return x ? std::optional<double>(double(*x)) : std::nullopt;
}

// A count that defaults to 0: 0 is what an absent one reads as.
std::optional<double> salvoCero(int n) {
    // A genuine 0 cannot be told from an absent count here, so the value list for integers must
    // not include 0 as a value expected to be read.
    return n == 0 ? std::nullopt : std::optional<double>(n);
}

const Numero numeros[] = {
    {"RadarTablero.EnSeguimiento", R"({"EnSeguimiento": %1})", true,
     [](const svc::Json &j) { return salvoCero(radar::RadarTablero::fromJson(j).enSeguimiento); }},
    {"RadarTablero.SeMovieron", R"({"SeMovieron": %1})", true,
     [](const svc::Json &j) { return salvoCero(radar::RadarTablero::fromJson(j).seMovieron); }},
    {"RadarCausa.DiasQuieta", R"({"DiasQuieta": %1})", true,
     [](const svc::Json &j) { return comoReal(radar::RadarCausa::fromJson(j).diasQuieta); }},
    {"JurimetriaCifra.Base", R"({"Base": %1})", true,
     [](const svc::Json &j) { return salvoCero(jurimetria::JurimetriaCifra::fromJson(j).base); }},
    {"JurimetriaCifra.Cuantas", R"({"Cuantas": %1})", true,
     [](const svc::Json &j) { return comoReal(jurimetria::JurimetriaCifra::fromJson(j).cuantas); }},
    {"JurimetriaCifra.Porciento", R"({"Porciento": %1})", false,
     [](const svc::Json &j) { return jurimetria::JurimetriaCifra::fromJson(j).porciento; }},
    {"JurimetriaObservatorio.DuracionMediaAnios", R"({"DuracionMediaAnios": %1})", false,
     [](const svc::Json &j) { return jurimetria::JurimetriaObservatorio::fromJson(j).duracionMediaAnios; }},
    {"CausaFila.Afinidad", R"({"Afinidad": %1})", false,
     [](const svc::Json &j) { return compendio::CausaFila::fromJson(j).afinidad; }},
    {"Resolucion.CuantiaValor", R"({"CuantiaValor": %1})", false,
     [](const svc::Json &j) { return compendio::Resolucion::fromJson(j).cuantiaValor; }},
};

// Lets the hand-written rows point at an entry by name, so that reordering the table does not
// shift them to another field.
int indiceDe(const char *nombre) {
    for (int i = 0; i < int(std::size(campos)); ++i)
        if (qstrcmp(campos[i].nombre, nombre) == 0)
            return i;
    // qFatal ends the program and does not return, so no return value is needed after it, and a
    // mistyped name stops the run while the rows are built.
    qFatal("sin campo %s", nombre);
}

} // namespace

class PruebaLeer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void camposDeOtraClase_data();
    void camposDeOtraClase();
    void fechaHora_data();
    void fechaHora();
    void numerosQueNoCaben_data();
    void numerosQueNoCaben();
};

void PruebaLeer::camposDeOtraClase_data() {
    QTest::addColumn<int>("campo");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("falla");
    // When true the read must throw, and the nada column is not looked at.
    QTest::addColumn<bool>("nada");
    // The list contains an object, which must not be taken for the expected one.
    const std::pair<const char *, const char *> otrasClases[] = {
        {"número", "5"}, {"texto", R"("sí")"}, {"lista", R"([{"Id": "1"}])"}, {"lógico", "true"}};
    for (int i = 0; i < int(std::size(campos)); ++i) {
        const Campo &c = campos[i];
        const QString plantilla = QString::fromUtf8(c.plantilla);
        QTest::addRow("%s: objeto", c.nombre)
            << i << plantilla.arg(QString::fromUtf8(c.presente)).toUtf8() << false << false;
        QTest::addRow("%s: nulo", c.nombre) << i << plantilla.arg(u"null"_s).toUtf8() << false << true;
        for (const auto &[clase, valor] : otrasClases)
            QTest::addRow("%s: %s", c.nombre, clase)
                << i << plantilla.arg(QString::fromUtf8(valor)).toUtf8() << false << true;
    }
    // A value of the wrong kind where no object is expected still fails the answer.
    QTest::newRow("RadarCausa.Estado: número")
        << indiceDe("RadarCausa.Ultima") << QByteArray(R"({"Estado": 5, "Ultima": 5})") << true << false;
    // DuracionMedia is an object, so it is entered, and the text in Aplica fails; had the text
    // stood in place of DuracionMedia itself, it would read as none.
    QTest::newRow("DuracionMedia.Aplica: texto")
        << indiceDe("JurimetriaObservatorio.DuracionMedia")
        << QByteArray(R"({"DuracionMedia": {"Aplica": "no"}})") << true << false;
    // The list under DuracionMedia is forgiven, but that does not cover up the text under Avisos
    // in the same record.
    QTest::newRow("Avisos: texto") << indiceDe("JurimetriaObservatorio.DuracionMedia")
                                   << QByteArray(R"({"Avisos": "uno", "DuracionMedia": []})") << true
                                   << false;
    // Pruebas may be of another kind and read as none, but once it is an object its Actor has to
    // be a list, and here it is another object.
    QTest::newRow("Pruebas.Actor: objeto")
        << indiceDe("Lectura.Pruebas") << QByteArray(R"({"Pruebas": {"Actor": {"Prueba": "x"}}})") << true
        << false;
}

void PruebaLeer::camposDeOtraClase() {
    QFETCH(int, campo);
    QFETCH(QByteArray, json);
    QFETCH(bool, falla);
    QFETCH(bool, nada);
    // Decoding stays outside the checks below, so a malformed document cannot pass for the
    // expected TypeError.
    const svc::Json j = svc::Json::decode(json);
    if (falla) {
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, campos[campo].esNada(j));
        return;
    }
    bool esNada = false;
    try {
        esNada = campos[campo].esNada(j);
    } catch (const svc::TypeError &e) {
        QFAIL(e.what()); // the record failed instead of reading the field as none
    }
    QCOMPARE(esNada, nada);
}

// A number the record's field cannot hold reads as absent, as an integer beyond 64 bits does: a
// count of 2^63 - 1 is not shown as -1, nor a percentage of 1.8e308 as a 309-digit figure.
void PruebaLeer::numerosQueNoCaben_data() {
    QTest::addColumn<int>("campo");
    // In spite of its name this holds the whole document, such as {"Base": 2147483647}, not the
    // bare number.
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<std::optional<double>>("leido");
    const std::optional<double> nada;
    // The limits are those of a 32-bit integer: 2147483647 is kept and 2147483648, one more, reads
    // as none, where cutting it to 32 bits would give -2147483648. The rows after those go on to
    // the ends of 64 bits and past them.
    const std::pair<const char *, std::optional<double>> deEnteros[] = {
        {"2147483647", 2147483647.0},   {"-2147483648", -2147483648.0},
        {"2147483648", nada},           {"-2147483649", nada},
        {"9223372036854775807", nada},  {"-9223372036854775808", nada},
        {"18446744073709551615", nada}, {"1.8e308", nada},
    };
    // Reals are kept up to 2^53 = 9007199254740992 in size, both ends included. 9007199254740994
    // is the next double above that, so it tries the limit from just outside. 1.8e308 is more than
    // a double can hold and would become infinite if converted.
    const std::pair<const char *, std::optional<double>> deReales[] = {
        {"87.5", 87.5},
        {"9007199254740992", 9007199254740992.0},
        {"-9007199254740992", -9007199254740992.0},
        {"9007199254740994", nada},
        {"9223372036854775807", nada},
        {"1.8e308", nada},
        {"-1.8e308", nada},
    };
    for (int i = 0; i < int(std::size(numeros)); ++i) {
        const Numero &n = numeros[i];
        const QString plantilla = QString::fromUtf8(n.plantilla);
        const auto fila = [&](const char *valor, std::optional<double> leido) {
            QTest::addRow("%s: %s", n.nombre, valor)
                << i << plantilla.arg(QString::fromUtf8(valor)).toUtf8() << leido;
        };
        if (n.entero)
            for (const auto &[valor, leido] : deEnteros)
                fila(valor, leido);
        else
            for (const auto &[valor, leido] : deReales)
                fila(valor, leido);
    }
}

void PruebaLeer::numerosQueNoCaben() {
    QFETCH(int, campo);
    QFETCH(QByteArray, valor);
    QFETCH(std::optional<double>, leido);
    // Reading must not throw: a number too large counts as absent, whereas a value of the wrong
    // kind would fail the record.
    QCOMPARE(numeros[campo].leido(svc::Json::decode(valor)), leido);
}

// The rows carry no expected result; fechaHora works it out from the ISO reader, so a new form of
// date needs just its text here.
void PruebaLeer::fechaHora_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("local") << QByteArray(R"({"F": "2025-03-10T09:30:15"})");
    QTest::newRow("UTC con blancos") << QByteArray(R"({"F": " 2025-03-10 09:30:15.5Z "})");
    QTest::newRow("desfase y fraccion larga")
        << QByteArray(R"({"F": "2025-03-10T09:30:15.123456789-05:00"})");
    QTest::newRow("solo fecha") << QByteArray(R"({"F": "1992-12-01"})");
    QTest::newRow("no es fecha") << QByteArray(R"({"F": "ayer"})");
    QTest::newRow("vacio") << QByteArray(R"({"F": ""})");
    QTest::newRow("blanco no ASCII") << QByteArray("{\"F\": \"2025-03-10T09:30:15\u00a0\"}");
    QTest::newRow("letra no ASCII") << QByteArray(R"({"F": "2025-03-10T09:30:15é"})");
    // 70 blanks and 16 characters make 86, past 64; the next row has 45 and 19, exactly 64, so the
    // two stand on either side of that length.
    QTest::newRow("mas largo que 64")
        << QByteArray(R"({"F": ")" + QByteArray(70, ' ') + R"(2025-03-10T09:30"})");
    QTest::newRow("justo 64") << QByteArray(R"({"F": ")" + QByteArray(45, ' ') + R"(2025-03-10T09:30:15"})");
    QTest::newRow("nulo") << QByteArray(R"({"F": null})");
    QTest::newRow("ausente") << QByteArray(R"({"G": "2025-03-10"})");
    // A field of another kind fails the record, as any text field does.
    QTest::newRow("numero") << QByteArray(R"({"F": 20250310})");
}

// A date-time field reads as the text read by the ISO reader, whatever path the field takes.
void PruebaLeer::fechaHora() {
    QFETCH(QByteArray, json);
    const svc::Json j = svc::Json::decode(json);
    // Null is read as none and text is parsed; what is left, such as the number 20250310, has to
    // throw.
    if (!j[u"F"].esNulo() && !j[u"F"].esTexto()) {
        QVERIFY_THROWS_EXCEPTION(svc::TypeError, leer::fechaHora(j, u"F"));
        return;
    }
    const auto texto = j.texto(u"F");
    // The reference result takes the long way: fetch the text, then parse it. Where that ends in
    // none, leer::fechaHora must agree on it as well.
    const std::optional<QDateTime> esperada = texto ? svc::iso8601::fechaHora(*texto) : std::nullopt;
    const std::optional<QDateTime> leida = leer::fechaHora(j, u"F");
    QCOMPARE(leida.has_value(), esperada.has_value());
    // Presence was compared first, so here both are none; past this point both hold a value and
    // can be dereferenced.
    if (!leida)
        return;
    // Equal instants are not enough: 09:30:15-05:00 and 14:30:15Z share one, so the time spec and
    // the printed form with milliseconds are compared as well.
    QCOMPARE(leida->toMSecsSinceEpoch(), esperada->toMSecsSinceEpoch());
    QCOMPARE(leida->timeSpec(), esperada->timeSpec());
    QCOMPARE(leida->toString(Qt::ISODateWithMs), esperada->toString(Qt::ISODateWithMs));
}

QTEST_GUILESS_MAIN(PruebaLeer)
#include "prueba_leer.moc"
