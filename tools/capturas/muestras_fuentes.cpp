// Samples of what stands under an answer: the sources the assistant read, the action row, and the
// report sheet.
#include "muestras.h"

#include "acciones_de_la_respuesta.h"
#include "lo_leido.h"
#include "reporte.h"

#include "piezas/navegacion.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "proxy/clientes.h"
#include "tema/letra.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

DestinoCitado conId(const QString &prefijo, const QString &clase, qint64 id) {
    DestinoCitado d;
    d.clave = prefijo + QString::number(id);
    d.clase = clase;
    d.titulo = clase + u' ' + QString::number(id);
    if (clase == u"Sentencia"_s)
        d.idActuacion = id;
    else
        d.idConsulta = id;
    return d;
}

// The labels the service keeps with a turn that read an article, an act of the tax authority, a
// consultation and two rulings of one case.
RotulosDelTurno rotulos() {
    RotulosDelTurno r;
    RotuloDeArticulo a;
    a.norma = {
        u"codigo-del-trabajo"_s,           u"Código del Trabajo"_s, u"Código"_s, u"Código"_s, std::nullopt,
        u"Vigente · última reforma 2023"_s};
    a.numero = u"188"_s;
    r.articulos = {a};
    r.normas = {{u"nac-dgercgc22-00000061"_s,
                 u"Resolución NAC-DGERCGC22-00000061 — Normas para la emisión de "
                 u"comprobantes electrónicos"_s,
                 u"Resolución"_s, std::nullopt, u"R.O. 608, 20 de diciembre de 2022 (Tercer Suplemento)"_s,
                 u"Vigente"_s}};
    r.consultas = {{std::nullopt, 917, u"917012022OCON000123"_s}};
    r.sentencias = {{u"17731201801234"_s,
                     u"Corte Nacional de Justicia"_s,
                     u"2021-06-30"_s,
                     4501,
                     std::nullopt,
                     {{true, u"María Fernanda Cevallos"_s}, {false, u"Textiles Andinos S.A."_s}},
                     u"No casa la sentencia"_s},
                    {u"17731201801234"_s,
                     std::nullopt,
                     u"2019-11-12"_s,
                     3802,
                     u"Sala de lo Laboral de Pichincha"_s,
                     {{true, u"María Fernanda Cevallos"_s}, {false, u"Textiles Andinos S.A."_s}},
                     u"Acepta parcialmente la demanda"_s}};
    r.causas = {{u"09332201900077"_s, false}};
    return r;
}

QWidget *fuentes() {
    DestinoCitado norma;
    norma.clave = u"norma:nac-dgercgc22-00000061"_s;
    norma.clase = u"Norma"_s;
    norma.titulo = u"nac-dgercgc22-00000061"_s;
    norma.norma = u"nac-dgercgc22-00000061"_s;
    const QList<DestinoCitado> destinos{conId(u"act:"_s, u"Sentencia"_s, 4501),
                                        destinoDeArticulo(u"codigo-del-trabajo"_s, u"188"_s),
                                        norma,
                                        conId(u"act:"_s, u"Sentencia"_s, 3802),
                                        conId(u"sri:"_s, u"Consulta"_s, 917),
                                        destinoDeCausa(u"09332201900077"_s)};
    auto *seccion = new LoLeido(destinos, rotulos());
    auto *w = capturas::pagina({{u"Fuentes de una respuesta"_s, seccion}}, 720);
    // The cards take their labels a moment after they are built; the rulings then group.
    capturas::esperarA([seccion] { return seccion->tarjetas().size() == 5; });
    return w;
}

QWidget *acciones() {
    auto *pregunta =
        new AccionesDeLaRespuesta({.texto = u"¿Cuánto es la indemnización?"_s, .aLaDerecha = true});
    auto *respuesta = new AccionesDeLaRespuesta({.texto = u"## Indemnización\nSegún el **art. 188**…"_s,
                                                 .fecha = QDateTime::currentDateTime().addSecs(-7 * 60),
                                                 .alReportar = [] {}});
    // The keyboard on "Copiar" of the answer.
    QTimer::singleShot(0, respuesta,
                       [respuesta] { respuesta->acciones().first()->setFocus(Qt::TabFocusReason); });
    return capturas::pagina({{u"Bajo la pregunta"_s, pregunta}, {u"Bajo una respuesta"_s, respuesta}}, 720);
}

Navegador *conversacion() {
    auto *raiz = new QWidget;
    auto *c = new QVBoxLayout(raiz);
    c->setContentsMargins(16, 16, 16, 16);
    c->addWidget(new Texto(u"Asistente IA"_s, Letra::manrope(20, {.color = &Colores::tinta, .peso = 700})));
    c->addWidget(new Texto(u"Indemnización por despido intempestivo según el Código del Trabajo."_s,
                           Letra::manrope(13, {.color = &Colores::tintaMedia})));
    c->addStretch(1);
    return new Navegador(raiz);
}

QWidget *hojaDeReporte(bool conMotivo) {
    Navegador *n = conversacion();
    QTimer::singleShot(0, n, [n, conMotivo] {
        reportarRespuesta(n, delServicio<Chat>(), 12, 40);
        if (!conMotivo)
            return;
        QTimer::singleShot(0, n, [n] {
            if (auto *f = n->window()->findChild<FormularioDeReporte *>()) {
                f->filasDeMotivo()[1]->pulsar();
                f->enviar()->setFocus(Qt::TabFocusReason);
            }
        });
    });
    return n;
}

capturas::Registrar registrar({
    {u"respuesta-fuentes"_s, fuentes},
    {u"respuesta-acciones"_s, acciones},
    {u"hoja-reporte"_s, [] { return hojaDeReporte(false); }, false},
    {u"hoja-reporte-motivo"_s, [] { return hojaDeReporte(true); }, false},
});

} // namespace
