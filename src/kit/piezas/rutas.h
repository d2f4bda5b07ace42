#pragma once

#include "piezas/destinos.h"
#include "proxy/pdf_del_servidor.h"
#include "proxy/radar.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace tavia {

class Contador;
class PreguntaDelInicio;
class Sesion;

// The pages that one area opens in another, each named by what it shows. An area names a route;
// start-up installs the page that answers it, so no area includes another area's screens.
namespace rutas {

// What a destination's root page may ask of the main page that holds it.
class Principal {
public:
    virtual ~Principal() = default;
    virtual Sesion &sesion() const = 0;
    virtual void ir(Destino d) = 0;
    // Hands a question typed on the home page to the chat.
    virtual void preguntarDesdeElInicio(const QString &texto) = 0;
    // What the radar board reports after each read of it.
    virtual void alCambiarSinRevisar(bool hay) = 0;
    // Runs after the user has signed out.
    virtual void alSalir() = 0;
    virtual Contador &contadorDelChat() const = 0;
    virtual Contador &contadorDelRadar() const = 0;
    virtual PreguntaDelInicio &pregunta() const = 0;
};

// The first page of a destination, built the first time it is opened.
struct Raiz {
    Destino destino{};
    Principal *principal = nullptr;
};

// A norm with its article index; `nombre`, when the opener knows it, titles the page until the norm
// has loaded.
struct Norma {
    QString slug;
    std::optional<QString> nombre;
};

// One article: by norm and number (in the wording in force on `al` when given), or by id alone.
struct Articulo {
    std::optional<qint64> id;
    QString slug;
    QString numero;
    std::optional<QString> al;

    static Articulo porId(qint64 id) { return {.id = id, .slug = {}, .numero = {}, .al = {}}; }
};

// A tax-authority consultation.
struct Consulta {
    qint64 id = 0;
};

// The ruling card of a case; `ids` are the cases of the list it was opened from, for stepping.
struct Ficha {
    QString idCausa;
    QStringList ids;
    bool soloRevisadas = true;
};

// The radar's case file of a trial number.
struct Expediente {
    QString idJuicio;
};

// The cases similar to one case.
struct Similares {
    QString idCausa;
};

// The wordings of an article over time.
struct Versiones {
    qint64 idArticulo = 0;
    QString slug;
    QString numero;
};

// One wording of an article; `articulo` names the article until the page reads its own.
struct Redaccion {
    qint64 id = 0;
    std::optional<QString> articulo;
};

// The radar's alert settings.
struct Avisos {};

// A PDF shown in the viewer: its title, how to fetch it (again on each retry), the first page and,
// when the opener already knows it, how many pages it has.
struct Pdf {
    QString titulo;
    std::function<QCoro::Task<std::optional<PdfDelServidor>>()> cargar;
    std::optional<int> pagina;
    std::optional<qint64> paginas;
};

// Pieces that one area embeds in another's page.
struct CuerpoDelExpediente {
    QString idJuicio;
    // The docket to show, when the embedding page already holds it (the ruling card of a case
    // without a ruling); without it the body reads the case file itself.
    std::optional<radar::RadarFicha> ficha;
};

// A way to build each route's page; none installed gives a plain page that names what was asked.
template <typename R> using Fabrica = std::function<QWidget *(const R &)>;

// How a route opens: pushed over the current page or in its place, with its back label (a page
// put in place of another without a label of its own keeps the one it replaced).
struct Como {
    enum class Modo { apilar, reemplazar };
    Modo modo = Modo::apilar;
    std::optional<QString> desde;
};

template <typename R> Fabrica<R> &fabricaDe() {
    static Fabrica<R> fabrica;
    return fabrica;
}

template <typename R> void instalar(Fabrica<R> fabrica) {
    fabricaDe<R>() = std::move(fabrica);
}
// Each destination has a root factory of its own.
void instalar(Destino d, Fabrica<Raiz> fabrica);

// A route whose page has not been installed: a plain page that names what was asked for.
QWidget *paginaSinFabrica(const Norma &r);
QWidget *paginaSinFabrica(const Articulo &r);
QWidget *paginaSinFabrica(const Consulta &r);
QWidget *paginaSinFabrica(const Ficha &r);
QWidget *paginaSinFabrica(const Expediente &r);
QWidget *paginaSinFabrica(const Similares &r);
QWidget *paginaSinFabrica(const Versiones &r);
QWidget *paginaSinFabrica(const Redaccion &r);
QWidget *paginaSinFabrica(const Avisos &r);
QWidget *paginaSinFabrica(const Pdf &r);

// The page (or piece) for a route: the installed one, else the plain one that names it.
QWidget *pagina(const Raiz &r);
template <typename R> QWidget *pagina(const R &r) {
    if (const auto &f = fabricaDe<R>())
        return f(r);
    return paginaSinFabrica(r);
}
QWidget *pieza(const CuerpoDelExpediente &r);

// Opens a route's page on the navigator nearest to `contexto`; completes when it is closed.
QFuture<void> abrirPagina(QWidget *contexto, QWidget *pagina, const Como &como);
template <typename R> QFuture<void> abrir(QWidget *contexto, const R &ruta, Como como = {}) {
    return abrirPagina(contexto, pagina(ruta), como);
}

} // namespace rutas
} // namespace tavia
