/*
 * Shows one answer of the chat as a column of parts beside a mark that turns while the answer is
 * being written. A new configuration is compared with the previous one, which decides whether to
 * start the text's gradual reveal, work out the sources, run the one-second timer or ask for a
 * report's page count. Those paths, the cache's late answers and a change of appearance all end in
 * _mostrar, which derives the parts from the current state and touches the layout only when their
 * list changes. The free functions above the widgets hold the arithmetic of the reveal, the
 * durations and the report's title.
 */
#include "chat_respuesta.h"
#include "marca/iconos.h"
#include "para_pruebas.h"

#include "acciones_de_la_respuesta.h"
#include "citas.h"
#include "lo_leido.h"
#include "lo_que_se_sabe.h"
#include "reporte.h"
#include "texto_de_tavia.h"

#include "marca/marca.h"
#include "marca/svg.h"
#include "piezas/parrafo.h"
#include "piezas/pulsable.h"
#include "piezas/rutas.h"
#include "piezas/texto.h"
#include "plataforma/apariencia.h"
#include "runtime/errores.h"
#include "runtime/reloj.h"
#include "tema/letra.h"
#include "tema/tamano.h"
#include "tema/tema.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

// Shared by all the answers of the process. Zero means that the reveal measures real time; any
// positive value replaces the time measured from the second frame of a reveal on.
std::chrono::milliseconds cuadroFijo{0};

// The gap above a part that has none of its own; _mostrar picks the gap by the name of the part
// below it, and the first part gets none.
constexpr int kEntrePartes = 13;
constexpr int kSobreElDetenido = 16;
constexpr int kSobreLasAcciones = 18;

// The gap between the mark and the answer, by the window's screen class.
int juntoALaMarca(const QWidget *w) {
    return esTableta(w) ? 14 : 10;
}

// Each icon is built on its first use and kept for the whole run, so that the reference returned
// stays valid. The colour is not in it: whoever draws it passes the value of "c".
const QString &refrescar() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M21 12a9 9 0 1 1-2.64-6.36"/><path d="M21 3v6h-6"/>)svg"_s);
    return s;
}
const QString &triangulo() {
    static const QString s = iconoDeTrazos(
        uR"svg(<path d="M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z"/>)svg"
        uR"svg(<path d="M12 9v4"/><path d="M12 17h.01"/>)svg"_s);
    return s;
}
const QString &candado() {
    static const QString s = iconoDeTrazos(uR"svg(<rect x="4" y="11" width="16" height="10" rx="2"/>)svg"
                                           uR"svg(<path d="M8 11V7a4 4 0 0 1 8 0v4"/>)svg"_s);
    return s;
}
// A filled shape, so it is written as a whole SVG that takes its colour from var(--c) in the fill,
// where the other icons go through iconoDeTrazos.
const QString &cuadrado() {
    static const QString s =
        uR"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect x="5" y="5" width="14" )svg"
        uR"svg(height="14" rx="2.5" fill="var(--c)"/></svg>)svg"_s;
    return s;
}
const QString &reloj() {
    static const QString s =
        iconoDeTrazos(uR"svg(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)svg"_s);
    return s;
}
const QString &visto() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="M20 6 9 17l-5-5"/>)svg"_s);
    return s;
}

// A box painted with the card surface, a 1-px border and a corner radius.
void pintarMarco(QWidget *w, qreal radio) {
    // The box is drawn half a pixel inside the widget: a 1-px pen is centred on its path, so at
    // the very edge half of the line would be clipped and the rest blurred.
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const Colores &c = Colores::de();
    p.setPen(QPen(c.borde, 1));
    p.setBrush(c.superficie);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
}

// Compares by position, so the same readings in another order count as different. Only the type
// and the raw data are looked at, which is enough to know whether the sources must be worked out
// again.
bool mismasLecturas(const QList<ChatLectura> &a, const QList<ChatLectura> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].tipo != b[i].tipo || a[i].datos.crudo() != b[i].datos.crudo())
            return false;
    return true;
}

// A report counts as finished with either sign of it: the record attached to the message or a
// subject found in its text. A turn still running, stopped or failed does not, whatever its text
// says.
bool esInformeTerminado(const ChatMensaje &m) {
    return m.estado == EstadoDelTurno::listo && (m.informe || asuntoDelInforme(m.texto));
}

// Whether a line of the text holds the word "fuentes", in any case, after a "#": where a "Fuentes"
// heading could be. Qt's search without case folds every character of a text a megabyte long; the
// search for one character, rare in prose, does not.
bool puedeTenerFuentes(QStringView texto) {
    // Only the first "#" of each line matters, since the rest of the line is searched from it. In
    // "uno # dos\n## Fuentes" the first pass looks at "# dos", jumps to the line break and finds
    // the word in the second line.
    for (qsizetype i = texto.indexOf(u'#'); i >= 0; i = texto.indexOf(u'#', i)) {
        qsizetype fin = texto.indexOf(u'\n', i);
        if (fin < 0)
            fin = texto.size();
        if (texto.sliced(i, fin - i).contains(u"fuentes", Qt::CaseInsensitive))
            return true;
        // Goes on from the line break, or from the end of the text, where the next search finds
        // nothing and ends the loop.
        i = fin;
    }
    return false;
}

} // namespace

// Returns how many characters of the text to show in the next frame. The step is the share
// dtMs/600 of what is left, rounded up and never under 2, so the reveal runs faster the further
// behind it is. With 300 characters left and 16 ms gone, (16 * 300 + 599) / 600 gives 8; with 0 ms
// it gives 0 and the minimum of 2 applies.
qsizetype corte(QStringView texto, QStringView pintado, qint64 dtMs) {
    const qsizetype largo = texto.size();
    // With nothing left to reveal, or with a painted text that is not the beginning of the new
    // one, there is no place to go on from, so the whole length is returned.
    if (pintado.size() >= largo || !texto.startsWith(pintado))
        return largo;
    const qsizetype falta = largo - pintado.size();
    const qint64 paso = std::max<qint64>(2, (std::max<qint64>(dtMs, 0) * falta + 599) / 600);
    const qint64 meta = pintado.size() + paso;
    if (meta >= largo)
        return largo;
    // The cut moves forward to the next space so that no word shows half written. The space itself
    // stays for the following frame, and a last word with no space after it comes whole.
    const qsizetype espacio = texto.indexOf(u' ', qsizetype(meta));
    return espacio < 0 ? largo : espacio;
}

// Expects seconds from 0 up. 59 gives "59 s" and 125 gives "2 m 5 s"; there is no unit above the
// minute, so 3600 gives "60 m 0 s".
QString duracion(qint64 s) {
    if (s < 60)
        return QString::number(s) + u" s"_s;
    return QString::number(s / 60) + u" m "_s + QString::number(s % 60) + u" s"_s;
}

// Whole seconds elapsed, cut down: 1999 ms count as 1. A missing or invalid date gives none, which
// callers tell apart from 0, and a date later than now, as with two clocks that disagree, gives 0
// instead of a negative time.
std::optional<qint64> segundosDesde(const std::optional<QDateTime> &desde, const QDateTime &ahora) {
    if (!desde || !desde->isValid())
        return std::nullopt;
    return std::max<qint64>(0, desde->msecsTo(ahora) / 1000);
}

// The record's subject wins over its title, and both over the subject read from the text. The
// result is empty when none of them is there, and each caller deals with that.
QString tituloDelInforme(const ChatMensaje &m) {
    if (m.informe && !m.informe->asunto.isEmpty())
        return m.informe->asunto;
    if (m.informe && !m.informe->titulo.isEmpty())
        return m.informe->titulo;
    return asuntoDelInforme(m.texto).value_or(QString());
}

// Does nothing for a message without a turn id, since the report is asked for by conversation and
// turn. The loader keeps copies of both ids and not the message, which may be replaced while the
// PDF is open.
void verInforme(QWidget *contexto, const Chat &chat, qint64 conversacion, const ChatMensaje &m,
                std::optional<qint64> paginas) {
    if (!m.idConversacionTurno)
        return;
    const QString titulo = tituloDelInforme(m);
    const qint64 turno = *m.idConversacionTurno;
    // The client is the program's and outlives every page; the loader runs again on each retry.
    auto cargar = [&chat, conversacion, turno] { return chat.informe(conversacion, turno); };
    rutas::abrir(contexto,
                 rutas::Pdf{.titulo = u"Informe · "_s + (titulo.isEmpty() ? u"TavIA"_s : titulo),
                            .cargar = cargar,
                            .pagina = std::nullopt,
                            .paginas = paginas},
                 {.desde = u"Asistente IA"_s});
}

// ---- Pieces -----------------------------------------------------------------------------------

// A notice of a failed, refused or stopped turn: an icon, its text and an optional link that asks
// the question again.
class AvisoDeLaRespuesta : public QWidget {
public:
    // The pieces are created without a parent and become children of the notice when they enter
    // its layout. The compact form, used for a stopped answer, only narrows the margins, the icon,
    // the letter and the corner radius.
    AvisoDeLaRespuesta(const QString &svg, Tinta color, bool compacto, QWidget *padre = nullptr)
        : QWidget(padre), _compacto(compacto) {
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(compacto ? 12 : 14, compacto ? 9 : 11, compacto ? 12 : 14,
                                 compacto ? 9 : 11);
        fila->setSpacing(9);
        _icono = new Svg(svg, {{u"c"_s, color}}, compacto ? 14 : 16);
        _texto = new Texto({}, Letra::manrope(compacto ? 12.5 : 13, {.color = &Colores::texto}));
        _enlace = new Pulsable(new QWidget, {}, {}, 0);
        auto *enlace = new QHBoxLayout(_enlace->hijo());
        enlace->setContentsMargins(4, 2, 4, 2);
        enlace->setSpacing(5);
        enlace->addWidget(new Svg(refrescar(), {{u"c"_s, &Colores::magenta}}, 12), 0, Qt::AlignVCenter);
        _rotulo = new Texto({}, Letra::manrope(12, {.color = &Colores::magenta, .peso = 700}));
        _rotulo->setMaximoDeLineas(1);
        enlace->addWidget(_rotulo, 0, Qt::AlignVCenter);
        _enlace->rodearTexto(_enlace->hijo());
        _enlace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fila->addWidget(_icono, 0, Qt::AlignVCenter);
        fila->addWidget(_texto, 1, Qt::AlignVCenter);
        fila->addWidget(_enlace, 0, Qt::AlignVCenter);
        seguirAlTema(this);
    }

    // The link shows only when there is an action to run, so an empty alPulsar leaves a notice
    // with text alone. The action has to be set before its visibility is decided, because
    // tieneAccion is asked right after it.
    void poner(const QString &texto, const QString &enlace, std::function<void()> alPulsar) {
        _texto->setTexto(texto);
        _rotulo->setTexto(enlace);
        _enlace->setEtiqueta(enlace);
        _enlace->setAlPulsar(std::move(alPulsar));
        _enlace->setVisible(_enlace->tieneAccion());
    }
    QString texto() const { return _texto->texto(); }
    // Visibility is asked relative to the notice, so the link is returned even while the notice
    // itself is hidden. To know whether the user can see it, the caller must also check that the
    // notice is among the parts shown.
    Pulsable *enlace() const { return _enlace->isVisibleTo(this) ? _enlace : nullptr; }

protected:
    void paintEvent(QPaintEvent *) override { pintarMarco(this, _compacto ? 11 : 12); }

private:
    bool _compacto{};
    Svg *_icono = nullptr;
    Texto *_texto = nullptr;
    Pulsable *_enlace = nullptr;
    Texto *_rotulo = nullptr;
};

// A status line while the turn runs: the lost connection (solid outline) or the withdrawn
// paragraph (dashed outline).
class LineaDeLaRespuesta : public QWidget {
public:
    // Takes ownership of the text widget through the layout, so the caller may hand over a plain
    // text or a paragraph with parts in bold and forget about it.
    LineaDeLaRespuesta(Tinta colorDelIcono, QWidget *texto, bool discontinua, QWidget *padre = nullptr)
        : QWidget(padre), _discontinua(discontinua) {
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(12, 8, 12, 8);
        fila->setSpacing(8);
        fila->addWidget(new Svg(refrescar(), {{u"c"_s, colorDelIcono}}, 14), 0, Qt::AlignVCenter);
        fila->addWidget(texto, 1, Qt::AlignVCenter);
        seguirAlTema(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Colores &c = Colores::de();
        const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(_discontinua ? Qt::NoPen : QPen(c.borde, 1));
        p.setBrush(c.acentoTenue);
        p.drawRoundedRect(caja, 10, 10);
        if (_discontinua) {
            QPen raya(c.borde, 1);
            raya.setDashPattern({4, 3});
            p.setPen(raya);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(caja, 13, 13);
        }
    }

private:
    bool _discontinua{};
};

// The card of a turn waiting for a free server, with the time it has waited.
class TarjetaDeEspera : public QWidget {
public:
    // The explanation is fixed and is laid out once; only the time waited changes, and poner
    // writes it every second without touching the rest.
    explicit TarjetaDeEspera(QWidget *padre = nullptr) : QWidget(padre) {
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(14, 12, 14, 12);
        columna->setSpacing(6);
        auto *fila = new QHBoxLayout;
        fila->setSpacing(8);
        fila->addWidget(new Svg(reloj(), {{u"c"_s, &Colores::oro}}, 15), 0, Qt::AlignVCenter);
        auto *titulo = new Texto(u"Tu consulta está en espera"_s,
                                 Letra::manrope(13.5, {.color = &Colores::tinta, .peso = 700}));
        titulo->setMaximoDeLineas(1);
        fila->addWidget(titulo, 0, Qt::AlignVCenter);
        _tiempo = new Texto({}, Letra::mono(11, {.color = &Colores::apagado}));
        _tiempo->setMaximoDeLineas(1);
        fila->addWidget(_tiempo, 1, Qt::AlignVCenter);
        columna->addLayout(fila);
        columna->addWidget(new Parrafo(
            {{.texto = u"No hay servidor libre ahora mismo. Empieza sola en cuanto lo haya; si pasa de "_s},
             {.texto = u"5 minutos"_s, .peso = 700, .color = Tinta(&Colores::tintaMedia)},
             {.texto = u" se cancela. Puedes salir y volver."_s}},
            Letra::manrope(13, {.color = &Colores::texto})));
        seguirAlTema(this);
    }
    void poner(const QString &tiempo) { _tiempo->setTexto(u"· "_s + tiempo); }
    QString tiempo() const { return _tiempo->texto(); }

protected:
    void paintEvent(QPaintEvent *) override { pintarMarco(this, 13); }

private:
    Texto *_tiempo = nullptr;
};

// The card of the work's steps while nothing is written yet, with the time since the question.
class TarjetaDePasos : public QWidget {
public:
    // Two blocks in a column: the rows of the steps, which _rehacer fills, and a footer with the
    // total time. The space between both is not the column's but the footer's own top margin,
    // which poner changes.
    explicit TarjetaDePasos(QWidget *padre = nullptr) : QWidget(padre) {
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(14, 12, 14, 12);
        columna->setSpacing(0);
        _pasos = new QWidget;
        _filas = new QVBoxLayout(_pasos);
        _filas->setContentsMargins(0, 0, 0, 0);
        _filas->setSpacing(9);
        columna->addWidget(_pasos);
        _pie = new QWidget;
        _capaDelPie = new QHBoxLayout(_pie);
        auto *pie = _capaDelPie;
        pie->setContentsMargins(0, 0, 0, 0);
        pie->setSpacing(6);
        auto *lleva = new Texto(u"TavIA lleva"_s, Letra::manrope(11.5, {.color = &Colores::apagado}));
        lleva->setMaximoDeLineas(1);
        _total = new Texto({}, Letra::mono(11.5, {.color = &Colores::texto}));
        _total->setMaximoDeLineas(1);
        auto *puede =
            new Texto(u"Puede tardar unos minutos"_s, Letra::manrope(11.5, {.color = &Colores::apagado}));
        puede->setMaximoDeLineas(1);
        puede->setAlineacion(Qt::AlignRight);
        pie->addWidget(lleva, 0, Qt::AlignVCenter);
        pie->addWidget(_total, 0, Qt::AlignVCenter);
        pie->addWidget(puede, 1, Qt::AlignVCenter);
        columna->addWidget(_pie);
        seguirAlTema(this);
    }

    // Called at every tick, so the rows are rebuilt only when the steps differ from those last
    // drawn; otherwise just the times are written. A step lasts until the next one begins, and the
    // last one until now: with steps at 10:00:00 and 10:00:07, at 10:00:12 they show "7 s" and "5
    // s". A step without a valid date shows "0 s".
    void poner(const QList<ChatPaso> &pasos, const std::optional<QDateTime> &pregunta,
               const QDateTime &ahora) {
        if (pasos.size() != _textos.size() || _vistos != pasos) {
            _rehacer(pasos);
            _vistos = pasos;
        }
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            const bool ultimo = i == pasos.size() - 1;
            qint64 s = 0;
            if (ultimo)
                s = segundosDesde(pasos[i].fecha, ahora).value_or(0);
            else if (pasos[i].fecha.isValid() && pasos[i + 1].fecha.isValid())
                s = std::max<qint64>(0, pasos[i].fecha.msecsTo(pasos[i + 1].fecha) / 1000);
            _tiempos[i]->setTexto(duracion(s));
        }
        // The total counts from the question and not from the first step, so it can exceed the sum
        // of the steps. Without a date for the question it stays empty.
        const std::optional<qint64> total = segundosDesde(pregunta, ahora);
        _total->setTexto(total ? duracion(*total) : QString());
        _pasos->setVisible(!pasos.isEmpty());
        // Under the steps the footer stands below its rule; alone it needs none.
        _capaDelPie->setContentsMargins(0, pasos.isEmpty() ? 0 : 19, 0, 0);
        update();
    }
    // An index out of range gives an empty text, so callers need not know how many steps there
    // are.
    QString textoDelPaso(int i) const {
        return i >= 0 && i < _textos.size() ? _textos[i]->texto() : QString();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        pintarMarco(this, 13);
        if (!_pasos->isVisible())
            return;
        QPainter p(this);
        // The rule falls in the middle of the footer's top margin of 19: 9 px above it, 1 for the
        // line and 9 below. Changing that margin means changing this 9 too. The footer is a direct
        // child of the card, so its geometry is already in the card's coordinates.
        const int y = _pie->geometry().top() + 9;
        p.fillRect(QRect(14, y, width() - 28, 1), Colores::de().bordeSuave);
    }

private:
    void _rehacer(const QList<ChatPaso> &pasos) {
        // Taking an item out of the layout hands it over to the caller, so both the row's widget
        // and the item are deleted here. The two lists point to texts inside those rows and must
        // be emptied before anyone reads them again.
        while (QLayoutItem *i = _filas->takeAt(0)) {
            delete i->widget();
            delete i;
        }
        _textos.clear();
        _tiempos.clear();
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            // The last step is taken as the one in progress: it gets the dot, the heavier letter
            // and the magenta time, while those before it get the check mark. A new step therefore
            // changes the look of the previous row too.
            const bool actual = i == pasos.size() - 1;
            auto *fila = new QWidget;
            auto *capa = new QHBoxLayout(fila);
            capa->setContentsMargins(0, 0, 0, 0);
            capa->setSpacing(9);
            if (actual)
                capa->addWidget(new Punto(), 0, Qt::AlignVCenter);
            else
                capa->addWidget(new Svg(visto(), {{u"c"_s, &Colores::verde}}, 12), 0, Qt::AlignVCenter);
            // Step texts come from the service: plain text only.
            auto *texto =
                new Texto(pasos[i].texto, actual ? Letra::manrope(13, {.color = &Colores::tinta, .peso = 600})
                                                 : Letra::manrope(13, {.color = &Colores::apagado}));
            auto *tiempo = new Texto({}, Letra::mono(10.5, {.color = actual ? Tinta(&Colores::magenta)
                                                                            : Tinta(&Colores::apagado)}));
            tiempo->setMaximoDeLineas(1);
            tiempo->setAlineacion(Qt::AlignRight);
            capa->addWidget(texto, 1, Qt::AlignVCenter);
            capa->addWidget(tiempo, 0, Qt::AlignVCenter);
            _filas->addWidget(fila);
            _textos.append(texto);
            _tiempos.append(tiempo);
        }
    }

    // The current step's dot, in the brand magenta.
    class Punto : public QWidget {
    public:
        Punto() { setFixedSize(12, 12); }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(marca::magenta());
            p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
        }
    };

    QWidget *_pasos = nullptr;
    QVBoxLayout *_filas = nullptr;
    QWidget *_pie = nullptr;
    QHBoxLayout *_capaDelPie = nullptr;
    Texto *_total = nullptr;
    // One entry per row, in the order of the steps. The rows own the texts; these lists only find
    // them again to update or read them.
    QList<Texto *> _textos;
    QList<Texto *> _tiempos;
    // The steps the rows were built from, kept to tell a mere tick from a real change.
    QList<ChatPaso> _vistos;
};

// The card that opens a report answer's PDF.
class TarjetaDelInforme : public Pulsable {
public:
    // The whole card is one control with a single label for accessibility, so the texts inside it
    // need no action of their own.
    TarjetaDelInforme() : Pulsable(new QWidget, {}, u"Abrir el informe en PDF"_s, 44) {
        auto *fila = new QHBoxLayout(hijo());
        fila->setContentsMargins(12, 10, 14, 10);
        fila->setSpacing(12);
        fila->addWidget(new Ficha, 0, Qt::AlignVCenter);
        auto *columna = new QVBoxLayout;
        columna->setSpacing(3);
        _titulo = new Texto({}, Letra::manrope(13.5, {.color = &Colores::tinta, .peso = 700}));
        _detalle = new Texto({}, Letra::manrope(11.5, {.color = &Colores::apagado}));
        columna->addWidget(_titulo);
        columna->addWidget(_detalle);
        fila->addLayout(columna, 1);
        auto *abrir =
            new Texto(u"Abrir →"_s, Letra::manrope(12.5, {.color = &Colores::magenta, .peso = 700}));
        abrir->setMaximoDeLineas(1);
        fila->addWidget(abrir, 0, Qt::AlignVCenter);
        setRadioDelFoco(12);
        seguirAlTema(this);
    }

    // Until the page count is known the detail simply leaves it out; _mostrar calls again once it
    // arrives. A count of 1 adds "1 página" and one of 12 adds "12 páginas".
    void poner(const QString &titulo, std::optional<qint64> paginas) {
        _titulo->setTexto(u"Informe · "_s + titulo);
        QString detalle = u"Con las citas, la tabla y los fundamentos. A4"_s;
        if (paginas && *paginas == 1)
            detalle += u" · 1 página"_s;
        else if (paginas)
            detalle += u" · "_s + QString::number(*paginas) + u" páginas"_s;
        _detalle->setTexto(detalle);
    }
    QString titulo() const { return _titulo->texto(); }
    QString detalle() const { return _detalle->texto(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(marca::magenta(), 1));
        p.setBrush(Colores::de().superficie);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    // The "PDF" tile.
    class Ficha : public QWidget {
    public:
        Ficha() { setFixedSize(38, 46); }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const Colores &c = Colores::de();
            p.setPen(QPen(marca::magenta(), 1.5));
            p.setBrush(c.acentoTenue);
            // The inset is half of the 1.5-px pen, so that the outline stays whole inside the
            // tile.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
            const Estilo e = Letra::mono(9.5, {.peso = 700});
            p.setFont(e.fuente);
            p.setPen(c.magenta);
            p.drawText(rect(), Qt::AlignCenter, u"PDF"_s);
        }
    };

    Texto *_titulo = nullptr;
    Texto *_detalle = nullptr;
};

// The action row's strip, under its thin top border.
class PieDeLaRespuesta : public QWidget {
public:
    PieDeLaRespuesta() { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), Colores::de().bordeSuave);
    }
};

// ---- The answer view --------------------------------------------------------------------------

namespace {

// Part `w` of the answer, made by `hacer` in the answer's column the first time it is asked for.
template <typename T, typename F> T *parte(T *&w, QVBoxLayout *columna, F hacer) {
    if (!w) {
        w = hacer();
        w->setParent(columna->parentWidget());
        w->hide();
    }
    return w;
}

} // namespace

// The text the message already has counts as painted, so an answer opened from the history appears
// whole and only what arrives later is revealed. _pintado reads _config, not the moved parameter,
// so _config has to be declared before it in the class.
ChatRespuesta::ChatRespuesta(const Chat &chat, Configuracion c, QWidget *padre)
    : QWidget(padre), _chat(chat), _config(std::move(c)), _pintado(_config.mensaje.texto) {
    _ticker.setInterval(kMsPorCuadro);
    // A precise timer, because a coarse one may shift its ticks to join them with others and the
    // reveal would advance unevenly.
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &ChatRespuesta::_avanzar);

    _fila = new QHBoxLayout(this);
    auto *fila = _fila;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(juntoALaMarca(this));
    _isotipo = new IsotipoQueGira(false);
    fila->addWidget(_isotipo, 0, Qt::AlignTop);
    auto *cuerpo = new QWidget;
    // The answer grows at its bottom while it is written: growing must not repaint what is above.
    setAttribute(Qt::WA_StaticContents);
    cuerpo->setAttribute(Qt::WA_StaticContents);
    _columna = new QVBoxLayout(cuerpo);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(0);
    fila->addWidget(cuerpo, 1);

    // The parts that can take the focus are made here, in the order Tab goes through them; the
    // others the first time they show: most answers show few of them, and a new question's answer
    // must come up within a frame.
    _fallo = new AvisoDeLaRespuesta(triangulo(), &Colores::rojo, false);
    _acceso = new AvisoDeLaRespuesta(candado(), &Colores::apagado, false);
    _preparando = new TextoDeTavia({});
    _texto = new TextoDeTavia({});
    _detenido = new AvisoDeLaRespuesta(cuadrado(), &Colores::apagado, true);
    _loLeido = new LoLeido;
    _tarjeta = new TarjetaDelInforme;
    // The callback and the page count are read when the card is pressed, so a later poner or a
    // count that arrives late is taken into account without setting the action again.
    _tarjeta->setAlPulsar([this] {
        if (_config.alAbrirElInforme)
            _config.alAbrirElInforme(_paginas);
    });
    _pie = new PieDeLaRespuesta;
    auto *pie = new QVBoxLayout(_pie);
    pie->setContentsMargins(0, 10, 0, 0);
    // Here the parts get their owner and stay hidden. None enters the column yet: _mostrar places
    // the ones that the state asks for.
    for (QWidget *w : {static_cast<QWidget *>(_fallo), static_cast<QWidget *>(_acceso),
                       static_cast<QWidget *>(_preparando), static_cast<QWidget *>(_texto),
                       static_cast<QWidget *>(_detenido), static_cast<QWidget *>(_loLeido),
                       static_cast<QWidget *>(_tarjeta), static_cast<QWidget *>(_pie)}) {
        w->setParent(cuerpo);
        w->hide();
    }
    // If the user asks for less motion in the middle of a reveal, the timer stops and the rest of
    // the text appears at once. The connection has this view as its context, so it ends with it.
    connect(&plataforma::Apariencia::instancia(), &plataforma::Apariencia::cambio, this, [this] {
        if (plataforma::Apariencia::instancia().menosMovimiento() && _ticker.isActive()) {
            _ticker.stop();
            _pintado = _config.mensaje.texto;
        }
        _mostrar();
    });
    // Must come last: it ends in _mostrar, which uses the column and all the parts made above. The
    // null pointer means that there is no earlier state to compare with.
    _alCambiar(nullptr);
}

ChatRespuesta::~ChatRespuesta() = default;

// Builds and measures an answer in progress and a text with headings, lists, a quote and a table,
// then throws both away. What they create on first use, such as the icons kept in statics, is then
// ready when the first real answer comes. The flag is raised before building, so later calls
// return at once.
void ChatRespuesta::prepararse(const Chat &chat) {
    static bool hecho = false;
    if (std::exchange(hecho, true))
        return;
    ChatMensaje pregunta;
    pregunta.quien = ChatQuien::tavia;
    pregunta.estado = EstadoDelTurno::curso;
    pregunta.pasos = {ChatPaso{.texto = u"Buscando las normas aplicables…"_s, .fecha = {}}};
    ChatRespuesta vista(chat, {.mensaje = pregunta});
    vista.heightForWidth(640);
    TextoDeTavia texto({.texto =
                            u"## Título\n\n### Sección\n\nUn párrafo con **negrita**, *cursiva* y `código` "
                            u"según el art. 188 del Código del Trabajo.\n\n- Un punto\n\n1. Otro\n\n"
                            u"> Una cita\n\n| Causa | Fecha | Resultado |\n|---|---|---|\n"
                            u"| 17731201801234 | 30/06/2021 | Casa |"_s});
    // Given its width, as a layout gives it: at the width Qt makes up, the height is only guessed.
    texto.resize(640, 0);
    texto.heightForWidth(640);
}

// The previous configuration is moved out and kept until the comparison ends, since _alCambiar
// decides what to redo by looking at both.
void ChatRespuesta::poner(Configuracion c) {
    Configuracion antes = std::exchange(_config, std::move(c));
    _alCambiar(&antes);
}

// The reveal is over only when the timer has stopped and the text widget has no work of its own
// pending.
bool ChatRespuesta::revelando() const {
    return _ticker.isActive() || _texto->pendiente();
}

// With less motion the answer is always shown whole, whatever the reveal had reached.
QString ChatRespuesta::textoMostrado() const {
    if (plataforma::Apariencia::instancia().menosMovimiento())
        return _config.mensaje.texto;
    return _pintado;
}

void ChatRespuesta::_alCambiar(const Configuracion *antes) {
    const ChatMensaje &m = _config.mensaje;
    // A text that goes on from what is painted is revealed from there; one that does not starts
    // again from nothing. With "Según el art" painted, "Según el artículo 5" continues and "Según
    // la ley" clears it. A timer already running is left alone, as each frame reads the current
    // text.
    if (antes && antes->mensaje.texto != m.texto) {
        if (!m.texto.startsWith(_pintado))
            _pintado.clear();
        if (plataforma::Apariencia::instancia().menosMovimiento())
            _pintado = m.texto;
        else if (_pintado.size() < m.texto.size() && !_ticker.isActive())
            _empezarLaRevelacion();
    }

    // The reload at the end of a turn gives every answer new records of the same values: only a
    // change of value works the sources out again, so no answer asks the cache anew for nothing.
    if (!antes || antes->mensaje.texto != m.texto || !mismasLecturas(antes->mensaje.lecturas, m.lecturas) ||
        antes->mensaje.enlaces != m.enlaces || antes->mensaje.rotulos != m.rotulos)
        _fuentes();

    // The one-second timer exists only while the turn runs, for the cards that count time.
    // Deleting it here is possible because its own slot only calls _mostrar, which never comes
    // back to this method.
    const bool corre = m.estado == EstadoDelTurno::curso;
    if (corre && !_segundero) {
        _segundero = new QTimer(this);
        _segundero->setInterval(1000);
        connect(_segundero, &QTimer::timeout, this, &ChatRespuesta::_tic);
        _segundero->start();
    } else if (!corre && _segundero) {
        delete _segundero;
        _segundero = nullptr;
    }

    // Asked for once, when the answer becomes a finished report or when the view is built on one,
    // and not at each later poner. Both ids are needed to name the report.
    if (esInformeTerminado(m) && (!antes || !esInformeTerminado(antes->mensaje)) && _config.idConversacion &&
        m.idConversacionTurno)
        _contarPaginas(*_config.idConversacion, *m.idConversacionTurno);

    // Goes after the changes above, so that the parts are built from the painted text and the
    // sources already brought up to date.
    _mostrar();
}

void paraPruebas::fijarCuadroDeLaRevelacion(std::chrono::milliseconds cuadro) {
    cuadroFijo = cuadro;
}

// The clock is not started here but at the first tick, so the time the event loop takes to reach
// it does not count as reveal time.
void ChatRespuesta::_empezarLaRevelacion() {
    _ultimoUs = 0;
    _primerCuadro = true;
    _ticker.start();
}

// One frame of the reveal: measures the time since the last one, asks corte how far to go and
// shows the result. It works on the message's current text, so what arrives in mid-reveal is
// simply more to catch up with.
void ChatRespuesta::_avanzar() {
    // The first frame after a start counts from itself, so it reveals only the least step.
    const bool primero = std::exchange(_primerCuadro, false);
    if (primero)
        _reloj.start();
    // Kept in microseconds between frames and turned into milliseconds only for the difference. In
    // the first frame the clock has just started, so the difference is about 0 and corte falls
    // back on its least step.
    const qint64 transcurrido = _reloj.nsecsElapsed() / 1000;
    qint64 dt = (transcurrido - _ultimoUs) / 1000;
    if (!primero && cuadroFijo.count() > 0)
        dt = cuadroFijo.count();
    _ultimoUs = transcurrido;
    const QString &texto = _config.mensaje.texto;
    const qsizetype hasta = corte(texto, _pintado, dt);
    // Here the reveal ends: everything is painted, or what was painted no longer begins the text.
    // The timer stops before _mostrar runs, so the view already sees the reveal as finished.
    if (hasta >= texto.size() || !texto.startsWith(_pintado)) {
        _ticker.stop();
        _pintado = texto;
    } else {
        // The text shown grows by a few words a frame: the buffer of the one shown two frames ago,
        // which the view no longer holds, is written on instead of copying all of it anew.
        QString siguiente = std::exchange(_anterior, QString());
        if (siguiente.isDetached() && siguiente.size() <= hasta && texto.startsWith(siguiente))
            siguiente.append(QStringView(texto).sliced(siguiente.size(), hasta - siguiente.size()));
        else
            siguiente = texto.left(hasta);
        // The buffers take turns. With 10 characters in _anterior, 18 in _pintado and a cut at 27,
        // the buffer of 10 receives the next 17 and becomes _pintado, and the one of 18 waits in
        // _anterior. If the old buffer is still shared or does not fit the text, a fresh copy is
        // made instead.
        _anterior = std::exchange(_pintado, std::move(siguiente));
    }
    _mostrar();
}

// Works out which sources the answer cites and sends them to be resolved. _calculos counts the
// times this happens.
void ChatRespuesta::_fuentes() {
    const ChatMensaje &m = _config.mensaje;
    ++_calculos;
    // A text comes at every event of its turn, each time a little longer. Its "Fuentes" heading
    // cannot be where no line holds the word after a "#": the lines already looked through are not
    // read again.
    if (!m.texto.startsWith(QStringView(_sinFuentes).first(_sinFuentesHasta)))
        _sinFuentesHasta = 0;
    // Only the text from the start of the last line already looked at is searched. After "Uno\n##
    // Fue" the mark stays at 4, so when "Uno\n## Fuentes" arrives the search begins at 4 and finds
    // the heading.
    const bool sinFuentes = !puedeTenerFuentes(QStringView(m.texto).sliced(_sinFuentesHasta));
    if (sinFuentes) {
        // The last line may still grow into the heading.
        _sinFuentes = m.texto;
        // For a text with no line break lastIndexOf gives -1, and the mark stays at 0. When the
        // heading has been found the mark is not moved, so the next search finds it again.
        _sinFuentesHasta = m.texto.lastIndexOf(u'\n') + 1;
    }
    if (m.enlaces && m.lecturas.isEmpty())
        _destinos.clear();
    else if (sinFuentes)
        _destinos = destinosDe(m.lecturas);
    else
        _destinos = destinosDelTurno(m);
    // The task is not awaited: it goes on by itself and redraws when it ends. It receives copies,
    // so a later change of _destinos does not affect a resolution under way.
    _resolver(_destinos, m.rotulos);
}

QCoro::Task<> ChatRespuesta::_resolver(QList<DestinoCitado> destinos,
                                       std::optional<RotulosDelTurno> rotulos) {
    // The view may be destroyed while the coroutine waits, so nothing of it is touched before
    // checking this pointer. If nothing new was learned there is no reason to draw again.
    QPointer<ChatRespuesta> yo(this);
    const bool aprendio = co_await LoQueSeSabe::resolver(std::move(destinos), std::move(rotulos));
    if (yo && aprendio)
        yo->_mostrar();
}

// A failure is noted and goes no further: the card stays without its page count and still opens
// the report. After the wait the view may be gone, which is why it is checked before storing
// anything.
QCoro::Task<> ChatRespuesta::_contarPaginas(qint64 conversacion, qint64 turno) {
    QPointer<ChatRespuesta> yo(this);
    const Chat &chat = _chat;
    std::optional<qint64> paginas;
    try {
        paginas = co_await chat.paginasDelInforme(conversacion, turno);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
        co_return;
    }
    if (!yo)
        co_return;
    yo->_paginas = paginas;
    yo->_mostrar();
}

void ChatRespuesta::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The window may have passed to another screen class with the new size, and the gap depends on
    // it.
    _fila->setSpacing(juntoALaMarca(this));
}

void ChatRespuesta::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // Made apart and then put in the window, it takes the window's screen class before it is shown:
    // shown, it lays itself out at once, and in the class of the size Qt made up for it the answer's
    // text would be laid out for a width it never takes.
    if (e->type() == QEvent::ParentChange && window() != this) {
        // A view taken out of its parent is a window of its own, and the condition leaves that
        // case out. The mark's size is fixed again because it was made before the view belonged to
        // this window.
        _fila->setSpacing(juntoALaMarca(this));
        _isotipo->setFixedSize(_isotipo->sizeHint());
    }
}

// A hidden view skips the work and loses nothing: the times are computed from dates and not by
// adding ticks, so the first tick after it shows gives the right ones.
void ChatRespuesta::_tic() {
    if (isVisible())
        _mostrar();
}

// Computed at each call from _destinos and what the cache holds at that moment. What is resolved
// later therefore shows up without changing _destinos, which is also what gets compared and sent
// to be resolved.
QList<DestinoCitado> ChatRespuesta::fuentes() const {
    return LoQueSeSabe::sinRepetir(LoQueSeSabe::conLoSabido(_destinos));
}

// The names of the parts now in the column, from top to bottom, as the last _mostrar left them.
QStringList ChatRespuesta::partes() const {
    return _partes;
}

Pulsable *ChatRespuesta::tarjetaDelInforme() const {
    return _tarjeta;
}

// Both notices exist from the constructor, so the list of parts is what tells whether one is
// shown. The refusal notice is not asked about because it never gets an action.
Pulsable *ChatRespuesta::enlaceDelAviso() const {
    if (_partes.contains(u"fallo"_s))
        return _fallo->enlace();
    if (_partes.contains(u"detenido"_s))
        return _detenido->enlace();
    return nullptr;
}

// The steps card is made the first time it is needed, so before that there is no text to give.
QString ChatRespuesta::textoDelPaso(int i) const {
    return _pensando ? _pensando->textoDelPaso(i) : QString();
}

// Derives everything shown from the configuration, the painted text and the cache. It runs at
// every reveal frame, tick and late answer, so calling it again with nothing new must be cheap:
// each costly piece is compared with what it already shows before being set.
void ChatRespuesta::_mostrar() {
    const ChatMensaje &m = _config.mensaje;
    const bool corre = m.estado == EstadoDelTurno::curso;
    const bool enEspera = corre && m.esperaDesde.has_value();
    // Looks at the message's text and not at the painted one: the steps card leaves as soon as the
    // first text arrives, even before the reveal shows a word. Waiting for a server takes
    // precedence over it.
    const bool pensando = corre && !enEspera && m.texto.isEmpty();
    const QString mostrado = textoMostrado();
    // The subject depends on the text alone, and many frames of a reveal share the same text, so
    // it is searched for only when the text changes.
    if (m.texto != _asuntoDe) {
        _asunto = asuntoDelInforme(m.texto);
        _asuntoDe = m.texto;
    }
    const std::optional<QString> &asunto = _asunto;
    const bool falloOAcceso = m.estado == EstadoDelTurno::fallo || m.estado == EstadoDelTurno::acceso;
    // Read only for the cards that count time: reading the clock in local time costs more than a
    // whole step of the reveal.
    const auto ahora = [] { return svc::Reloj::ahora(); };

    _isotipo->setGirando(corre);
    QList<std::pair<QString, QWidget *>> partes;
    if (enEspera) {
        parte(_espera, _columna, [] {
            return new TarjetaDeEspera;
        })->poner(duracion(segundosDesde(m.esperaDesde, ahora()).value_or(0)));
        partes.append({u"espera"_s, _espera});
    }
    // Independent of the card above or below it: the connection may be lost while waiting, during
    // the steps or with text already written.
    if (corre && _config.sinConexion)
        partes.append({u"conexion"_s, parte(_conexion, _columna, [] {
                           return new LineaDeLaRespuesta(
                               &Colores::oro,
                               new Texto(u"Se cortó la conexión. Retomando desde donde iba…"_s,
                                         Letra::manrope(12.5, {.color = &Colores::texto})),
                               false);
                       })});
    if (pensando) {
        parte(_pensando, _columna, [] { return new TarjetaDePasos; })->poner(m.pasos, m.fecPregunta, ahora());
        partes.append({u"pensando"_s, _pensando});
    }
    if (corre && m.retirado)
        partes.append(
            {u"retirado"_s, parte(_retirado, _columna, [] {
                 return new LineaDeLaRespuesta(
                     &Colores::apagado,
                     new Parrafo({{.texto = u"TavIA retiró un párrafo para "_s},
                                  {.texto = u"buscar más"_s, .peso = 700, .color = Tinta(&Colores::texto)},
                                  {.texto = u". Vuelve en cuanto termine."_s}},
                                 Letra::manrope(12, {.color = &Colores::apagado})),
                     true);
             })});
    if (m.estado == EstadoDelTurno::fallo) {
        // The link appears only if the configuration brings a way to retry; otherwise the notice
        // is plain text.
        _fallo->poner(u"La respuesta no llegó."_s, u"Reintentar"_s, _config.alReintentar);
        partes.append({u"fallo"_s, _fallo});
    }
    if (m.estado == EstadoDelTurno::acceso) {
        // The refusal message comes from the service: plain text.
        _acceso->poner(m.texto, {}, {});
        partes.append({u"acceso"_s, _acceso});
    }
    // The text announces a report but its record is not there: a short line takes the place of the
    // text, which the condition further down leaves out. The line changes once the turn is ready.
    if (asunto && !m.informe) {
        const QString corto = m.estado == EstadoDelTurno::listo ? u"El informe en PDF está listo."_s
                                                                : u"Preparando el informe…"_s;
        if (_preparando->configuracion().texto != corto)
            _preparando->poner({.texto = corto,
                                .enlaces = std::nullopt,
                                .escribiendo = false,
                                .destinos = {},
                                .norma = std::nullopt,
                                .cursor = false});
        partes.append({u"preparando"_s, _preparando});
    }
    const QList<DestinoCitado> fuentes = this->fuentes();
    // The text of a failed turn is not shown, and that of a refused one is already in its notice.
    // Until the reveal paints the first words there is no text part at all.
    if (!mostrado.isEmpty() && (!asunto || m.informe) && !falloOAcceso) {
        // The text counts as being written while the turn runs and also afterwards, until the
        // reveal reaches the end. The cursor, on the other hand, goes away with the turn.
        TextoDeTavia::Configuracion t{.texto = mostrado,
                                      .enlaces = m.enlaces,
                                      .escribiendo = corre || mostrado.size() < m.texto.size(),
                                      .destinos = fuentes,
                                      .norma = normaDelTurno(m.lecturas),
                                      .cursor = corre};
        const TextoDeTavia::Configuracion &v = _texto->configuracion();
        // The one-second tick and the cache's answers come here too: only a change is drawn again.
        if (v.texto != t.texto || v.escribiendo != t.escribiendo || v.cursor != t.cursor ||
            v.destinos != t.destinos || v.norma != t.norma || v.enlaces != t.enlaces)
            _texto->poner(std::move(t));
        partes.append({u"texto"_s, _texto});
    }
    if (m.estado == EstadoDelTurno::detenido) {
        // Goes after the text, so what was written before stopping stays above the notice.
        _detenido->poner(u"Respuesta detenida."_s, u"Volver a preguntar"_s, _config.alVolverAPreguntar);
        partes.append({u"detenido"_s, _detenido});
    }
    if (m.estado == EstadoDelTurno::listo) {
        if (!asunto) {
            // Which sources are listed depends on the links. With links and no readings, the list
            // comes from the links themselves; with both, only the sources that the links confirm
            // stay; with no links, all of them do.
            QList<DestinoCitado> leidas;
            if (m.enlaces && m.lecturas.isEmpty())
                leidas = destinosDeLoComprobado(*m.enlaces);
            else if (m.enlaces)
                for (const DestinoCitado &d : fuentes) {
                    if (estaComprobado(d, *m.enlaces))
                        leidas.append(d);
                }
            else
                leidas = fuentes;
            // Each frame of a reveal that outlives the turn comes here: the section only changes
            // with its sources.
            if (!_loLeidoPuesto || leidas != _leidas || m.rotulos != _rotulosLeidos) {
                // The flag forces the first call: an answer without sources gives an empty list,
                // equal to the initial _leidas, and the section would otherwise never be set.
                _loLeido->poner(leidas, m.rotulos);
                _leidas = leidas;
                _rotulosLeidos = m.rotulos;
                _loLeidoPuesto = true;
            }
            partes.append({u"fuentes"_s, _loLeido});
        }
        if (m.informe || asunto) {
            // Repeated at each pass, so the page count appears on the card when _contarPaginas
            // brings it.
            _tarjeta->poner(tituloDelInforme(m), _paginas);
            partes.append({u"informe"_s, _tarjeta});
        }
        if (!m.texto.isEmpty()) {
            // Made once per answer: rebuilding it would stop its reading aloud.
            if (!_acciones) {
                // Left empty when the conversation or the turn has no id, because a report of the
                // answer needs both. The ids are copied into the callback, so it does not depend
                // on the configuration of the moment.
                std::function<void()> reportar;
                if (_config.idConversacion && m.idConversacionTurno)
                    reportar = [this, c = *_config.idConversacion, t = *m.idConversacionTurno] {
                        reportarRespuesta(this, _chat, c, t);
                    };
                _acciones = new AccionesDeLaRespuesta({.texto = m.texto,
                                                       .fecha = m.fecRespuesta,
                                                       .aLaDerecha = false,
                                                       .alReportar = std::move(reportar)});
                _pie->layout()->addWidget(_acciones);
            }
            partes.append({u"acciones"_s, _pie});
        }
    }

    // The names identify the parts and their order. If they match those of the last pass, the
    // layout is left as it is, since the contents have already been updated above.
    QStringList nombres;
    for (const auto &[nombre, w] : partes)
        nombres.append(nombre);
    if (nombres != _partes) {
        _partes = nombres;
        // Deletes only the layout's items, spacings included. The widgets are still children of
        // the column's widget and are placed again below.
        while (QLayoutItem *i = _columna->takeAt(0))
            delete i;
        // Only the parts that go are hidden: hiding one that stays and showing it again would walk
        // every widget in it (the blocks of a long answer, thousands) and drop a keyboard focus
        // inside it.
        QSet<QWidget *> quedan;
        for (const auto &[nombre, w] : partes)
            quedan.insert(w);
        // Only direct children are parts; going deeper would hide the pieces inside them, which
        // nobody here would show again.
        for (QWidget *w : _columna->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!quedan.contains(w))
                w->hide();
        for (qsizetype i = 0; i < partes.size(); ++i) {
            const auto &[nombre, w] = partes[i];
            // The gap belongs to the part below. For text, sources, report and actions the gaps
            // are 0, 3 and 18; with only text and actions there is just the 18.
            if (i > 0)
                _columna->addSpacing(nombre == u"detenido"_s   ? kSobreElDetenido
                                     : nombre == u"acciones"_s ? kSobreLasAcciones
                                     : nombre == u"fuentes"_s  ? 0
                                     : nombre == u"informe"_s  ? 3
                                                               : kEntrePartes);
            _columna->addWidget(w);
            w->show();
        }
        // The new list of parts may change the height the answer needs, so the layout around it is
        // told to ask again.
        updateGeometry();
    }
}

} // namespace tavia::chat
