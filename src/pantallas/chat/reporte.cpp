/*
 * Builds the report form for one answer, sends the report and swaps the form for a thank-you text
 * once it is settled. Taps and replies change only a few state fields (chosen reason, sending,
 * done, error, thanks), and _mostrar then copies those fields to the widgets, so every change of
 * state has to be followed by a call to it. The sending step is a coroutine that may resume after
 * the sheet has closed, so it checks that the form still exists before touching it. The function
 * at the end opens the form in a sheet and turns the sheet's closing into a future.
 */
#include "reporte.h"

#include "piezas/campo.h"
#include "piezas/chips.h"
#include "piezas/desplazable.h"
#include "piezas/disposicion.h"
#include "piezas/hoja.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "tema/letra.h"
#include "tema/tema.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QtMath>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString kGracias = u"Gracias, lo revisaremos."_s;

// One reason's row: its content with the soft rule under it.
class FilaConRaya : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills only the bottom pixel row; the row layout's 11 px bottom margin keeps its content
    // clear of it.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
    }
};

} // namespace

// The send button: brand magenta with ink text while it can send, muted otherwise.
class BotonDeReporte : public Pulsable {
public:
    BotonDeReporte() : Pulsable(nullptr, {}, u"Enviar reporte"_s, 44) {
        setRadioDelFoco(10);
        seguirAlTema(this);
    }

    // While inactive the button holds an empty callback, so the muted look and the lack of an
    // action change together.
    void poner(const QString &texto, bool activo, std::function<void()> alPulsar) {
        _texto = texto;
        _activo = activo;
        setAlPulsar(activo ? std::move(alPulsar) : std::function<void()>{});
        update();
    }
    QString texto() const { return _texto; }
    bool activo() const { return _activo; }

    QSize sizeHint() const override {
        // A line height of 18 gives 18 + 22 = 40, raised to 44; one of 30 gives 52, so larger
        // letters are not clipped.
        return QSize(200, std::max(44, qCeil(estilo().altoDeLinea() + 2 * kRelleno)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const Colores &c = Colores::de();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_activo ? marca::magenta() : c.acentoTenue);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setFont(estilo().fuente);
        p.setPen(_activo ? marca::tinta() : c.apagado);
        p.drawText(QRectF(rect()).adjusted(kRelleno, 0, -kRelleno, 0), Qt::AlignCenter, _texto);
    }

private:
    static constexpr qreal kRelleno = 11;
    static Estilo estilo() { return Letra::manrope(13, {.peso = 700}); }
    QString _texto;
    bool _activo = false;
};

// The position in this list ties each reason to its row: _mostrar compares entry i with
// _redonditas[i], so choosing "incorrecta" marks index 1. The first of each pair is what gets
// sent, the second is only shown.
const QList<std::pair<QString, QString>> &FormularioDeReporte::motivos() {
    static const QList<std::pair<QString, QString>> m{{u"ofensiva"_s, u"Ofensiva o inapropiada"_s},
                                                      {u"incorrecta"_s, u"Incorrecta o engañosa"_s},
                                                      {u"otro"_s, u"Otro"_s}};
    return m;
}

FormularioDeReporte::FormularioDeReporte(const Chat &chat, qint64 conversacion, qint64 turno, QWidget *padre)
    : QWidget(padre), _chat(chat), _conversacion(conversacion), _turno(turno), _gracias(kGracias) {
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);

    _formulario = new QWidget;
    auto *columna = new QVBoxLayout(_formulario);
    columna->setContentsMargins(0, 8, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new Texto(u"¿Qué tiene de malo esta respuesta? Nos llega a nosotros, no al modelo. "
                                 u"Guardamos esta pregunta y esta respuesta, con tu motivo, para revisarla, "
                                 u"hasta que elimines tu cuenta."_s,
                                 Letra::manrope(12.5, {.alto = 1.5, .color = &Colores::texto})));
    columna->addSpacing(4);
    for (const auto &[valor, etiqueta] : motivos()) {
        auto *fila = new FilaConRaya;
        auto *dentro = new QHBoxLayout(fila);
        dentro->setContentsMargins(0, 11, 0, 11);
        dentro->setSpacing(12);
        auto *redondita = new Redondita(false);
        dentro->addWidget(redondita, 0, Qt::AlignVCenter);
        dentro->addWidget(
            new Texto(etiqueta,
                      Letra::manrope(13.5, {.alto = 1.35, .color = &Colores::tintaMedia, .peso = 400})),
            1);
        // The tap handler outlives this pass of the loop, so it captures its own copy of the
        // value.
        const QString v = valor;
        auto *pulsable = new Pulsable(
            fila, [this, v] { _elegir(v); }, etiqueta, 44);
        columna->addWidget(pulsable);
        _filas.append(pulsable);
        _redonditas.append(redondita);
    }
    columna->addSpacing(12);
    _nota = new Campo(u"Nota (opcional)"_s, {.pista = u"Cuéntanos qué viste"_s, .largoMaximo = 500});
    columna->addWidget(_nota);
    // The error with its 8 of space above, both only while there is an error.
    _textoDeError = new Texto({}, Letra::manrope(12.5, {.alto = 1.45, .color = &Colores::rojo}));
    // _mostrar hides this wrapper through the text's parentWidget(), so the text must stay its
    // direct child for the margin to go with it.
    auto *conError = new QWidget;
    auto *capaDeError = new QVBoxLayout(conError);
    capaDeError->setContentsMargins(0, 8, 0, 0);
    capaDeError->addWidget(_textoDeError);
    columna->addWidget(conError);
    columna->addSpacing(14);
    _boton = new BotonDeReporte;
    columna->addWidget(_boton);

    auto *desplazable = new Desplazable(_formulario);
    capa->addWidget(desplazable);
    _conFormulario = desplazable;

    _textoDeGracias = new Texto({}, Letra::manrope(13, {.alto = 1.45, .color = &Colores::texto}));
    auto *gracias = new QWidget;
    _conGracias = gracias;
    auto *capaDeGracias = new QVBoxLayout(gracias);
    capaDeGracias->setContentsMargins(4, 12, 4, 6);
    capaDeGracias->addWidget(_textoDeGracias);
    capaDeGracias->addStretch(1);
    capa->addWidget(gracias);
    // Comes last because it dereferences widgets created throughout the constructor.
    _mostrar();
}

Pulsable *FormularioDeReporte::enviar() const {
    return _boton;
}

// A choice can be replaced but not cleared, and an error already showing stays until the next
// send.
void FormularioDeReporte::_elegir(const QString &motivo) {
    _motivo = motivo;
    _mostrar();
}

// Safe to repeat: it derives everything from the fields and changes none of them.
void FormularioDeReporte::_mostrar() {
    for (qsizetype i = 0; i < _redonditas.size(); ++i)
        _redonditas[i]->setElegida(_motivo == motivos()[i].first);
    _textoDeError->setTexto(_error.value_or(QString()));
    _textoDeError->parentWidget()->setVisible(_error.has_value());
    _boton->poner(_enviando ? u"Enviando…"_s : u"Enviar reporte"_s, _motivo && !_enviando,
                  [this] { _enviar(); });
    _textoDeGracias->setTexto(_gracias);
    _conFormulario->setVisible(!_hecho);
    _conGracias->setVisible(_hecho);
}

QCoro::Task<> FormularioDeReporte::_enviar() {
    // Also covers a call that does not come from the button, since a second send must not start
    // while one is waiting.
    if (!_motivo || _enviando)
        co_return;
    _enviando = true;
    _error.reset();
    _mostrar();
    // Taken before the wait, because closing the sheet can destroy the form while the coroutine is
    // suspended.
    const QPointer<FormularioDeReporte> yo(this);
    const Chat &chat = _chat;
    ChatReporte r;
    bool fallo = false;
    try {
        r = co_await chat.reportar(_conversacion, _turno, *_motivo, _nota->texto());
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        // The failure is only noted here, so that success and failure both pass the check on the
        // form below before any member is written.
        fallo = true;
    }
    if (!yo)
        co_return;
    _enviando = false;
    if (!fallo && (r.hecho || r.yaReportada)) {
        _hecho = true;
        // An earlier report counts as settled too, and its wording wins even if both flags are
        // set; without a message from the service the fixed sentence is used.
        _gracias = r.yaReportada ? r.mensaje.value_or(u"Ya reportaste esta respuesta."_s) : kGracias;
    } else {
        // An exception's own text goes to the log, not to the user, who gets the general sentence
        // below; a refusal shows the service's message if it brought one.
        _error = fallo ? std::nullopt : r.mensaje;
        if (!_error)
            _error = u"No se pudo enviar el reporte. Inténtalo otra vez."_s;
    }
    _mostrar();
}

QFuture<void> reportarRespuesta(QWidget *contexto, const Chat &chat, qint64 conversacion, qint64 turno) {
    // QPromise can only be moved, so it is shared to let the closing callback be copied; the
    // callback also keeps it alive after this function returns.
    auto promesa = std::make_shared<QPromise<void>>();
    promesa->start();
    QFuture<void> futuro = promesa->future();
    Hoja::abrir(
        contexto,
        [&chat, conversacion, turno](Hoja &) -> QWidget * {
            return new FormularioDeReporte(chat, conversacion, turno);
        },
        u"Reportar esta respuesta"_s, [promesa](std::optional<QVariant>) { promesa->finish(); });
    return futuro;
}

} // namespace tavia::chat
