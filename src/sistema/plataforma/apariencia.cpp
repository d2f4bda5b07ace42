/*
 * Answers two questions, dark or light and less motion or not, each from layers: a forced value
 * first, then what the desktop reported, then a starting value. The constructor reads the palette
 * and starts asynchronous portal queries; their replies and later `SettingChanged` signals update
 * the desktop's layer. `cambio` is emitted only when a resolved answer differs from the one
 * before, so a desktop change hidden under a forced value stays silent. `seguirAlEscritorio`
 * passes both answers to the theme, at once and on each `cambio`.
 */
#include "plataforma/apariencia.h"

#include "tema/tema.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

namespace {

const QString kServicio = u"org.freedesktop.portal.Desktop"_s;
const QString kRuta = u"/org/freedesktop/portal/desktop"_s;
const QString kInterfaz = u"org.freedesktop.portal.Settings"_s;
const QString kAspecto = u"org.freedesktop.appearance"_s;
const QString kEsquema = u"color-scheme"_s;
const QString kGnome = u"org.gnome.desktop.interface"_s;
const QString kAnimaciones = u"enable-animations"_s;

// The portal's Read wraps the value in one variant more than ReadOne does; unwrap all of them.
QVariant desenvolver(QVariant v) {
    // Stops at the first value that is not a `QDBusVariant`, so one that comes bare passes through
    // unchanged.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

// 1 asks for dark, 2 for light; 0 (no preference) leaves it to the palette.
std::optional<bool> oscuroDelEsquema(const QVariant &v) {
    bool ok = false;
    const uint n = desenvolver(v).toUInt(&ok);
    // An unknown number such as 3, or a value that is no number, counts as no preference too.
    if (!ok || (n != 1 && n != 2))
        return std::nullopt;
    return n == 1;
}

} // namespace

Apariencia &Apariencia::instancia() {
    // Never deleted, so references to it hold until the process ends, even while other statics are
    // destroyed.
    static Apariencia *unica = new Apariencia;
    return *unica;
}

Apariencia::Apariencia() {
    // Taken before the theme puts its own palette on the application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QPalette paleta = QGuiApplication::palette();
        // A window darker than its own text means dark: lightness 40 under text of 230 gives true,
        // 240 under 20 gives false.
        _oscuroDeLaPaleta =
            paleta.color(QPalette::Window).lightness() < paleta.color(QPalette::WindowText).lightness();
    }
    // Only sends the questions: until the event loop delivers an answer, `oscuro` goes by the
    // palette.
    _preguntarAlPortal();
}

bool Apariencia::oscuro() const {
    if (_oscuroForzado)
        return *_oscuroForzado;
    return _oscuroDelPortal.value_or(_oscuroDeLaPaleta);
}

bool Apariencia::menosMovimiento() const {
    return _menosMovimientoForzado.value_or(_menosMovimientoDelSistema);
}

void Apariencia::forzarOscuro(std::optional<bool> valor) {
    // Compares resolved answers, not stored ones: forcing true while the desktop is already dark
    // stores the value but emits nothing.
    const bool antes = oscuro();
    _oscuroForzado = valor;
    if (antes != oscuro())
        Q_EMIT cambio();
}

void Apariencia::forzarMenosMovimiento(std::optional<bool> valor) {
    const bool antes = menosMovimiento();
    _menosMovimientoForzado = valor;
    if (antes != menosMovimiento())
        Q_EMIT cambio();
}

void Apariencia::_preguntarAlPortal() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen"_s)
        return; // headless: no desktop to ask
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribes before reading, so that a change made between the two steps is not missed.
    bus.connect(kServicio, kRuta, kInterfaz, u"SettingChanged"_s, this,
                SLOT(_ajusteCambiado(QString, QString, QDBusVariant)));

    // `bus` can be held by reference because `leer` runs only within this function; the inner
    // lambda runs later and therefore copies what it needs.
    auto leer = [this, &bus](const QString &espacio, const QString &clave, auto alLlegar) {
        QDBusMessage m = QDBusMessage::createMethodCall(kServicio, kRuta, kInterfaz, u"Read"_s);
        m << espacio << clave;
        auto *vigia = new QDBusPendingCallWatcher(bus.asyncCall(m, 2000), this);
        connect(vigia, &QDBusPendingCallWatcher::finished, this,
                [vigia, alLlegar](QDBusPendingCallWatcher *) {
                    vigia->deleteLater();
                    // A timeout after 2000 ms, an absent portal or a reply of another type is an
                    // error here, and the value held so far stays.
                    const QDBusPendingReply<QVariant> r = *vigia;
                    if (!r.isError())
                        alLlegar(r.value());
                });
    };
    leer(kAspecto, kEsquema,
         [this](const QVariant &v) { _ponerDelSistema(oscuroDelEsquema(v), std::nullopt); });
    leer(kGnome, kAnimaciones, [this](const QVariant &v) {
        const QVariant d = desenvolver(v);
        // The setting says whether animations are on, so it is negated: false asks for less
        // motion. A value that is not a boolean changes nothing.
        if (d.typeId() == QMetaType::Bool)
            _ponerDelSistema(std::nullopt, !d.toBool());
    });
}

void Apariencia::_ajusteCambiado(const QString &espacio, const QString &clave, const QDBusVariant &valor) {
    if (espacio == kAspecto && clave == kEsquema) {
        const bool antes = oscuro();
        // Assigned directly because `_ponerDelSistema` takes `std::nullopt` as "leave it": when
        // the desktop goes from 1 to 0, the old answer must be cleared so that the palette decides
        // again.
        _oscuroDelPortal = oscuroDelEsquema(valor.variant());
        if (antes != oscuro())
            Q_EMIT cambio();
    } else if (espacio == kGnome && clave == kAnimaciones) {
        const QVariant d = desenvolver(valor.variant());
        if (d.typeId() == QMetaType::Bool)
            _ponerDelSistema(std::nullopt, !d.toBool());
    }
}

void Apariencia::_ponerDelSistema(std::optional<bool> oscuro, std::optional<bool> menosMovimiento) {
    // `this->` is needed because the parameters hide the methods of the same name. Both answers
    // are taken before either field is written, so one call emits at most one `cambio`.
    const bool oscuroAntes = this->oscuro();
    const bool menosAntes = this->menosMovimiento();
    if (oscuro)
        _oscuroDelPortal = oscuro;
    if (menosMovimiento)
        _menosMovimientoDelSistema = *menosMovimiento;
    if (oscuroAntes != this->oscuro() || menosAntes != this->menosMovimiento())
        Q_EMIT cambio();
}

void seguirAlEscritorio() {
    auto &apariencia = Apariencia::instancia();
    auto poner = [&apariencia] {
        Tema::instancia().seguir(apariencia.oscuro(), apariencia.menosMovimiento());
    };
    poner();
    // Kept between calls, so that calling again refreshes the theme without connecting a second
    // time.
    static QMetaObject::Connection enlace;
    if (!enlace)
        enlace = QObject::connect(&apariencia, &Apariencia::cambio, &Tema::instancia(), poner);
}

} // namespace tavia::plataforma
