// Samples of the ruling card, against the local fake service, as Ana would see it.
#include "muestras.h"

#include "ficha_page.h"
#include "piezas/navegacion.h"
#include "proxy/clientes.h"
#include "security/session.h"
#include "servicio.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

struct Abrir {
    QString id;
    QStringList ids;
    std::function<void(ficha::FichaPage *)> despues;
    std::optional<prueba::Falla> falla; // on the case's request
};

// The card pushed over the case-law list with its back label, idle after its answers.
QWidget *fichaDe(const Abrir &a) {
    auto *ventana = new QWidget;
    auto &servicio = capturas::servicioDeMuestra(ventana);
    svc::Session::current().authToken = servicio.emitirToken(u"ana.torres@torresasociados.ec"_s, 0);
    if (a.falla)
        servicio.fallar(u"/api/compendio/causa/"_s + a.id, *a.falla);
    const Clientes clientes;
    auto *pila = new Navegador(new QWidget);
    auto *capa = new QVBoxLayout(ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pila);
    auto *pagina =
        new ficha::FichaPage(a.id, std::make_shared<compendio::CompendioCausa>(), a.ids, clientes.compendio);
    (void)pila->abrir(pagina, u"Compendio"_s);
    if (!a.falla || a.falla->tipo != prueba::Falla::colgar)
        capturas::esperarA([pagina] { return pagina->quieta(); });
    if (a.despues)
        QTimer::singleShot(0, pagina, [pagina, despues = a.despues] { despues(pagina); });
    return ventana;
}

// Scrolls the card so that the first piece with that name is at the top. A body just rebuilt
// settles its nested layouts over several passes, and until the scrolled content has its full
// height the bar cannot reach the piece: lay out until the piece stands where it was sent.
void irA(ficha::FichaPage *p, const QString &nombre) {
    QTimer::singleShot(0, p, [p, nombre] {
        QScrollBar *barra = p->desplazable()->verticalScrollBar();
        for (int vez = 0; vez < 20; ++vez) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QWidget *w = p->cuerpo()->findChild<QWidget *>(nombre);
            if (!w)
                return;
            const int y = w->mapTo(p->desplazable()->widget(), QPoint(0, 0)).y() - 12;
            barra->setValue(y);
            if (barra->value() == y && w->mapTo(p->desplazable()->viewport(), QPoint(0, 0)).y() == 12)
                return;
        }
    });
}

const QStringList kLista{u"09332201900123"_s, u"17281201500777"_s, u"09501201400088"_s};

const capturas::Registrar registrar({
    {u"ficha"_s,
     [] {
         return fichaDe({u"17281201500777"_s, kLista, {}, {}});
     },
     false},
    {u"ficha-lectura"_s,
     [] {
         return fichaDe(
             {u"17281201500777"_s, kLista, [](ficha::FichaPage *p) { irA(p, u"fundamento"_s); }, {}});
     },
     false},
    {u"ficha-casacion"_s,
     [] {
         return fichaDe({u"17281201500777"_s,
                         kLista,
                         [](ficha::FichaPage *p) {
                             p->alternar(6);
                             p->alternar(2);
                             irA(p, u"causales"_s);
                         },
                         {}});
     },
     false},
    {u"ficha-votos"_s,
     [] {
         return fichaDe({u"17281201500777"_s,
                         kLista,
                         [](ficha::FichaPage *p) {
                             p->alternar(6);
                             p->alternar(2);
                             irA(p, u"votos"_s);
                         },
                         {}});
     },
     false},
    {u"ficha-sin-pruebas"_s,
     [] {
         return fichaDe({u"09501201400088"_s, kLista, [](ficha::FichaPage *p) { irA(p, u"pruebas"_s); }, {}});
     },
     false},
    // A case the corpus generates: four rulings, the cassation that sent it back, each reading.
    {u"ficha-generada"_s,
     [] {
         return fichaDe({u"09332202101459"_s, {}, {}, {}});
     },
     false},
    {u"ficha-generada-lectura"_s,
     [] {
         return fichaDe({u"09332202101459"_s, {}, [](ficha::FichaPage *p) { irA(p, u"fundamento"_s); }, {}});
     },
     false},
    {u"ficha-corte"_s,
     [] {
         return fichaDe({u"1158-17-EP"_s, {}, {}, {}});
     },
     false},
    // A long entity badge, on a phone cut with an ellipsis.
    {u"ficha-entidad-larga"_s,
     [] {
         return fichaDe({u"17811202200045"_s, {}, {}, {}});
     },
     false},
    {u"ficha-sin-sentencia"_s,
     [] {
         return fichaDe({u"17731202400452"_s, {}, {}, {}});
     },
     false},
    {u"ficha-cargando"_s,
     [] {
         return fichaDe({u"17281201500777"_s, kLista, {}, prueba::Falla{prueba::Falla::colgar, 0}});
     },
     false},
    {u"ficha-error"_s,
     [] {
         return fichaDe({u"17281201500777"_s, kLista, {}, prueba::Falla{prueba::Falla::error500, 0}});
     },
     false},
});

} // namespace
