// Each user of the fake service has their own conversations, favourites, preferred subject, consent
// and followed cases: what one signs in to see or change, the others never meet.
#include "entorno.h"

#include "common/excepciones.h"
#include "proxy/chat.h"
#include "proxy/compendio.h"
#include "proxy/radar.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString ana = u"ana.torres@torresasociados.ec"_s;
const QString luis = u"luis.mera@meraycia.ec"_s;
const QString pedro = u"pedro.salazar@gmail.com"_s;

// Reads for whoever is signed in at the moment of the call. A set is returned, so comparisons
// ignore the order of the answer.
QSet<qint64> conversaciones() {
    QSet<qint64> ids;
    for (const auto &c : pruebas::esperar(tavia::chat::Chat().conversaciones()))
        ids.insert(c.id);
    return ids;
}

// Keeps the order of the board, which the list comparisons below rely on. An answer without data
// gives an empty list, the same as a user who follows nothing.
QStringList seguidas() {
    const auto r = pruebas::esperar(tavia::radar::Radar().tablero());
    QStringList ids;
    if (r.data)
        for (const auto &c : r.data->causas)
            ids.append(c.idJuicio);
    return ids;
}

} // namespace

class PruebaPorUsuario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversaciones();
    void causasSeguidas();
    void favoritosMateriaYPermiso();
};

void PruebaPorUsuario::conversaciones() {
    pruebas::Entorno e;
    e.iniciarSesion(ana);
    // The leading :: is needed: inside the slot the plain name finds the member function, which
    // returns nothing.
    const QSet<qint64> deAna = ::conversaciones();
    QCOMPARE(deAna, (QSet<qint64>{1201, 1202, 1203, 1204}));
    e.iniciarSesion(luis);
    QCOMPARE(::conversaciones(), (QSet<qint64>{1211, 1212}));
    // Another user's conversation is not there for him, nor can he rename or delete it.
    QVERIFY_THROWS_EXCEPTION(svc::ApiException, pruebas::esperar(tavia::chat::Chat().conversacion(1201)));
    // Reading a foreign conversation throws, but changing or deleting one comes back as a value
    // that tests false.
    QVERIFY(!pruebas::esperar(tavia::chat::Chat().cambiar(1201, u"Otra"_s)));
    QVERIFY(!pruebas::esperar(tavia::chat::Chat().borrar(1201)));
    e.iniciarSesion(pedro);
    QVERIFY(::conversaciones().isEmpty());
    // Going back to the first user shows that the refused delete removed nothing; only ids are
    // compared, not titles.
    e.iniciarSesion(ana);
    QCOMPARE(::conversaciones(), deAna);
}

void PruebaPorUsuario::causasSeguidas() {
    pruebas::Entorno e;
    e.iniciarSesion(ana);
    const QStringList deAna = seguidas();
    QCOMPARE(deAna.size(), 6);
    e.iniciarSesion(luis);
    QCOMPARE(seguidas(), (QStringList{u"09332202500145"_s, u"09209202500310"_s}));
    e.iniciarSesion(pedro);
    QVERIFY(seguidas().isEmpty());
    // The number goes in with dashes and the board lists it without them: 01371-2021-01234 becomes
    // 01371202101234.
    const auto seguida = pruebas::esperar(tavia::radar::Radar().seguir(u"01371-2021-01234"_s));
    QVERIFY(seguida.data && seguida.data->vigilada);
    QCOMPARE(seguidas(), QStringList{u"01371202101234"_s});
    // Silencing it is his alone: Ana follows the same case and still gets its e-mail.
    const auto avisos = pruebas::esperar(tavia::radar::Radar().silenciar(u"01371202101234"_s));
    QVERIFY(avisos.data && avisos.data->silenciadas.size() == 1);
    e.iniciarSesion(ana);
    QCOMPARE(seguidas(), deAna);
    const auto deAnaAvisos = pruebas::esperar(tavia::radar::Radar().avisos());
    QVERIFY(deAnaAvisos.data);
    for (const auto &s : deAnaAvisos.data->silenciadas)
        QVERIFY(s.idJuicio != u"01371202101234"_s);
    e.iniciarSesion(luis);
    QCOMPARE(seguidas().size(), 2);
}

void PruebaPorUsuario::favoritosMateriaYPermiso() {
    pruebas::Entorno e;
    // One client of each kind serves every sign-in of this test, so its answers must follow the
    // session current at each call.
    tavia::compendio::Compendio compendio;
    tavia::chat::Chat chat;
    e.iniciarSesion(ana);
    const auto favoritasDeAna = pruebas::esperar(compendio.favoritos());
    QVERIFY(favoritasDeAna && !favoritasDeAna->isEmpty());
    e.iniciarSesion(pedro);
    QCOMPARE(pruebas::esperar(compendio.favoritos()), std::optional<QStringList>(QStringList{}));
    // The key is one the first user already has, so a toggle in a shared store would take it off
    // her list and fail the later comparison. Starting from an empty list, the answer is true.
    QCOMPARE(pruebas::esperar(compendio.alternarFavorito(favoritasDeAna->first())), std::optional(true));
    // Both values differ from the ones expected for the first user, 38 and true, so a leak in
    // either direction would show.
    pruebas::esperar(compendio.guardarPreferencias(u"100"_s));
    QCOMPARE(pruebas::esperar(chat.guardarPermiso(false)), std::optional(false));
    e.iniciarSesion(ana);
    QCOMPARE(pruebas::esperar(compendio.favoritos()), favoritasDeAna);
    QCOMPARE(pruebas::esperar(compendio.preferencias()), std::optional(u"38"_s));
    QCOMPARE(pruebas::esperar(chat.permiso()), std::optional(true));
    // The last sign-in proves that the choices were stored per user and not merely reset by the
    // change of session.
    e.iniciarSesion(pedro);
    QCOMPARE(pruebas::esperar(compendio.favoritos()), std::optional(QStringList{favoritasDeAna->first()}));
    QCOMPARE(pruebas::esperar(compendio.preferencias()), std::optional(u"100"_s));
    QCOMPARE(pruebas::esperar(chat.permiso()), std::optional(false));
}

QTEST_MAIN(PruebaPorUsuario)
#include "prueba_por_usuario.moc"
