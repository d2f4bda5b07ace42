/*
 * Holds the colours in force and carries them to the application, its windows and whoever listens.
 * seguir() picks the set to reach and either jumps there or starts the animation; both ways go
 * through _poner(), which stores the colours, sets the palette once the theme is installed and
 * emits cambio(). instalarAspecto() prepares fonts, locale and Qt's translation first, then
 * installs the theme. seguirAlTema() ties a widget's repaint to the signal.
 */
#include "tema/tema.h"

#include "tema/estilo.h"
#include "tema/letra.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace tavia {

Tema &Tema::instancia() {
    // Made on first use and never deleted, so no destructor of the theme runs during static
    // teardown, when the QApplication may already be gone.
    static Tema *unico = new Tema;
    return *unico;
}

Tema::Tema() {
    _actuales = _oscuro ? Colores::oscuro() : Colores::claro();
    _transicion.setDuration(kMsDelCambio);
    _transicion.setStartValue(0.0);
    _transicion.setEndValue(1.0);
    connect(&_transicion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The target is looked up at each step from _oscuro, which seguir() sets before it starts
        // the animation.
        _poner(Colores::mezcla(_desde, _oscuro ? Colores::oscuro() : Colores::claro(), v.toReal()));
    });
}

void Tema::instalar() {
    if (_instalado)
        return;
    _instalado = true;
    // Fusion draws every control from the palette, so the palette alone carries the theme.
    QApplication::setStyle(new EstiloTavia);
    QApplication::setPalette(paleta(_actuales, _oscuro));
}

void Tema::seguir(bool oscuro, bool menosMovimiento) {
    _menosMovimiento = menosMovimiento;
    if (oscuro == _oscuro)
        return;
    _oscuro = oscuro;
    _transicion.stop();
    const Colores &destino = _oscuro ? Colores::oscuro() : Colores::claro();
    // Before the theme is on the application nothing has been painted yet: no blend to show.
    if (_menosMovimiento || !_instalado) {
        _poner(destino);
        return;
    }
    // A blend begins from the colours now in force, so a change back halfway through the 200 ms
    // turns round from the mixed colours without a jump.
    _desde = _actuales;
    _transicion.start();
}

void Tema::_poner(const Colores &c) {
    // Equal colours are skipped only at rest; a running blend announces each step, even one that
    // leaves the colours as they were.
    if (c == _actuales && _transicion.state() != QAbstractAnimation::Running)
        return;
    _actuales = c;
    if (_instalado) {
        QApplication::setPalette(paleta(_actuales, _oscuro));
        // Windows take the new palette only when told; their children follow them.
        QEvent aviso(QEvent::ApplicationPaletteChange);
        for (QWidget *w : QApplication::topLevelWidgets())
            QCoreApplication::sendEvent(w, &aviso);
    }
    Q_EMIT cambio();
}

QPalette Tema::paleta(const Colores &c, bool oscuro) {
    QPalette p;
    auto poner = [&p](QPalette::ColorRole rol, const QColor &color) {
        p.setColor(QPalette::All, rol, color);
    };
    poner(QPalette::Window, c.fondo);
    poner(QPalette::WindowText, c.tinta);
    poner(QPalette::Base, c.hundido);
    poner(QPalette::AlternateBase, c.superficie);
    poner(QPalette::ToolTipBase, c.superficieAlta);
    poner(QPalette::ToolTipText, c.tinta);
    poner(QPalette::PlaceholderText, c.apagado);
    poner(QPalette::Text, c.tinta);
    poner(QPalette::Button, c.superficie);
    poner(QPalette::ButtonText, c.tinta);
    poner(QPalette::BrightText, c.tintaInversa);
    poner(QPalette::Light, oscuro ? c.superficieAlta : QColor(Qt::white));
    poner(QPalette::Midlight, c.bordeSuave);
    poner(QPalette::Mid, c.borde);
    poner(QPalette::Dark, c.tenue);
    poner(QPalette::Shadow, c.sombra.color);
    poner(QPalette::Highlight, marca::violeta());
    poner(QPalette::HighlightedText, QColor(Qt::white));
    poner(QPalette::Link, c.magenta);
    poner(QPalette::LinkVisited, c.magenta);
    p.setColor(QPalette::Disabled, QPalette::Text, c.apagado);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.apagado);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.apagado);
    return p;
}

void seguirAlTema(QWidget *w, std::function<void()> rehacer) {
    // With w as the context object, Qt drops the connection when w is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(&Tema::instancia(), &Tema::cambio, w, [w, rehacer = std::move(rehacer)] {
        if (rehacer)
            rehacer();
        w->update();
    });
}

void instalarAspecto(QApplication &app) {
    Letra::cargarFuentes();
    QApplication::setFont(Letra::manrope(14).fuente);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Ecuador));
    // The application owns the translator, which must outlive this call for its texts to be used;
    // one that fails to load is deleted at once.
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Spanish, QLocale::Ecuador), u"qtbase"_s, u"_"_s,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    Tema::instancia().instalar();
}

} // namespace tavia
