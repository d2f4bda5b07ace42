// Samples of an assistant's answer as the chat draws it: finished with its links, and half way
// through the word-by-word reveal; and a norm's table drawn the chat's way.
#include "muestras.h"

#include "piezas/tabla_del_chat.h"
#include "texto_de_tavia.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace tavia;
using namespace tavia::chat;

namespace {

const QString kRespuesta =
    u"## Indemnización por despido intempestivo\n\n"
    "Según el **art. 188 del Código del Trabajo**, el empleador que despida intempestivamente al trabajador "
    "debe pagarle una indemnización que depende del tiempo de servicio:\n\n"
    "- Hasta tres años de servicio: *tres meses* de remuneración.\n"
    "- Más de tres años: un mes de remuneración por cada año de servicio, sin exceder de **veinticinco "
    "meses**.\n\n"
    "A ello se suma la bonificación del art. 185 del Código del Trabajo: el veinticinco por ciento de la "
    "última remuneración mensual por cada año de servicio, según el `art. 185` vigente.\n\n"
    "> El trabajo es un derecho y un deber social, y un derecho económico, fuente de realización personal y "
    "base de la economía.\n"
    "> — art. 33 de la Constitución\n\n"
    "### Jurisprudencia\n\n"
    "| Causa | Fecha | Sala | Resultado |\n"
    "|---|---|---|---|\n"
    "| 17731-2018-01234 | 30/06/2021 | Sala Especializada de lo Laboral | No casa |\n"
    "| 09332201900077 | 12/03/2020 | Sala de lo Laboral de Pichincha | **Casa** |\n"
    "| 1234-21-EP/22 | 04/05/2022 | Corte Constitucional | Parcialmente aceptada |\n\n"
    "La Corte Nacional de Justicia, en la causa 17731-2018-01234, ratificó que el despido intempestivo puede "
    "probarse con cualquier medio admitido por la ley, incluida la declaración de testigos.\n\n"
    "3) Reúna los roles de pago, el contrato y el aviso de salida del IESS.\n"
    "4) Calcule la liquidación con la última remuneración percibida.\n"
    "5) Presente la demanda antes de que venzan los tres años del art. 635 del Código del Trabajo.\n\n"
    "## Fuentes\n\n"
    "- Código del Trabajo, arts. 185, 188 y 635\n"
    "- Corte Nacional de Justicia, causa 17731-2018-01234"_s;

// A verified link at every occurrence of its citation, as the service sends them.
EnlaceComprobado enlace(const QString &cita, const QString &tipo, std::optional<QString> norma = std::nullopt,
                        std::optional<QString> numero = std::nullopt) {
    EnlaceComprobado e;
    e.cita = cita;
    e.tipo = tipo;
    e.norma = std::move(norma);
    e.numero = std::move(numero);
    if (tipo == u"causa"_s)
        e.causa = cita;
    for (qsizetype i = kRespuesta.indexOf(cita); i >= 0; i = kRespuesta.indexOf(cita, i + 1))
        e.posiciones.append({i, i + cita.size()});
    return e;
}

QList<EnlaceComprobado> enlaces() {
    return {
        enlace(u"art. 188 del Código del Trabajo"_s, u"articulo"_s, u"codigo-del-trabajo"_s, u"188"_s),
        enlace(u"art. 185 del Código del Trabajo"_s, u"articulo"_s, u"codigo-del-trabajo"_s, u"185"_s),
        enlace(u"art. 635 del Código del Trabajo"_s, u"articulo"_s, u"codigo-del-trabajo"_s, u"635"_s),
        enlace(u"art. 33 de la Constitución"_s, u"articulo"_s, u"constitucion-de-la-republica"_s, u"33"_s),
        enlace(u"17731-2018-01234"_s, u"causa"_s)};
}

QWidget *terminada() {
    return capturas::pagina(
        {{u"Respuesta terminada"_s, new TextoDeTavia({.texto = kRespuesta, .enlaces = enlaces()})}}, 720);
}

// The keyboard on a link: the second one of a short answer, reached with Tab.
QWidget *conFoco() {
    auto *t = new TextoDeTavia(
        {.texto = u"Lo dice el art. 5 y lo repite el art. 7, con la causa 17731201801234."_s,
         .destinos = {destinoDeArticulo(u"ley-x"_s, u"5"_s), destinoDeArticulo(u"ley-x"_s, u"7"_s)}});
    QTimer::singleShot(0, t, [t] {
        if (auto *bloque = t->bloque(0)) {
            bloque->setFocus(Qt::TabFocusReason);
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(bloque, &tab);
        }
    });
    return capturas::pagina({{u"Enlace con el foco del teclado"_s, t}}, 720);
}

QWidget *escribiendo() {
    // Cut inside the table, at a space, as the reveal does.
    const qsizetype corte = kRespuesta.indexOf(u' ', kRespuesta.indexOf(u"Sala de lo Laboral de"_s) + 10);
    return capturas::pagina(
        {{u"Respuesta a medio escribir"_s,
          new TextoDeTavia({.texto = kRespuesta.left(corte), .escribiendo = true, .cursor = true})},
         {u"Respuesta que empieza"_s,
          new TextoDeTavia({.texto = QString(), .escribiendo = true, .cursor = true})},
         {u"Un título a medio escribir"_s,
          new TextoDeTavia(
              {.texto = u"## Indemnización por **despido"_s, .escribiendo = true, .cursor = true})}},
        720);
}

QWidget *tablaDeNorma() {
    const QList<QStringList> filas{
        {u"Tramo"_s, u"Desde"_s, u"Hasta"_s, u"Impuesto sobre la fracción básica"_s},
        {u"1"_s, u"0,00"_s, u"11.902,00"_s, u"0,00"_s},
        {u"2"_s, u"11.902,00"_s, u"15.159,00"_s, u"**0,00**"_s},
        {u"3"_s, u"15.159,00"_s, u"19.682,00"_s, u"162,00"_s}};
    EstilosDeTabla estilos{
        std::nullopt, std::nullopt,
        QList<std::optional<EstiloDeCelda>>{
            std::nullopt, std::nullopt,
            EstiloDeCelda{.color = Tinta(&Colores::tinta), .fondo = QColor(0xE0, 0x5C, 0x6E, 46)}}};
    return capturas::pagina({{u"Tabla de una norma"_s, new TablaComoLaDelChat(filas, estilos)}}, 720);
}

capturas::Registrar registrar({
    {u"respuesta-terminada"_s, terminada},
    {u"respuesta-con-foco"_s, conFoco},
    {u"respuesta-escribiendo"_s, escribiendo},
    {u"respuesta-tabla-de-norma"_s, tablaDeNorma},
});

} // namespace
