#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <boost/json.hpp>

#include <functional>
#include <optional>

namespace prueba {

using Cabeceras = QList<QPair<QByteArray, QByteArray>>;

// Which of the three bases a request reached.
enum class Base { api, directorio, sitio };

// One request as the fake received it, kept for tests to read.
struct PeticionRegistrada {
    QByteArray metodo;
    QString ruta;        // as sent, still percent-encoded
    QString consulta;    // as sent, still encoded
    Cabeceras cabeceras; // in arrival order
    QByteArray cuerpo;
    Base base = Base::api;

    std::optional<QByteArray> cabecera(QByteArrayView nombre) const;
};

// What a route handler sees.
struct Peticion {
    QByteArray metodo;
    QString ruta;
    QStringList segmentos;                   // decoded
    QList<QPair<QString, QString>> consulta; // decoded, "+" read as a blank
    QByteArray cuerpo;
    Cabeceras cabeceras;
    Base base = Base::api;
    QHash<QString, QString> parametros; // from {name} segments of the route, decoded

    std::optional<QByteArray> cabecera(QByteArrayView nombre) const;
    QString parametro(const QString &nombre) const { return parametros.value(nombre); }
    QString enConsulta(const QString &clave) const;
    bool tieneEnConsulta(const QString &clave) const;
    // The body as a JSON object; an empty or unreadable body gives an empty object.
    boost::json::object json() const;
};

// What a handler answers. `sondeo`, when set, turns the answer into a long poll: it is asked every
// `sondeoCadaMs` until it gives an answer or `sondeoHastaMs` pass, and then this answer goes out.
struct Respuesta {
    int estado = 200;
    QByteArray cuerpo;
    QByteArray tipo = "application/json; charset=utf-8";
    Cabeceras cabeceras;
    int retrasoMs = 0;
    // Sends the first half of the body under the whole body's Content-Length, then closes; or, with
    // `sinCerrar`, keeps the connection open and sends nothing more (a stalled download).
    bool cortada = false;
    bool sinCerrar = false;
    std::function<std::optional<Respuesta>()> sondeo;
    int sondeoCadaMs = 100;
    int sondeoHastaMs = 25000;

    static Respuesta json(const boost::json::value &valor, int estado = 200);
    // The envelope {"Messages": [...], "Data": data}.
    static Respuesta sobre(const boost::json::value &data, const boost::json::array &mensajes = {},
                           int estado = 200);
    // An envelope with one error message and null data.
    static Respuesta rechazo(const QString &texto, int estado = 200);
    static Respuesta vacia(int estado);
};

boost::json::object mensaje(const QString &texto, int tipo = 1);
boost::json::value texto(const QString &s);
QString desdeJson(const boost::json::value &v); // text value, or "" for anything else

// Faults switched on for one path, by a test or by hand (command line, control route).
struct Falla {
    enum Tipo {
        retraso,
        colgar,
        no401UnaVez,
        no401Siempre,
        error500,
        sobreConErrores,
        jsonRoto,
        tiposEquivocados,
        cortar,
        inflar
    };
    Tipo tipo = retraso;
    int retrasoMs = 0;
    qint64 bytes = 0; // of an inflated body

    // A fault by the name a person types: "retraso:MS", "colgar", "401-una-vez", "401-siempre",
    // "500", "sobre-con-error", "json-roto", "tipos-equivocados", "cortar" or "inflar:BYTES". None
    // for anything else.
    static std::optional<Falla> deNombre(const QString &nombre);
};

// The route through which a person switches faults on a running fake. It lies outside the
// service's own paths, so no call of the client can ever reach it.
inline const QString rutaDeControl = QStringLiteral("/_control/fallos");

// A signed-in session of the fake.
struct SesionDePrueba {
    QString usuario; // logon name
    qint64 organizacion = 0;

    // The key under which the areas keep what is this user's own (conversations, favourites,
    // preferences, consent, followed cases): the logon name in lower case, as sign-in matches it.
    std::string clave() const { return usuario.toLower().toStdString(); }
};

// The user the fixtures are written around, whose data the switches of the command line and the
// tests' helpers reach when they name no one.
inline const QString usuarioDeMuestra = QStringLiteral("ana.torres@torresasociados.ec");

class ServicioDePrueba : public QAbstractHttpServer {
public:
    explicit ServicioDePrueba(QObject *parent = nullptr);
    ~ServicioDePrueba() override;

    // Listens on 127.0.0.1: the API on `puertoApi` (0: any free port), the directory and the public
    // site on the next two ports (or any free ones).
    bool escuchar(quint16 puertoApi = 0);
    QString baseApi() const;
    QString baseDirectorio() const;
    QString baseSitio() const;

    using Manejador = std::function<Respuesta(const Peticion &)>;
    // `patron` is a path whose segments may be "{name}"; the route registered last that matches answers.
    void ruta(Base base, const QByteArray &metodo, const QString &patron, Manejador manejador);

    void fallar(const QString &ruta, Falla falla);
    void sinFallas();
    // Switches a fault by name (see Falla::deNombre; "ninguno" switches it off) on `ruta`, a path
    // as sent, beginning with "/". None when done; otherwise why it was refused, in Spanish.
    std::optional<QString> fallarSegun(const QString &ruta, const QString &nombre);
    // Only a client on this machine may switch faults through the control route.
    static bool puedeControlar(const QHostAddress &cliente);

    QList<PeticionRegistrada> registro() const { return _registro; }
    QList<PeticionRegistrada> registroDe(const QString &ruta) const;
    void limpiarRegistro() { _registro.clear(); }

    // Application identity and sessions.
    QString clientSecret() const { return _clientSecret; }
    void setClientSecret(const QString &s) { _clientSecret = s; }
    QString codigoDeValidacion() const { return _codigoDeValidacion; }
    QString emitirToken(const QString &usuario, qint64 organizacion);
    void caducarTokens(); // every issued token answers 401 from now on
    // A 401 envelope when the identity or the session is missing or expired; none when it is valid.
    std::optional<Respuesta> exigirIdentidad(const Peticion &p) const;
    std::optional<Respuesta> exigirSesion(const Peticion &p, SesionDePrueba *sesion = nullptr) const;

    // A fixture from fixtures/ (embedded), parsed.
    static boost::json::value fixture(const QString &ruta);

    // Mutable state of the areas, kept by name so that each area owns its own.
    boost::json::object &estado(const QString &area);
    void reiniciarEstado();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Ruta {
        Base base;
        QByteArray metodo;
        QStringList segmentos;
        Manejador manejador;
    };
    Respuesta despachar(Peticion &p);
    void responder(const QHttpServerRequest &request, QTcpSocket *socket, Respuesta r, bool esHead);
    Respuesta controlar(const QHttpServerRequest &request, const QTcpSocket &socket);

    QList<Ruta> _rutas;
    QHash<QString, Falla> _fallas;
    QHash<QString, int> _fallasUsadas;
    QList<PeticionRegistrada> _registro;
    QHash<QString, SesionDePrueba> _tokens;
    int _serieDeTokens = 0;
    QString _clientSecret = QStringLiteral("clave-de-prueba");
    QString _codigoDeValidacion = QStringLiteral("PRUEBAEC");
    quint16 _puertos[3] = {0, 0, 0};
    QHash<QString, boost::json::object> _estado;
};

// Each area of the service registers its routes in a file of its own.
void registrarCuenta(ServicioDePrueba &s);
void registrarRadar(ServicioDePrueba &s);
void registrarJurimetria(ServicioDePrueba &s);
void registrarCompendio(ServicioDePrueba &s);
void registrarCausas(ServicioDePrueba &s);
void registrarNormativa(ServicioDePrueba &s);
void registrarDocumentos(ServicioDePrueba &s);
void registrarRegistro(ServicioDePrueba &s);
void registrarCuentaPerfil(ServicioDePrueba &s);
void registrarChat(ServicioDePrueba &s);
void registrarNormativaVersiones(ServicioDePrueba &s);
void registrarAreas(ServicioDePrueba &s);

} // namespace prueba
