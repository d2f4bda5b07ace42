#pragma once

#include "citas.h"
#include "destino_citado.h"
#include "marcado.h"

#include "piezas/texto.h"
#include "proxy/chat.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QAbstractScrollArea;

namespace tavia::chat {

class AlEncenderUnLector;
class ListaDelChat;

// The text of one assistant answer, drawn from the service's markup: paragraphs, headings, lists,
// quotes and tables with their inline marks, and the citations as links once the answer is
// complete. While the answer is written it shows a cursor after the last word. Every build parses
// again what follows the last closed block and makes anew only the blocks whose kind, text or
// context changed, so that a word-by-word reveal costs about one block per step. Nothing of the text is ever
// read as HTML or Markdown by Qt: the documents are written run by run, and a link's anchor is a token into
// the block's own list of destinations.
class TextoDeTavia : public QWidget {
    Q_OBJECT
public:
    struct Configuracion {
        QString texto; // the answer shown so far
        // The verified links the service sent for the turn; none when it sent none.
        std::optional<QList<EnlaceComprobado>> enlaces;
        bool escribiendo = false;      // still produced or revealed: no links
        QList<DestinoCitado> destinos; // sources known for the turn, for the links without verification
        std::optional<QString> norma;  // the one norm the turn consulted
        bool cursor = false;
    };

    explicit TextoDeTavia(Configuracion configuracion, QWidget *padre = nullptr);
    ~TextoDeTavia() override;

    void poner(Configuracion configuracion);
    const Configuracion &configuracion() const { return _config; }

    // What a tap on a link does; by default it opens the destination over this answer.
    void setAlAbrir(std::function<void(const DestinoCitado &)> alAbrir);

    // The blocks drawn, in order, and what each shows as plain text.
    int bloques() const;
    QWidget *bloque(int i) const;
    QString textoDelBloque(int i) const;
    // Every link in reading order: its shown text and its destination.
    QStringList enlaces() const;
    QList<DestinoCitado> destinosDeLosEnlaces() const;
    // Follows link i as a tap would.
    void pulsarEnlace(int i);
    // How many blocks were made since this answer was created.
    int hechos() const { return _hechos; }
    // Blocks of a completed answer are still being made (a few per turn of the event loop), or
    // blocks of a long one that came into view are not made yet.
    bool pendiente() const;
    // Whether block i's widget is made; a long complete answer makes only the blocks near the view
    // (bloque(i) is null for the others).
    bool hecho(int i) const;
    // Makes every block still waiting and places it at its measured height, as if the whole answer
    // were near the view.
    void hacerTodo() { _hacerTodo(true); }
    // How many times the passes over the whole complete text (its blocks, where its citations
    // lead, how many of each come before every block) were made since this answer was created.
    int pasadas() const { return _pasadas; }
    // How many times a document of its text blocks was laid out at another width than it had.
    int maquetados() const { return _maquetados; }
    // How many times the height of a block never measured was estimated from its text.
    int estimados() const { return _estimados; }

    // Its height at width w as far as it is known without laying a block out.
    int altoAproximado(int w) const { return _estimar(w); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Bloque;
    struct Contexto;
    struct Preparado;

    // The passes over the whole complete text, for the current generation; false while a long text
    // worked through a part per turn (`porPartes`) is not done yet.
    bool _preparar(bool porPartes, const QElapsedTimer &plazo);
    // Goes on with the build in the next turn of the event loop.
    void _seguirDespues();
    // `seguir`: the next part of a build left pending, with nothing changed since.
    void _construir(bool seguir = false);
    void _rehacerTodo();
    // Block `indice`; `viejo`: the block it replaces, whose widget it may take over.
    std::unique_ptr<Bloque> _hacer(size_t indice, const Trozo &trozo, const Contexto &contexto,
                                   const Vistas &inicio, bool cursor, Bloque *viejo);
    // The widget that holds block i among the few blocks around it, at its top.
    QWidget *_grupo(size_t i);
    // Places the blocks from `desde` on; the ones above stand where they were at this width, and
    // past `hasta` the ones that did not change stop where one stands as it stood.
    void _disponer(size_t desde = 0, size_t hasta = std::numeric_limits<size_t>::max());
    // Places the widgets of group g's blocks from `desde` to `hasta`, or all of them when the group
    // was left unplaced.
    void _colocar(size_t g, size_t desde, size_t hasta);
    // A long complete answer lays out only its blocks near the view.
    bool _perezosa() const;
    void _asentarLaLista();
    // ... and makes only those: the others wait as light records, with a stand-in in the keyboard's
    // path for each run of them, until they come near or the keyboard reaches them. With a screen
    // reader on, every block is made, so that it can read the whole answer.
    bool _aplazable() const;
    std::unique_ptr<Bloque> _aplazar(const Trozo &trozo, const Vistas &inicio, bool cursor,
                                     std::unique_ptr<Bloque> viejo);
    // Makes block i, waiting, in its place; its widget is placed by the next _disponer.
    void _hacerEn(size_t i);
    // Makes every block still waiting (what reads the whole answer's blocks); `medir`: placed at
    // their measured heights, else at those they were estimated at.
    void _hacerTodo(bool medir = false);
    // Gives each run of waiting blocks one stand-in, where the run stands in the keyboard's path.
    void _ponerSuplentes();
    // ... and after block i was made, for the run it was in.
    void _suplenteTrasHacer(size_t i);
    QWidget *_nuevoSuplente();
    // The last of the keyboard's stops before block i: a block's own, a run's stand-in, or the
    // answer's head mark.
    QWidget *_paradaAntesDe(size_t i) const;
    // Block b's pieces the keyboard stops at, in reading order (a table's strip, then its cells).
    static QList<QWidget *> _paradas(const Bloque &b);
    // The keyboard reached a run's stand-in: its blocks are made from the side it came in until one
    // takes the keyboard, or it passes on.
    void _alEntrarEnSuplente(QWidget *suplente, Qt::FocusReason razon);
    // A waiting block stands in the view.
    bool _faltaEnLaVista() const;
    // A block's height at a width as far as it is known without laying it out.
    int _altoSabido(const Bloque &b, int ancho) const;
    // Where the view is, with a screen above and below it, in this widget's coordinates; empty
    // while hidden.
    QRect _zona() const;
    QRect _vista() const;
    // The chat's list the answer is in, while the list follows its end.
    const ListaDelChat *_listaAlFinal() const;
    QAbstractScrollArea *_paginaDeArriba() const;
    // Makes the waiting blocks near the view (within `plazo`'s share of the turn, the rest in the
    // next turns) and measures those that were only estimated, keeping the block read in place.
    void _medirLaZona();
    void _medirLaZonaEn(const QElapsedTimer &plazo);
    // Asks for _medirLaZona in a turn of its own.
    void _pedirMedicion();
    // After blocks were made in place (_hacerEn): placed, shown, and in the keyboard's path;
    // `medir`: laid out at the answer's width and placed where they stand, wherever that is.
    void _despuesDeHacer(const std::vector<size_t> &hechos, bool medir);
    // Blocks made in place, placed: shown, and in the keyboard's path with the runs around them;
    // `ordenados`: each was put in the path as it was made.
    void _mostrarLosHechos(const std::vector<size_t> &hechos, bool ordenados = false);
    int _sumar(int ancho) const;
    int _estimar(int ancho) const;
    // The width it was given by its layout; 0 before it was given one.
    int _ancho() const;
    // Puts block i's pieces in the focus chain after the block before it.
    void _ordenarElFoco(size_t i);
    void _alPulsar(QWidget *w, const QString &ancla);
    QCoro::Task<> _comprobarLosCitados();

    Configuracion _config;
    std::function<void(const DestinoCitado &)> _alAbrir;
    // A reveal adds a few words at a time: the blocks it closed are not parsed again.
    TrozosQueCrecen _trozos;
    // What the last step of a text being written read past the blocks closed before it, and how many
    // those were.
    struct Escritos {
        QList<Trozo> trozos;
        qsizetype base = 0;
    } _escritos;
    std::vector<std::unique_ptr<Bloque>> _bloques;
    // The groups the blocks' widgets are in, in order; never taken away, since a block kept aside
    // may still be in one.
    std::vector<QWidget *> _grupos;
    // What the whole complete text gave, for the generation it was worked out for.
    std::unique_ptr<Preparado> _preparado;
    // The first block a pending build has not made yet.
    size_t _desde = 0;
    // A build in parts has not put its last block in place yet.
    bool _aMedias = false;
    // A text block's widget that went, kept hidden for the next block to take.
    std::unique_ptr<Bloque> _sobrante;
    // Rises whenever something every block depends on changes (links, destinations, theme).
    quint64 _generacion = 0;
    int _hechos = 0;
    int _pasadas = 0;
    int _maquetados = 0;
    mutable int _estimados = 0;
    // Its height was guessed at the width Qt gave it before any layout did.
    mutable bool _adivinado = false;
    bool _pendiente = false;
    bool _seguira = false; // the next part is queued
    // The width the blocks were last placed at; their heights at other widths.
    int _anchoDispuesto = -1;
    int _altoDispuesto = 0;
    mutable AltosPorAncho _altos;
    // Whether each group's blocks were placed at the width the answer was placed at.
    std::vector<bool> _gruposAlDia;
    QPointer<QAbstractScrollArea> _pagina;
    QMetaObject::Connection _desplazamiento;
    bool _corrigiendo = false;
    bool _medicionPedida = false;
    bool _faltanSuplentes = false;
    // A text being written is looked through for its bold marks only where it grew.
    SinMarcaQueCrece _sinMarcaAbierta;
    QWidget *_cabeza = nullptr;
    std::unique_ptr<AlEncenderUnLector> _alEncenderUnLector;
};

} // namespace tavia::chat
