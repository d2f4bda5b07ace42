#include "texto_de_tavia.h"

#include "lo_que_se_sabe.h"

#include "piezas/lienzo_con_enlaces.h"
#include "piezas/marcas.h"
#include "piezas/tabla_del_chat.h"
#include "runtime/errores.h"
#include "tema/tema.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

// ---- The writing cursor: a magenta bar set into the text as an inline object -------------------

constexpr int kCursor = QTextFormat::UserObject + 1;

class ObjetoCursor : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return {2 + 8, 17}; }
    void drawObject(QPainter *p, const QRectF &caja, QTextDocument *, int, const QTextFormat &) override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(marca::magenta());
        p->drawRoundedRect(QRectF(caja.x() + 2, caja.y(), 8, 17), 1, 1);
        p->restore();
    }
};

ObjetoCursor *objetoCursor() {
    static ObjetoCursor *o = new ObjetoCursor(QCoreApplication::instance());
    return o;
}

// ---- Writing the runs ----------------------------------------------------------------------------

// A run and the token of its link in the block's list of destinations, -1 when it is plain.
struct TramoConFicha {
    Tramo tramo;
    int ficha = -1;
};

QList<TramoConFicha> fichar(QList<Tramo> tramos, QList<DestinoCitado> &destinos) {
    QList<TramoConFicha> r;
    r.reserve(tramos.size());
    for (Tramo &t : tramos) {
        int ficha = -1;
        if (t.destino) {
            ficha = int(destinos.size());
            destinos.append(*t.destino);
        }
        r.append({std::move(t), ficha});
    }
    return r;
}

void escribir(QTextCursor &cursor, const QList<TramoConFicha> &tramos, const QTextCharFormat &formato,
              const Estilo &base, const Colores &c) {
    for (const TramoConFicha &t : tramos) {
        QTextCharFormat f = marcas::formatoDe(t.tramo.marca, formato, base, c);
        if (t.ficha >= 0) {
            f.setForeground(c.magenta);
            f.setUnderlineStyle(QTextCharFormat::DashUnderline);
            f.setUnderlineColor(c.magenta);
            f.setAnchor(true);
            f.setAnchorHref(QString::number(t.ficha));
        }
        // A carriage return left by a CRLF line end would make a line of its own.
        QString texto = t.tramo.texto;
        texto.remove(u'\r');
        cursor.insertText(texto, f);
    }
}

void ponerCursor(QTextCursor &cursor, const QTextCharFormat &formato) {
    cursor.document()->documentLayout()->registerHandler(kCursor, objetoCursor());
    QTextCharFormat f = formato;
    f.setObjectType(kCursor);
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    f.setAnchor(false);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

std::unique_ptr<QTextDocument> documento(const Estilo &base) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(base.fuente);
    QTextCursor cursor(doc.get());
    QTextBlockFormat bloque;
    if (base.alto)
        bloque.setLineHeight(base.altoDeLinea(), QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(bloque);
    return doc;
}

Estilo estiloDelParrafo() {
    return Letra::manrope(15, {.alto = 1.75, .color = &Colores::tintaMedia});
}
Estilo estiloDelTitulo() {
    return Letra::manrope(14, {.alto = 1.5, .color = &Colores::tinta, .peso = 700});
}
Estilo estiloDelMarcador() {
    return Letra::mono(13, {.alto = 1.9, .color = &Colores::magenta, .peso = 700});
}
Estilo estiloDelItem() {
    return Letra::manrope(14.5, {.alto = 1.7, .color = &Colores::tintaMedia, .em = 0, .peso = 400});
}
Estilo estiloDeLaCita() {
    return Letra::manrope(14, {.alto = 1.7, .color = &Colores::tinta, .em = 0, .peso = 400});
}

int espacioDebajo(Clase c) {
    switch (c) {
    case Clase::parrafo:
        return 14;
    case Clase::titulo:
        return 10;
    default:
        return 16;
    }
}

bool mismosEnlaces(const std::optional<QList<EnlaceComprobado>> &a,
                   const std::optional<QList<EnlaceComprobado>> &b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return std::equal(a->cbegin(), a->cend(), b->cbegin(), b->cend(),
                      [](const EnlaceComprobado &x, const EnlaceComprobado &y) {
                          return x.cita == y.cita && x.tipo == y.tipo && x.norma == y.norma &&
                                 x.numero == y.numero && x.causa == y.causa && x.idConsulta == y.idConsulta &&
                                 x.posiciones == y.posiciones;
                      });
}

// ---- A block of text: a paragraph, a heading, a list or a quote ------------------------------------

class BloqueDeTexto final : public LienzoConEnlaces {
public:
    enum class Forma { texto, lista, cita };

    explicit BloqueDeTexto(Forma forma) : _forma(forma) {
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }

    void anadir(std::unique_ptr<QTextDocument> doc, std::unique_ptr<QTextDocument> marcador = nullptr) {
        Pieza p;
        if (marcador)
            p.anchoDelMarcador = marcador->size().width();
        p.doc = std::move(doc);
        p.marcador = std::move(marcador);
        _piezas.push_back(std::move(p));
    }

    void terminar() {
        _ancho = -1;
        enlacesCambiaron();
        setAccessibleDescription(texto());
    }

    QString texto() const {
        QStringList r;
        for (const Pieza &p : _piezas)
            r.append((p.marcador ? p.marcador->toPlainText() + u' ' : QString()) +
                     p.doc->toPlainText().remove(QChar::ObjectReplacementCharacter));
        return r.join(u'\n');
    }

    int heightForWidth(int w) const override { return qCeil(_medir(w)); }
    QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    QList<Puesto> documentos() const override {
        _medir(width());
        QList<Puesto> r;
        for (const Pieza &p : _piezas)
            r.append({p.doc.get(), p.enDoc});
        return r;
    }

    void paintEvent(QPaintEvent *e) override {
        _medir(width());
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (_forma == Forma::cita)
            p.fillRect(QRectF(0, 0, 3, height()), marca::magenta());
        for (const Pieza &pieza : _piezas) {
            const QRectF caja(pieza.enDoc, pieza.doc->size());
            if (pieza.marcador) {
                p.save();
                p.translate(pieza.enMarcador);
                pieza.marcador->drawContents(&p);
                p.restore();
            }
            if (!caja.intersects(e->rect()))
                continue;
            p.save();
            p.translate(pieza.enDoc);
            pieza.doc->drawContents(&p, QRectF(e->rect()).translated(-pieza.enDoc));
            p.restore();
        }
        pintarFoco(p);
    }

private:
    struct Pieza {
        std::unique_ptr<QTextDocument> marcador;
        std::unique_ptr<QTextDocument> doc;
        qreal anchoDelMarcador = 0;
        QPointF enMarcador;
        QPointF enDoc;
    };

    static void anchar(QTextDocument *doc, qreal ancho) {
        if (doc->textWidth() != ancho)
            doc->setTextWidth(ancho);
    }

    // Lays the documents out at width w; laid out once per width.
    qreal _medir(int w) const {
        if (w == _ancho)
            return _alto;
        _ancho = w;
        qreal y = 0;
        switch (_forma) {
        case Forma::texto:
            for (Pieza &p : _piezas) {
                anchar(p.doc.get(), w);
                p.enDoc = QPointF(0, y);
                y += p.doc->size().height();
            }
            break;
        case Forma::lista:
            for (size_t i = 0; i < _piezas.size(); ++i) {
                Pieza &p = _piezas[i];
                const qreal x = p.anchoDelMarcador + 12;
                anchar(p.doc.get(), qMax<qreal>(0, w - x));
                p.enMarcador = QPointF(0, y);
                p.enDoc = QPointF(x, y);
                const qreal alto =
                    qMax(p.doc->size().height(), p.marcador ? p.marcador->size().height() : 0.0);
                y += alto + (i + 1 < _piezas.size() ? 10 : 0);
            }
            break;
        case Forma::cita:
            y = 3;
            for (size_t i = 0; i < _piezas.size(); ++i) {
                Pieza &p = _piezas[i];
                anchar(p.doc.get(), qMax(0, w - 19));
                p.enDoc = QPointF(19, y);
                y += p.doc->size().height() + (i + 1 < _piezas.size() ? 6 : 0);
            }
            y += 3;
            break;
        }
        _alto = y;
        return _alto;
    }

    Forma _forma;
    // Mutable: laying out at a width changes where the pieces stand, not what they hold.
    mutable std::vector<Pieza> _piezas;
    mutable int _ancho = -1;
    mutable qreal _alto = 0;
};

} // namespace

// ---- The answer ------------------------------------------------------------------------------------

struct TextoDeTavia::Contexto {
    bool escribiendo = false;
    QList<DestinoCitado> destinos;
    std::optional<LoComprobado> comprobado;
};

// What the cells of a table show, worked out before the table draws them: the counter runs over
// the cells in the order of the answer, which is not the order a table draws in.
struct CeldasDeLaTabla {
    QHash<QPair<int, int>, QList<TramoConFicha>> celdas;
};

struct TextoDeTavia::Bloque {
    Trozo trozo;
    Vistas inicio;
    bool cursor = false;
    quint64 generacion = 0;
    QWidget *w = nullptr;
    TablaComoLaDelChat *tabla = nullptr;
    LienzoConEnlaces *lienzo = nullptr;
    // The destinations of the block's links: a link's anchor is its index here.
    std::shared_ptr<QList<DestinoCitado>> destinos = std::make_shared<QList<DestinoCitado>>();

    ~Bloque() {
        if (w) {
            // Not at once: the block may be going because of a tap on one of its own links.
            w->hide();
            w->deleteLater();
        }
    }
};

TextoDeTavia::TextoDeTavia(Configuracion configuracion, QWidget *padre)
    : QWidget(padre), _config(std::move(configuracion)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    _alAbrir = [this](const DestinoCitado &d) { abrirDestino(this, d); };
    _construir();
    seguirAlTema(this, [this] { _rehacerTodo(); });
    _comprobarLosCitados();
}

TextoDeTavia::~TextoDeTavia() = default;

void TextoDeTavia::setAlAbrir(std::function<void(const DestinoCitado &)> alAbrir) {
    _alAbrir = std::move(alAbrir);
}

void TextoDeTavia::poner(Configuracion configuracion) {
    const Configuracion antes = std::exchange(_config, std::move(configuracion));
    const Configuracion &c = _config;
    // While the answer is written nothing is linked, so only the writing state matters; once it is
    // complete every link depends on the whole text, the links and the destinations.
    const bool todo =
        antes.escribiendo != c.escribiendo ||
        (!c.escribiendo && (antes.texto != c.texto || !mismosEnlaces(antes.enlaces, c.enlaces) ||
                            antes.destinos != c.destinos || antes.norma != c.norma));
    if (todo)
        ++_generacion;
    _construir();
    if (antes.escribiendo != c.escribiendo || antes.norma != c.norma || antes.texto != c.texto)
        _comprobarLosCitados();
}

void TextoDeTavia::_rehacerTodo() {
    ++_generacion;
    _construir();
}

void TextoDeTavia::_construir() {
    const Configuracion &c = _config;
    Contexto contexto;
    contexto.escribiendo = c.escribiendo;
    if (!c.escribiendo) {
        contexto.destinos =
            c.norma ? conLosDeLaNorma(c.destinos, *c.norma, c.texto, LoQueSeSabe::existe) : c.destinos;
        if (c.enlaces)
            contexto.comprobado.emplace(c.texto, *c.enlaces);
    }
    const QString texto = c.escribiendo ? sinMarcaAbierta(c.texto) : c.texto;
    QList<Trozo> ts = trozos(texto.split(u'\n'));
    const bool soloElCursor = ts.isEmpty() && c.cursor;
    if (soloElCursor)
        ts.append(Trozo{.clase = Clase::parrafo});

    // How many occurrences of each verified citation come before each block.
    QList<Vistas> inicios(ts.size());
    if (contexto.comprobado) {
        CuentaDeCitas cuenta = contexto.comprobado->cuenta();
        for (qsizetype i = 0; i < ts.size(); ++i) {
            inicios[i] = cuenta.vistas();
            contar(ts[i], cuenta);
        }
    }

    std::vector<std::unique_ptr<Bloque>> nuevos;
    nuevos.reserve(size_t(ts.size()));
    bool hecho = false;
    for (qsizetype i = 0; i < ts.size(); ++i) {
        const bool cursor = c.cursor && i + 1 == ts.size();
        std::unique_ptr<Bloque> viejo =
            size_t(i) < _bloques.size() ? std::move(_bloques[size_t(i)]) : nullptr;
        const bool vigente = viejo && viejo->generacion == _generacion;
        if (vigente && viejo->cursor == cursor && viejo->inicio == inicios[i] && viejo->trozo == ts[i]) {
            nuevos.push_back(std::move(viejo));
            continue;
        }
        // A table that grows while it is written keeps the cells it already made.
        if (vigente && viejo->tabla && ts[i].clase == Clase::tabla && contexto.escribiendo) {
            viejo->tabla->poner(ts[i].filas);
            viejo->trozo = ts[i];
            viejo->cursor = cursor;
            ++_hechos;
            nuevos.push_back(std::move(viejo));
            continue;
        }
        nuevos.push_back(_hacer(ts[i], contexto, inicios[i], cursor));
        hecho = true;
    }
    _bloques = std::move(nuevos);
    _anchoMedido = -1;
    updateGeometry();
    _disponer();
    if (hecho)
        _ordenarElFoco();
}

std::unique_ptr<TextoDeTavia::Bloque> TextoDeTavia::_hacer(const Trozo &trozo, const Contexto &contexto,
                                                           const Vistas &inicio, bool cursor) {
    ++_hechos;
    auto b = std::make_unique<Bloque>();
    b->trozo = trozo;
    b->inicio = inicio;
    b->cursor = cursor;
    b->generacion = _generacion;
    const Colores &col = Colores::de();
    std::optional<CuentaDeCitas> cuenta;
    if (contexto.comprobado)
        cuenta.emplace(contexto.comprobado->cuenta(inicio));
    CuentaDeCitas *pc = cuenta ? &*cuenta : nullptr;
    QList<DestinoCitado> &destinos = *b->destinos;
    const auto tramos = [&](const QString &texto, bool enlazable = true) {
        return fichar(tramosEnLinea(texto, contexto.escribiendo, contexto.destinos, pc, enlazable), destinos);
    };
    // One document of text in `estilo`, with the cursor after it when asked.
    const auto hoja = [&](const QString &texto, const Estilo &estilo, bool conCursor, bool cursiva = false) {
        std::unique_ptr<QTextDocument> doc = documento(estilo);
        QTextCursor cursor(doc.get());
        QTextCharFormat formato = marcas::formato(estilo, col);
        if (cursiva)
            formato.setFontItalic(true);
        escribir(cursor, tramos(texto), formato, estilo, col);
        if (conCursor)
            ponerCursor(cursor, formato);
        return doc;
    };

    switch (trozo.clase) {
    case Clase::parrafo:
    case Clase::titulo: {
        auto *w = new BloqueDeTexto(BloqueDeTexto::Forma::texto);
        const bool titulo = trozo.clase == Clase::titulo;
        w->anadir(hoja(trozo.lineas.join(u'\n'), titulo ? estiloDelTitulo() : estiloDelParrafo(), cursor));
        w->terminar();
        b->w = b->lienzo = w;
        break;
    }
    case Clase::lista: {
        auto *w = new BloqueDeTexto(BloqueDeTexto::Forma::lista);
        const Estilo marcador = estiloDelMarcador();
        for (qsizetype i = 0; i < trozo.lineas.size(); ++i) {
            std::unique_ptr<QTextDocument> m = documento(marcador);
            QTextCursor cm(m.get());
            cm.insertText(trozo.numerada ? trozo.numeros.value(i) + u'.' : u"•"_s,
                          marcas::formato(marcador, col));
            w->anadir(hoja(trozo.lineas[i], estiloDelItem(), cursor && i + 1 == trozo.lineas.size()),
                      std::move(m));
        }
        w->terminar();
        b->w = b->lienzo = w;
        break;
    }
    case Clase::cita: {
        auto *w = new BloqueDeTexto(BloqueDeTexto::Forma::cita);
        const QList<Trozo> dentro = trozos(trozo.lineas);
        for (qsizetype i = 0; i < dentro.size(); ++i) {
            const bool ultimo = i + 1 == dentro.size();
            if (dentro[i].clase == Clase::tabla) {
                // Drawn as an empty text; its citations still count.
                for (const TextoDelTrozo &t : textosDelTrozo(dentro[i]))
                    tramos(t.texto, false);
                w->anadir(hoja(QString(), estiloDeLaCita(), cursor && ultimo, true));
            } else {
                w->anadir(hoja(dentro[i].lineas.join(u'\n'), estiloDeLaCita(), cursor && ultimo, true));
            }
        }
        if (dentro.isEmpty() && cursor)
            w->anadir(hoja(QString(), estiloDeLaCita(), true, true));
        w->terminar();
        b->w = b->lienzo = w;
        break;
    }
    case Clase::tabla: {
        // The cells in the order of the answer: header and pills are counted but never linked.
        auto celdas = std::make_shared<CeldasDeLaTabla>();
        const qsizetype n = trozo.filas.isEmpty() ? 0 : trozo.filas.first().size();
        const QList<bool> resultado = tabla::columnasDeResultado(trozo.filas);
        for (qsizetype f = 0; f < trozo.filas.size(); ++f)
            for (qsizetype c = 0; c < trozo.filas[f].size(); ++c) {
                const QString &celda = trozo.filas[f][c];
                const bool pildora = c < n && resultado[c] && !tabla::textoLimpio(celda).isEmpty();
                const bool dibujada = f > 0 && c < n && !pildora;
                QList<TramoConFicha> t = tramos(celda, dibujada);
                if (dibujada)
                    celdas->celdas.insert({int(f), int(c)}, std::move(t));
            }
        TablaComoLaDelChat::Opciones opciones;
        opciones.anchoMinimo = 0;
        opciones.escribir = [celdas](QTextCursor &cursor, int f, int c, const QString &,
                                     const QTextCharFormat &formato, const Estilo &base) {
            escribir(cursor, celdas->celdas.value({f, c}), formato, base, Colores::de());
        };
        auto *t = new TablaComoLaDelChat(trozo.filas, {}, opciones);
        b->w = t;
        b->tabla = t;
        b->lienzo = t->lienzo();
        connect(t, &TablaComoLaDelChat::enlacePulsado, this,
                [this, t](const QString &ancla) { _alPulsar(t, ancla); });
        break;
    }
    }
    if (auto *texto = qobject_cast<LienzoConEnlaces *>(b->w); texto && !b->tabla)
        connect(texto, &LienzoConEnlaces::enlacePulsado, this,
                [this, w = b->w](const QString &ancla) { _alPulsar(w, ancla); });
    b->w->setParent(this);
    b->w->show();
    return b;
}

void TextoDeTavia::_alPulsar(QWidget *w, const QString &ancla) {
    for (const auto &b : _bloques) {
        if (b->w != w)
            continue;
        bool ok = false;
        const int i = ancla.toInt(&ok);
        if (!ok || i < 0 || i >= b->destinos->size())
            return;
        const DestinoCitado destino = b->destinos->at(i); // opening may rebuild this answer
        if (_alAbrir)
            _alAbrir(destino);
        return;
    }
}

int TextoDeTavia::heightForWidth(int w) const {
    if (w == _anchoMedido)
        return _altoMedido;
    int alto = 0;
    for (size_t i = 0; i < _bloques.size(); ++i) {
        alto += _bloques[i]->w->heightForWidth(w);
        if (i + 1 < _bloques.size())
            alto += espacioDebajo(_bloques[i]->trozo.clase);
    }
    _anchoMedido = w;
    _altoMedido = alto;
    return alto;
}

QSize TextoDeTavia::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

QSize TextoDeTavia::minimumSizeHint() const {
    return QSize(0, 0);
}

void TextoDeTavia::resizeEvent(QResizeEvent *) {
    _disponer();
}

void TextoDeTavia::_disponer() {
    const int w = width();
    if (w <= 0)
        return;
    int y = 0;
    for (size_t i = 0; i < _bloques.size(); ++i) {
        QWidget *b = _bloques[i]->w;
        const int h = b->heightForWidth(w);
        b->setGeometry(0, y, w, h);
        y += h + (i + 1 < _bloques.size() ? espacioDebajo(_bloques[i]->trozo.clase) : 0);
    }
}

void TextoDeTavia::_ordenarElFoco() {
    // A block made anew joins the end of the window's focus chain; Tab must still read the answer
    // in order, from where the answer stands.
    QWidget *antes = this;
    for (const auto &b : _bloques) {
        QList<QWidget *> piezas;
        if (b->tabla)
            piezas = {b->tabla->franja(), b->lienzo};
        else
            piezas = {b->lienzo};
        for (QWidget *w : piezas) {
            QWidget::setTabOrder(antes, w);
            antes = w;
        }
    }
}

QCoro::Task<> TextoDeTavia::_comprobarLosCitados() {
    const Configuracion c = _config;
    if (c.escribiendo || !c.norma || c.enlaces)
        co_return;
    const QStringList numeros = numerosPorComprobar(c.texto, c.destinos, *c.norma, LoQueSeSabe::existe);
    if (numeros.isEmpty())
        co_return;
    const QPointer<TextoDeTavia> yo(this);
    try {
        co_await LoQueSeSabe::comprobar(*c.norma, numeros);
    } catch (...) {
        svc::Errores::anotar(std::current_exception());
    }
    if (yo)
        yo->_rehacerTodo();
}

int TextoDeTavia::bloques() const {
    return int(_bloques.size());
}

QWidget *TextoDeTavia::bloque(int i) const {
    return i >= 0 && size_t(i) < _bloques.size() ? _bloques[size_t(i)]->w : nullptr;
}

QString TextoDeTavia::textoDelBloque(int i) const {
    if (i < 0 || size_t(i) >= _bloques.size())
        return {};
    const Bloque &b = *_bloques[size_t(i)];
    if (b.tabla) {
        QStringList filas;
        for (int f = 0; f < b.tabla->filas().size(); ++f) {
            QStringList celdas;
            for (int c = 0; c < b.tabla->columnas(); ++c)
                celdas.append(b.tabla->textoDeCelda(f, c));
            filas.append(celdas.join(u" | "_s));
        }
        return filas.join(u'\n');
    }
    return static_cast<const BloqueDeTexto *>(b.lienzo)->texto();
}

QStringList TextoDeTavia::enlaces() const {
    QStringList r;
    for (const auto &b : _bloques)
        r += b->lienzo->enlaces();
    return r;
}

QList<DestinoCitado> TextoDeTavia::destinosDeLosEnlaces() const {
    QList<DestinoCitado> r;
    for (const auto &b : _bloques)
        for (const QString &ancla : b->lienzo->anclas())
            r.append(b->destinos->value(ancla.toInt()));
    return r;
}

void TextoDeTavia::pulsarEnlace(int i) {
    for (const auto &b : _bloques) {
        const int n = int(b->lienzo->enlaces().size());
        if (i < n) {
            b->lienzo->pulsarEnlace(i);
            return;
        }
        i -= n;
    }
}

} // namespace tavia::chat

#include "texto_de_tavia.moc"
