#include "visor_de_pdf.h"

#include "busqueda_en_pdf.h"
#include "marca/iconos.h"
#include "marca/svg.h"
#include "piezas/accesible.h"
#include "piezas/caja.h"
#include "piezas/detalle.h"
#include "piezas/espera.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "runtime/errores.h"
#include "runtime/memoria.h"
#include "tema/franjas.h"
#include "tema/tema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtMath>
#include <QUrl>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace tavia::normativa {

// ---- File names and copies ----------------------------------------------------------------------

namespace {

const QString kSinNombre = u"documento.pdf"_s;

} // namespace

QString nombreDelPdf(const QString &titulo) {
    static const QRegularExpression punto(u"\\s*·\\s*"_s);
    QString r = titulo;
    r.replace(punto, u" "_s);
    for (const QChar c : u"\\/:*?\"<>|"_s)
        r.replace(c, u'-');
    return nombreDeArchivoPdf(r.trimmed() + u".pdf"_s).value_or(kSinNombre);
}

QString nombreParaGuardar(const PdfDelServidor &pdf, const QString &titulo) {
    if (pdf.nombre && !pdf.nombre->isEmpty())
        return nombreDeArchivoPdf(*pdf.nombre).value_or(kSinNombre);
    return nombreDelPdf(titulo);
}

bool guardarCopia(const QByteArray &bytes, const QString &ruta) {
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        return false;
    if (archivo.write(bytes) != bytes.size()) {
        archivo.cancelWriting();
        return false;
    }
    return archivo.commit();
}

namespace {

// The private folder of this run's copies (mode 0700), removed with the program's exit.
QTemporaryDir *carpetaPrivada() {
    static QTemporaryDir *carpeta = [] {
        auto *d = new QTemporaryDir(QDir::tempPath() + u"/tavia-XXXXXX"_s);
        qAddPostRoutine([] { delete carpetaPrivada(); });
        return d;
    }();
    return carpeta;
}

std::function<void(const QString &)> &capturaDeArchivos() {
    static std::function<void(const QString &)> f;
    return f;
}

} // namespace

void capturarAperturasDeArchivos(std::function<void(const QString &ruta)> destino) {
    capturaDeArchivos() = std::move(destino);
}

std::optional<QString> copiaPrivada(const PdfDelServidor &pdf, const QString &titulo) {
    QTemporaryDir *carpeta = carpetaPrivada();
    if (!carpeta || !carpeta->isValid())
        return std::nullopt;
    // Each document has a folder of its own, named by its contents: two documents whose names
    // clean to the same name never write over each other's copy, which another application may
    // hold open, and the same document opened again finds the copy it left.
    const QString huella =
        QString::fromLatin1(QCryptographicHash::hash(pdf.bytes, QCryptographicHash::Sha256).toHex().left(32));
    const QDir privada(carpeta->path());
    if (!privada.exists(huella) &&
        !privada.mkdir(huella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    const QString ruta = privada.filePath(huella + u'/' + nombreParaGuardar(pdf, titulo));
    if (QFileInfo(ruta).isFile())
        return ruta;
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        return std::nullopt;
    archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (archivo.write(pdf.bytes) != pdf.bytes.size()) {
        archivo.cancelWriting();
        return std::nullopt;
    }
    if (!archivo.commit())
        return std::nullopt;
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ruta;
}

QString carpetaParaGuardar() {
    // A folder that does not exist would leave the dialog in the working directory, and a copy
    // written there is lost to the user.
    for (const auto lugar : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString carpeta = QStandardPaths::writableLocation(lugar);
        if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir())
            return carpeta;
    }
    return QDir::homePath();
}

namespace {

// A share that failed: logged, and told in a message over `junto`'s window.
void avisarDeCompartir(QWidget *junto, const QString &mensaje) {
    svc::Errores::anotar(u"Compartir"_s, mensaje);
    // Told where the user is waiting for the file: a line in the log alone would pass for success.
    auto *aviso = new QMessageBox(QMessageBox::Warning, u"Compartir"_s, mensaje, QMessageBox::Ok,
                                  junto ? junto->window() : nullptr);
    aviso->setAttribute(Qt::WA_DeleteOnClose);
    aviso->setTextFormat(Qt::PlainText);
    aviso->open();
}

} // namespace

void compartirPdf(QWidget *junto, const PdfDelServidor &pdf, const QString &titulo) {
    auto *menu = new QMenu(junto);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(u"Compartir el PDF"_s);
    const QString nombre = nombreParaGuardar(pdf, titulo);
    QPointer<QWidget> padre(junto);
    menu->addAction(u"Guardar una copia…"_s, [padre, bytes = pdf.bytes, nombre] {
        const QString carpeta = carpetaParaGuardar();
        const QString ruta =
            QFileDialog::getSaveFileName(padre ? padre->window() : nullptr, u"Guardar una copia"_s,
                                         carpeta + u'/' + nombre, u"Documentos PDF (*.pdf)"_s);
        if (ruta.isEmpty())
            return;
        if (!guardarCopia(bytes, ruta))
            avisarDeCompartir(padre, u"No se pudo guardar la copia del PDF."_s);
    });
    menu->addAction(u"Abrir con otra aplicación"_s, [padre, pdf, titulo] {
        const auto ruta = copiaPrivada(pdf, titulo);
        if (!ruta) {
            avisarDeCompartir(padre, u"No se pudo preparar la copia del PDF."_s);
            return;
        }
        if (capturaDeArchivos())
            capturaDeArchivos()(*ruta);
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(*ruta)))
            avisarDeCompartir(padre, u"No se pudo abrir el PDF con otra aplicación."_s);
    });
    menu->popup(junto ? junto->mapToGlobal(QPoint(0, junto->height())) : QCursor::pos());
}

// ---- The view -----------------------------------------------------------------------------------

namespace {

const QColor kMagenta(0xE8, 0x5A, 0xA6);
constexpr qreal kPuntoAPixel = 96.0 / 72.0;
constexpr qreal kZoomMinimo = 0.25;
constexpr qreal kZoomMaximo = 5;
constexpr QSize kPulgar(44, 26);
// Room around the thumb's chip for its shadow.
constexpr int kMargenDelPulgar = 10;

} // namespace

namespace {

// Views open now. The heap's free memory goes back to the system a moment after the last one
// closes: the pages' pictures are blocks of several MB that the heap keeps while the pages are
// read, and a view that opens again at once finds them.
int vistasAbiertas = 0;
int cierres = 0;
constexpr int kPlazoDeDevolucionMs = 5000;

void abrirVista() {
    ++vistasAbiertas;
}

void cerrarVista() {
    if (--vistasAbiertas > 0)
        return;
    QTimer::singleShot(kPlazoDeDevolucionMs, qApp, [cierre = ++cierres] {
        if (vistasAbiertas == 0 && cierre == cierres)
            svc::memoria::devolverLoLibre();
    });
}

} // namespace

// Renders a document's pages on a thread of its own, one at a time, in the order of the latest
// wishes; what is no longer wished is dropped before it is drawn, since a render cannot be stopped
// once begun. Each picture is handed to `entrega` on the receiver's thread. The engine's calls run
// one at a time behind the library's own lock, so the document is shared with the page's thread.
class DibujanteDePdf {
public:
    using Pedido = std::pair<int, QSize>; // page, size in device pixels
    using Entrega = std::function<void(int pagina, QSize tamano, QImage imagen)>;

    DibujanteDePdf(QPdfDocument *documento, QObject *receptor, Entrega entrega)
        : _documento(documento), _receptor(receptor), _entrega(std::move(entrega)),
          _hilo(QThread::create([this] { _trabajar(); })) {
        _hilo->setObjectName(u"render de PDF"_s);
        _hilo->start();
    }

    // Waits for the page being drawn, if any; nothing reaches the receiver afterwards.
    ~DibujanteDePdf() {
        {
            const std::lock_guard l(_m);
            _parar = true;
        }
        _hay.notify_one();
        _hilo->wait();
    }

    // `vigentes` is everything still wished, first what is wanted first; `nuevos` (part of it) is
    // what was not asked before. Whatever waits and is not among `vigentes` is dropped. The
    // pictures come marked with the screen's pixel ratio `proporcion`.
    void pedir(const QList<Pedido> &vigentes, const QList<Pedido> &nuevos, qreal proporcion) {
        {
            const std::lock_guard l(_m);
            _proporcion = proporcion;
            QList<Pedido> cola;
            cola.reserve(vigentes.size());
            for (const Pedido &p : vigentes)
                if (p != _enCurso && (_cola.contains(p) || nuevos.contains(p)))
                    cola.append(p);
            _cola = std::move(cola);
        }
        _hay.notify_one();
    }

private:
    void _trabajar() {
        const QPdfDocumentRenderOptions opciones = VistaDePdf::opcionesDeRender();
        std::unique_lock l(_m);
        for (;;) {
            _hay.wait(l, [this] { return _parar || !_cola.isEmpty(); });
            if (_parar)
                return;
            _enCurso = _cola.takeFirst();
            const auto [pagina, tamano] = _enCurso;
            l.unlock();
            QImage imagen = _documento->render(pagina, tamano, opciones);
            l.lock();
            _enCurso = {-1, {}};
            if (_parar)
                return;
            // Marked here, while this thread holds the only reference: on a shared picture the
            // mark would copy every pixel.
            imagen.setDevicePixelRatio(_proporcion);
            // Posted under the lock, so that once the destructor holds it nothing more is sent.
            QMetaObject::invokeMethod(
                _receptor,
                [entrega = _entrega, pagina = pagina, tamano = tamano, imagen = std::move(imagen)]() mutable {
                    entrega(pagina, tamano, std::move(imagen));
                },
                Qt::QueuedConnection);
        }
    }

    QPdfDocument *const _documento = nullptr;
    QObject *const _receptor = nullptr;
    const Entrega _entrega;
    std::mutex _m;
    std::condition_variable _hay;
    QList<Pedido> _cola;
    Pedido _enCurso{-1, {}};
    qreal _proporcion = 1;
    bool _parar = false;
    const std::unique_ptr<QThread> _hilo;
};

VistaDePdf::VistaDePdf(QPdfDocument *documento, int primeraPagina, QWidget *padre)
    : QAbstractScrollArea(padre), _documento(documento) {
    if (documento)
        _dibujante = std::make_unique<DibujanteDePdf>(documento, this,
                                                      [this](int pagina, QSize tamano, QImage imagen) {
                                                          _alRenderizar(pagina, tamano, std::move(imagen));
                                                      });
    _imagenes.setMaxCost(int(kBytesEnCache / 1024));
    abrirVista();
    const int n = documento ? documento->pageCount() : 0;
    _primera = std::clamp(primeraPagina, 1, std::max(1, n)) - 1;
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The arrows and the page keys move the document: the keyboard's ring shows where they go.
    rodearAlEnfocar(this);
    viewport()->setMouseTracking(true);
    // The paint covers the whole viewport: nothing is filled under it first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    setAccessibleName(u"Documento PDF"_s);
    seguirAlTema(this, [this] {
        _pulgar = {};
        viewport()->update();
    });
    _medir();
}

VistaDePdf::~VistaDePdf() {
    // The thread stops before anything it hands pictures to goes.
    _dibujante.reset();
    _imagenes.clear();
    cerrarVista();
}

qint64 VistaDePdf::_clave(int pagina, QSize tamano) {
    return (qint64(pagina) << 40) ^ (qint64(tamano.width()) << 20) ^ qint64(tamano.height());
}

QList<std::pair<int, QSize>> VistaDePdf::imagenes() const {
    QList<std::pair<int, QSize>> r;
    for (const qint64 clave : _imagenes.keys())
        r.append({int(clave >> 40), QSize(int((clave >> 20) & 0xFFFFF), int(clave & 0xFFFFF))});
    return r;
}

QPdfDocumentRenderOptions VistaDePdf::opcionesDeRender() {
    QPdfDocumentRenderOptions opciones;
    opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    return opciones;
}

bool VistaDePdf::_cerca(int pagina) const {
    return pagina >= _cercanas.first && pagina <= _cercanas.second;
}

qreal VistaDePdf::_escala() const {
    return _zoom * kPuntoAPixel;
}

QSize VistaDePdf::_tamanoDeRender(int i, qreal dpr) const {
    const QSizeF pixeles = _paginas[i].size() * dpr;
    const qreal bytes = 4 * pixeles.width() * pixeles.height();
    if (bytes <= kBytesPorPagina)
        return pixeles.toSize();
    return (pixeles * std::sqrt(kBytesPorPagina / bytes)).toSize().boundedTo(pixeles.toSize());
}

void VistaDePdf::_medir() {
    _paginas.clear();
    const int n = _documento ? _documento->pageCount() : 0;
    // Every size asked of the document waits on the engine's one lock, which the renderer holds
    // while it draws: the sizes are read once, not at every resize or zoom.
    if (_tamanos.size() != n) {
        _tamanos.clear();
        _tamanos.reserve(n);
        for (int i = 0; i < n; ++i)
            _tamanos.append(_documento->pagePointSize(i));
    }
    qreal anchoMaximo = 0;
    for (const QSizeF &s : std::as_const(_tamanos))
        anchoMaximo = std::max(anchoMaximo, s.width());
    if (_ajustarAlAncho && anchoMaximo > 0 && viewport()->width() > 0)
        _zoom = std::clamp((viewport()->width() - 2.0 * kEntrePaginas) / (anchoMaximo * kPuntoAPixel),
                           kZoomMinimo, 1.5);
    const qreal escala = _escala();
    const qreal ancho = std::max<qreal>(viewport()->width(), anchoMaximo * escala + 2 * kEntrePaginas);
    qreal y = kEntrePaginas;
    for (int i = 0; i < n; ++i) {
        const QSizeF s = _tamanos[i] * escala;
        _paginas.append(QRectF(QPointF(std::round((ancho - s.width()) / 2), std::round(y)), s));
        y += s.height() + kEntrePaginas;
    }
    _total = QSizeF(ancho, y);
    verticalScrollBar()->setRange(0, std::max(0, qCeil(_total.height()) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(48);
    horizontalScrollBar()->setRange(0, std::max(0, qCeil(_total.width()) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(48);
}

QRectF VistaDePdf::cajaDePagina(int i) const {
    return i >= 0 && i < _paginas.size() ? _paginas[i] : QRectF();
}

int VistaDePdf::paginaActual() const {
    if (_paginas.isEmpty())
        return 0;
    const qreal medio = verticalScrollBar()->value() + viewport()->height() / 2.0;
    const auto it = std::lower_bound(_paginas.begin(), _paginas.end(), medio,
                                     [](const QRectF &r, qreal y) { return r.bottom() + kEntrePaginas < y; });
    return int(std::min<qsizetype>(it - _paginas.begin(), _paginas.size() - 1));
}

void VistaDePdf::irAPagina(int i) {
    if (_paginas.isEmpty())
        return;
    i = std::clamp(i, 0, int(_paginas.size()) - 1);
    verticalScrollBar()->setValue(qRound(_paginas[i].top() - kEntrePaginas));
}

void VistaDePdf::setBuscador(BuscadorDePdf *buscador) {
    if (_buscador)
        disconnect(_buscador, nullptr, this, nullptr);
    _buscador = buscador;
    if (!buscador)
        return;
    connect(buscador, &BuscadorDePdf::cambio, viewport(), qOverload<>(&QWidget::update));
    connect(buscador, &BuscadorDePdf::irA, this, [this](int pagina, QRectF caja) {
        if (pagina < 0 || pagina >= _paginas.size())
            return;
        const QRectF r(_paginas[pagina].topLeft() + caja.topLeft() * _escala(), caja.size() * _escala());
        const QRectF visible(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                             viewport()->width(), viewport()->height());
        if (!visible.contains(r)) {
            verticalScrollBar()->setValue(qRound(r.center().y() - viewport()->height() / 2.0));
            if (r.left() < visible.left() || r.right() > visible.right())
                horizontalScrollBar()->setValue(qRound(r.center().x() - viewport()->width() / 2.0));
        }
        viewport()->update();
    });
    viewport()->update();
}

void VistaDePdf::setZoom(qreal zoom, std::optional<QPointF> alrededor) {
    zoom = std::clamp(zoom, kZoomMinimo, kZoomMaximo);
    if (_paginas.isEmpty()) {
        _zoom = zoom;
        _ajustarAlAncho = false;
        _medir();
        return;
    }
    const QPointF punto = alrededor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const QPointF enDoc = punto + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    int pagina = int(_paginas.size()) - 1;
    for (int i = 0; i < _paginas.size(); ++i)
        if (_paginas[i].bottom() + kEntrePaginas >= enDoc.y()) {
            pagina = i;
            break;
        }
    const QPointF enPuntos = (enDoc - _paginas[pagina].topLeft()) / _escala();
    const QScopedValueRollback recolocando(_recolocando, true);
    _zoom = zoom;
    _ajustarAlAncho = false;
    _medir();
    const QPointF nuevo = _paginas[pagina].topLeft() + enPuntos * _escala();
    horizontalScrollBar()->setValue(qRound(nuevo.x() - punto.x()));
    verticalScrollBar()->setValue(qRound(nuevo.y() - punto.y()));
    viewport()->update();
}

void VistaDePdf::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    const QScopedValueRollback recolocando(_recolocando, true);
    if (!_colocada && viewport()->width() > 0 && viewport()->height() > 0) {
        _medir();
        irAPagina(_primera);
        _colocada = true;
        return;
    }
    // Keep the same place of the same page at the top while the width is followed.
    const int pagina = _paginas.isEmpty() ? 0 : paginaActual();
    const qreal dentro =
        _paginas.isEmpty() ? 0 : (verticalScrollBar()->value() - _paginas[pagina].top()) / _escala();
    _medir();
    if (!_paginas.isEmpty())
        verticalScrollBar()->setValue(qRound(_paginas[pagina].top() + dentro * _escala()));
}

bool VistaDePdf::conImagen(int i) const {
    if (i < 0 || i >= _paginas.size())
        return false;
    return _imagenes.contains(_clave(i, _tamanoDeRender(i, viewport()->devicePixelRatioF())));
}

void VistaDePdf::scrollContentsBy(int, int dy) {
    // Where the reader goes; the view put back in place after a resize or a zoom goes nowhere.
    if (dy != 0 && !_recolocando)
        _haciaAbajo = dy < 0;
    // Asked at once, not at the paint this brings: the render thread starts while the window lays
    // out and paints. Not while the pages are measured again, whose passing places are never shown.
    if (!_recolocando && _colocada && isVisible())
        _pedirVisibles();
    viewport()->update();
}

void VistaDePdf::_pedirVisibles() {
    if (!_documento || _paginas.isEmpty())
        return;
    const qreal dpr = viewport()->devicePixelRatioF();
    const qreal arriba = verticalScrollBar()->value();
    const qreal abajo = arriba + viewport()->height();
    int primera = -1;
    int ultima = -1;
    // A page that only touches an edge shows nothing: the one above a page gone to is not held.
    for (int i = 0; i < _paginas.size(); ++i) {
        if (_paginas[i].bottom() <= arriba)
            continue;
        if (_paginas[i].top() >= abajo)
            break;
        if (primera < 0)
            primera = i;
        ultima = i;
    }
    if (primera < 0)
        return;
    // Pictures are held for the pages on screen and one page ahead in the direction of the scroll:
    // the render thread draws that one while the page before it is handed to this thread. None is
    // held behind: each picture is made in the block of one let go, and the fewer are held, the
    // more recently that block was written and the more of it is still in the processor's cache
    // (a page at 192 dpi is 14 MB). A page left behind is drawn again in a few milliseconds when
    // the reader turns back, as it becomes the page ahead. The page ahead is asked only when its
    // picture fits in the cache with the others: the cache is never asked to hold more than its
    // cap, so none of the pictures wanted pushes another out.
    const auto bytesDe = [&](int i) {
        const QSize s = _tamanoDeRender(i, dpr);
        return qint64(4) * s.width() * s.height();
    };
    qint64 bytes = 0;
    for (int i = primera; i <= ultima; ++i)
        bytes += bytesDe(i);
    const int adelante = _haciaAbajo ? ultima + 1 : primera - 1;
    const bool conAdelante =
        adelante >= 0 && adelante < _paginas.size() && bytes + bytesDe(adelante) <= kBytesEnCache;
    _cercanas = {primera, ultima};
    if (conAdelante)
        (_haciaAbajo ? _cercanas.second : _cercanas.first) = adelante;
    // A picture far from the view, or of another zoom, is let go at once: a page is drawn again in
    // less time than the fresh memory for one more held picture costs, and the blocks let go are
    // the ones the next pictures are made in.
    for (const qint64 clave : _imagenes.keys()) {
        const int pagina = int(clave >> 40);
        if (!_cerca(pagina) || clave != _clave(pagina, _tamanoDeRender(pagina, dpr)))
            _imagenes.remove(clave);
    }
    if (!_dibujante)
        return;
    // What shows first, then the page ahead: after a jump the page looked at arrives first.
    QList<DibujanteDePdf::Pedido> vigentes;
    QList<DibujanteDePdf::Pedido> nuevos;
    const auto querer = [&](int i) {
        if (i < 0 || i >= _paginas.size())
            return;
        const QSize tamano = _tamanoDeRender(i, dpr);
        if (_imagenes.contains(_clave(i, tamano)))
            return;
        vigentes.append({i, tamano});
        if (_pedidos.value(i) != tamano)
            nuevos.append({i, tamano});
    };
    for (int i = primera; i <= ultima; ++i)
        querer(i);
    if (conAdelante)
        querer(adelante);
    if (nuevos.isEmpty() && vigentes.size() == _pedidos.size())
        return;
    _pedidos.clear();
    for (const auto &[pagina, tamano] : std::as_const(vigentes))
        _pedidos.insert(pagina, tamano);
    _dibujante->pedir(vigentes, nuevos, dpr);
}

void VistaDePdf::_alRenderizar(int pagina, QSize tamano, QImage imagen) {
    const auto pedido = _pedidos.constFind(pagina);
    // A render cannot be stopped: what arrives for a page scrolled away or another zoom is dropped.
    if (pedido == _pedidos.cend() || *pedido != tamano)
        return;
    _pedidos.erase(pedido);
    if (pagina >= _paginas.size() || !_cerca(pagina) ||
        _tamanoDeRender(pagina, viewport()->devicePixelRatioF()) != tamano)
        return;
    const QRectF visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
    const bool seVe = _paginas[pagina].intersects(visible);
    auto *copia = new QImage(std::move(imagen));
    // Marked by the renderer as asked; only a picture asked before the screen's ratio changed is
    // marked again here, which copies its pixels.
    if (const qreal dpr = viewport()->devicePixelRatioF(); dpr != copia->devicePixelRatio())
        copia->setDevicePixelRatio(dpr);
    const qint64 clave = _clave(pagina, tamano);
    const qint64 bytes = copia->sizeInBytes();
    // A picture the cache cannot take is deleted by it at once.
    if (!_imagenes.insert(clave, copia, int(std::max<qint64>(1, bytes / 1024))))
        return;
    // A page rendered ahead is drawn when it scrolls in; painting now would redraw the same.
    if (seVe)
        viewport()->update(_paginas[pagina].translated(-visible.topLeft()).toAlignedRect());
}

const QImage &VistaDePdf::_fondoDelPulgar(qreal dpr) {
    if (!_pulgar.isNull() && _pulgar.devicePixelRatio() == dpr)
        return _pulgar;
    // Drawn once, not at every paint: the thumb is painted at every step of a scroll, and its
    // shadow is six antialiased shapes, each handed to the painter's pool of threads.
    const Colores &c = Colores::de();
    const QSize tamano = kPulgar + 2 * QSize(kMargenDelPulgar, kMargenDelPulgar);
    QImage imagen(tamano * dpr, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pulgar =
        QRectF(QPointF(kMargenDelPulgar, kMargenDelPulgar), QSizeF(kPulgar)).adjusted(0.5, 0.5, -0.5, -0.5);
    enFranjas(p, QRectF(QPointF(), QSizeF(tamano)), 12, [&] {
        // A soft shadow: rings of fading black around the chip.
        for (int k = 6; k >= 1; --k) {
            QPainterPath sombra;
            sombra.addRoundedRect(pulgar.adjusted(-k, -k + 2, k, k + 2), 8 + k, 8 + k);
            p.fillPath(sombra, QColor(0, 0, 0, int(0.25 * 255 / 6.0 * (7 - k) / 3.5)));
        }
        QPainterPath chip;
        chip.addRoundedRect(pulgar, 8, 8);
        p.fillPath(chip, c.superficie);
        p.setPen(QPen(c.borde, 1));
        p.drawPath(chip);
    });
    p.end();
    _pulgar = std::move(imagen);
    return _pulgar;
}

QRect VistaDePdf::cajaDelPulgar() const {
    const int alto = viewport()->height();
    const int maximo = verticalScrollBar()->maximum();
    const int y =
        maximo > 0 ? qRound(qreal(verticalScrollBar()->value()) / maximo * (alto - kPulgar.height())) : 0;
    return QRect(QPoint(viewport()->width() - 2 - kPulgar.width(), y), kPulgar);
}

void VistaDePdf::paintEvent(QPaintEvent *) {
    // Asked before painting, so the render thread works while this one paints.
    _pedirVisibles();
    QPainter p(viewport());
    const Colores &c = Colores::de();
    p.fillRect(viewport()->rect(), c.hundido);
    const QPointF desplazamiento(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF visible(desplazamiento, viewport()->size());
    const qreal dpr = viewport()->devicePixelRatioF();
    for (int i = 0; i < _paginas.size(); ++i) {
        if (_paginas[i].bottom() < visible.top())
            continue;
        if (_paginas[i].top() > visible.bottom())
            break;
        const QRectF caja = _paginas[i].translated(-desplazamiento);
        p.fillRect(caja, Qt::white);
        // The picture is drawn pixel for pixel at the page's corner: stretching it over the page's
        // fractional size would resample every pixel on every paint. Only a page too large for
        // one picture at its zoom is stretched from a smaller one.
        const QSize tamano = _tamanoDeRender(i, dpr);
        if (const QImage *imagen = _imagenes.object(_clave(i, tamano))) {
            if (tamano == (_paginas[i].size() * dpr).toSize()) {
                p.drawImage(caja.topLeft(), *imagen);
            } else {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(caja, *imagen);
                p.restore();
            }
        }
        if (_buscador) {
            for (const auto &[r, actual] : _buscador->cajasDe(i)) {
                QColor color = kMagenta;
                color.setAlphaF(actual ? 0.55f : 0.25f);
                p.fillRect(QRectF(caja.topLeft() + r.topLeft() * _escala(), r.size() * _escala()), color);
            }
        }
    }
    if (!_paginas.isEmpty()) {
        const QRect pulgar = cajaDelPulgar();
        p.drawImage(pulgar.topLeft() - QPoint(kMargenDelPulgar, kMargenDelPulgar), _fondoDelPulgar(dpr));
        const Estilo mono = Letra::mono(11);
        p.setFont(mono.fuente);
        p.setPen(c.tintaMedia);
        p.drawText(QRectF(pulgar).adjusted(0.5, 0.5, -0.5, -0.5), Qt::AlignCenter,
                   QString::number(paginaActual() + 1));
    }
}

void VistaDePdf::wheelEvent(QWheelEvent *e) {
    if (e->modifiers() & Qt::ControlModifier) {
        const qreal pasos = e->angleDelta().y() / 120.0;
        if (pasos != 0)
            setZoom(_zoom * std::pow(1.1, pasos), e->position());
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void VistaDePdf::keyPressEvent(QKeyEvent *e) {
    if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            setZoom(_zoom * 1.25);
            return;
        case Qt::Key_Minus:
            setZoom(_zoom / 1.25);
            return;
        case Qt::Key_0: {
            // Back to the width of the view, the same place of the same page in the middle.
            const QScopedValueRollback recolocando(_recolocando, true);
            const qreal medio = viewport()->height() / 2.0;
            const int pagina = paginaActual();
            const qreal dentro =
                _paginas.isEmpty()
                    ? 0
                    : (verticalScrollBar()->value() + medio - _paginas[pagina].top()) / _escala();
            _ajustarAlAncho = true;
            _medir();
            if (!_paginas.isEmpty())
                verticalScrollBar()->setValue(qRound(_paginas[pagina].top() + dentro * _escala() - medio));
            viewport()->update();
            return;
        }
        default:
            break;
        }
    }
    switch (e->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    case Qt::Key_Space:
        verticalScrollBar()->triggerAction(e->modifiers() & Qt::ShiftModifier
                                               ? QScrollBar::SliderPageStepSub
                                               : QScrollBar::SliderPageStepAdd);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool VistaDePdf::viewportEvent(QEvent *e) {
    switch (e->type()) {
    case QEvent::NativeGesture: {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            setZoom(_zoom * (1 + g->value()), g->position());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() == Qt::LeftButton && cajaDelPulgar().contains(m->position().toPoint())) {
            _arrastrandoPulgar = true;
            _desdeDelPulgar = m->position().toPoint().y() - cajaDelPulgar().top();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (_arrastrandoPulgar) {
            const int recorrido = std::max(1, viewport()->height() - kPulgar.height());
            const qreal t = (m->position().y() - _desdeDelPulgar) / recorrido;
            verticalScrollBar()->setValue(qRound(std::clamp(t, 0.0, 1.0) * verticalScrollBar()->maximum()));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (std::exchange(_arrastrandoPulgar, false))
            return true;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---- The page -----------------------------------------------------------------------------------

namespace {

// A small square button of the bar: an icon in a 30 × 30 area, dimmed while it has nothing to do.
class BotonDeIcono : public Pulsable {
public:
    BotonDeIcono(const QString &icono, const QString &etiqueta, std::function<void()> alPulsar)
        : Pulsable(nullptr, std::move(alPulsar), etiqueta, 44),
          _svg(new Svg(iconoSvg(icono), {{u"c"_s, &Colores::tintaMedia}}, 14)) {
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(8, 0, 8, 0);
        fila->addWidget(_svg, 0, Qt::AlignCenter);
        setFixedWidth(30);
        setRadioDelFoco(8);
    }
    void setActivo(bool activo) {
        setEnabled(activo);
        _svg->setColores({{u"c"_s, activo ? Tinta(&Colores::tintaMedia) : Tinta(&Colores::apagado)}});
    }

private:
    Svg *_svg = nullptr;
};

Caja *cajaDeBoton(QWidget *hijo, const QMarginsF &relleno, qreal radio) {
    return new Caja(hijo, {.relleno = &Colores::acentoTenue, .borde = &Colores::borde, .radio = radio},
                    relleno);
}

// The drawn box keeps its own height, centred in the taller tap target.
QWidget *alCentro(QWidget *caja) {
    auto *w = new QWidget;
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(caja, 0, Qt::AlignCenter);
    return w;
}

// The search bar's and header's bottom line.
class ConLineaAbajo : public QWidget {
public:
    ConLineaAbajo() { seguirAlTema(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), Colores::de().bordeSuave);
    }
};

} // namespace

VisorDePdf::VisorDePdf(QString titulo, Cargar cargar, std::optional<int> pagina, QWidget *padre)
    : QWidget(padre), _titulo(std::move(titulo)), _cargar(std::move(cargar)), _pagina(pagina) {
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // Header: the way back and the title, then the buttons at the bottom right.
    auto *cabecera = new ConLineaAbajo;
    auto *fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(new CabeceraDeDetalle(_titulo, false, u"Volver"_s), 1);
    auto *botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 16, 11);
    botones->setSpacing(8);
    auto *lupa = new Svg(iconoSvg(u"lupa"), {{u"c"_s, &Colores::tintaMedia}}, 15);
    auto *cajaLupa = cajaDeBoton(lupa, QMarginsF(9.5, 8.5, 9.5, 8.5), 9);
    cajaLupa->setFixedSize(34, 32);
    _botonBuscar = new Pulsable(
        alCentro(cajaLupa), [this] { abrirBusqueda(); }, u"Buscar en el PDF"_s, 44);
    _botonBuscar->setRadioDelFoco(9);
    auto *compartir = new QWidget;
    auto *filaCompartir = new QHBoxLayout(compartir);
    filaCompartir->setContentsMargins(0, 0, 0, 0);
    filaCompartir->setSpacing(6);
    filaCompartir->addWidget(new Svg(iconoSvg(u"flecha_hacia_fuera"), {{u"c"_s, &Colores::tintaMedia}}, 14),
                             0, Qt::AlignVCenter);
    filaCompartir->addWidget(
        new Texto(u"Compartir"_s, Letra::manrope(12, {.color = &Colores::tintaMedia, .peso = 600})), 0,
        Qt::AlignVCenter);
    _botonCompartir = new Pulsable(
        alCentro(cajaDeBoton(compartir, QMarginsF(12, 7, 12, 7), 9)),
        [this] {
            if (_pdf)
                compartirPdf(_botonCompartir, *_pdf, _titulo);
        },
        u"Compartir el PDF"_s, 44);
    _botonCompartir->setRadioDelFoco(9);
    botones->addWidget(_botonBuscar, 0, Qt::AlignBottom);
    botones->addWidget(_botonCompartir, 0, Qt::AlignBottom);
    fila->addLayout(botones);
    fila->setAlignment(botones, Qt::AlignBottom);
    columna->addWidget(cabecera);

    // The search bar. Closed, it gives the keyboard back to the button that opened it.
    _barra = new ConLineaAbajo;
    accesible::pasaA(_barra, _botonBuscar);
    auto *barra = new QHBoxLayout(_barra);
    barra->setContentsMargins(16, 8, 10, 8);
    barra->setSpacing(0);
    barra->addWidget(new Svg(iconoSvg(u"lupa"), {{u"c"_s, &Colores::apagado}}, 14));
    barra->addSpacing(8);
    _campo = new QLineEdit;
    _campo->setFrame(false);
    _campo->setPlaceholderText(u"Buscar en el documento"_s);
    _campo->setAccessibleName(u"Buscar en el documento"_s);
    _campo->setFont(Letra::manrope(13.5).fuente);
    _campo->installEventFilter(this);
    const auto pintarCampo = [this] {
        const Colores &c = Colores::de();
        QPalette pal = _campo->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, c.tinta);
        pal.setColor(QPalette::PlaceholderText, c.apagado);
        pal.setColor(QPalette::Highlight, conOpacidad(c.magenta, 0.3));
        _campo->setPalette(pal);
    };
    pintarCampo();
    seguirAlTema(_campo, pintarCampo);
    barra->addWidget(_campo, 1);
    _estadoBusqueda = new Texto({}, Letra::mono(10.5, {.color = &Colores::apagado}));
    barra->addSpacing(8);
    barra->addWidget(_estadoBusqueda, 0, Qt::AlignVCenter);
    barra->addSpacing(4);
    _anterior = new BotonDeIcono(u"chevron_arriba"_s, u"Anterior"_s, [this] {
        if (_buscador)
            _buscador->anterior();
    });
    _siguiente = new BotonDeIcono(u"chevron_abajo"_s, u"Siguiente"_s, [this] {
        if (_buscador)
            _buscador->siguiente();
    });
    _cerrar = new BotonDeIcono(u"cruz"_s, u"Cerrar la búsqueda"_s, [this] { cerrarBusqueda(); });
    barra->addWidget(_anterior);
    barra->addWidget(_siguiente);
    barra->addWidget(_cerrar);
    connect(_campo, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (_buscador)
            _buscador->buscar(patronDeBusqueda(t));
        _actualizarBarra();
    });
    columna->addWidget(_barra);

    _cuerpo = new QWidget;
    auto *cuerpo = new QVBoxLayout(_cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(_cuerpo, 1);

    const auto fondo = [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Colores::de().fondo);
        setPalette(pal);
    };
    fondo();
    seguirAlTema(this, fondo);
    qApp->installEventFilter(this);
    traer();
}

VisorDePdf::~VisorDePdf() {
    _soltarDocumento();
}

VisorDePdf::Estado VisorDePdf::estado() const {
    if (_pdf && _vista)
        return Estado::documento;
    return _fallido ? Estado::fallido : Estado::esperando;
}

void VisorDePdf::traer() {
    _traer();
}

void VisorDePdf::_soltarDocumento() {
    // Whatever reads the document goes before it, and the document before its bytes.
    delete _buscador;
    _buscador = nullptr;
    if (_contenido == _vista)
        _contenido = nullptr;
    delete _vista;
    _vista = nullptr;
    delete _documento;
    _documento = nullptr;
    _bytes.reset();
}

QCoro::Task<> VisorDePdf::_traer() {
    const int generacion = ++_generacion;
    _soltarDocumento();
    _pdf.reset();
    _fallido = false;
    _buscar = false;
    _campo->clear();
    _mostrar();
    QPointer<VisorDePdf> yo(this);
    // The loader is copied: this page may close while it runs.
    Cargar cargar = _cargar;
    std::optional<PdfDelServidor> pdf;
    std::exception_ptr fallo;
    try {
        if (cargar)
            pdf = co_await cargar();
    } catch (...) {
        fallo = std::current_exception();
    }
    if (fallo)
        svc::Errores::anotar(fallo);
    if (!yo || generacion != _generacion)
        co_return;
    if (pdf) {
        _bytes = std::make_unique<QBuffer>();
        _bytes->setData(pdf->bytes);
        _bytes->open(QIODevice::ReadOnly);
        _documento = new QPdfDocument(this);
        _documento->load(_bytes.get());
        if (_documento->status() != QPdfDocument::Status::Ready || _documento->pageCount() < 1) {
            // Unreadable or locked by a password.
            delete _documento;
            _documento = nullptr;
            _bytes.reset();
            pdf.reset();
        }
    }
    _pdf = std::move(pdf);
    _fallido = !_pdf;
    if (_pdf)
        _vista = new VistaDePdf(_documento, _pagina.value_or(1));
    _mostrar();
    if (_vista)
        _alEstarListo();
}

void VisorDePdf::_alEstarListo() {
    if (_buscador || !_documento)
        return;
    _buscador = new BuscadorDePdf(_documento, this);
    connect(_buscador, &BuscadorDePdf::cambio, this, &VisorDePdf::_actualizarBarra);
    _vista->setBuscador(_buscador);
    _actualizarBarra();
}

void VisorDePdf::_mostrar() {
    auto *cuerpo = static_cast<QVBoxLayout *>(_cuerpo->layout());
    if (_contenido) {
        cuerpo->removeWidget(_contenido);
        // The retry that got here may be running inside it: it goes once the event is over.
        if (_contenido != _vista) {
            _contenido->hide();
            _contenido->deleteLater();
        }
    }
    _contenido = nullptr;
    _reintentar = nullptr;
    if (_vista) {
        cuerpo->setContentsMargins(0, 0, 0, 0);
        cuerpo->addWidget(_vista);
        _contenido = _vista;
        if (isVisible())
            _vista->setFocus();
    } else if (_fallido) {
        auto *dentro = new QWidget;
        auto *fila = new QHBoxLayout(dentro);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(12);
        fila->addWidget(
            new Texto(u"No se pudo abrir el documento."_s, Letra::manrope(12.5, {.color = &Colores::texto})),
            1, Qt::AlignVCenter);
        auto *rotulo =
            new Texto(u"Reintentar"_s, Letra::manrope(11.5, {.color = &Colores::tintaMedia, .peso = 600}));
        _reintentar = new Pulsable(
            alCentro(new Caja(rotulo,
                              {.relleno = &Colores::acentoTenue, .borde = &Colores::borde, .radio = 8},
                              QMarginsF(12, 7, 12, 7))),
            [this] { traer(); }, u"Reintentar"_s, 44);
        _reintentar->setRadioDelFoco(8);
        fila->addWidget(_reintentar, 0, Qt::AlignVCenter);
        _contenido =
            new Caja(dentro, {.relleno = &Colores::hundido, .borde = &Colores::bordeSuave, .radio = 11},
                     QMarginsF(15, 15, 15, 15));
        cuerpo->setContentsMargins(16, 16, 16, 16);
        cuerpo->addWidget(_contenido, 0, Qt::AlignTop);
    } else {
        // Made anew for each fetch, so its 15 s limit starts again.
        _contenido = new EsperaConTope(
            [this] { traer(); },
            new Texto(u"Abriendo el documento…"_s, Letra::manrope(13, {.color = &Colores::apagado})));
        cuerpo->setContentsMargins(16, 16, 16, 16);
        cuerpo->addWidget(_contenido, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    _actualizarBarra();
}

void VisorDePdf::_actualizarBarra() {
    const bool conDocumento = _vista != nullptr;
    _botonCompartir->setVisible(conDocumento);
    _botonBuscar->setVisible(conDocumento && _buscador && !_buscar);
    _barra->setVisible(conDocumento && _buscador && _buscar);
    const bool hay = _buscador && !_buscador->coincidencias().isEmpty();
    static_cast<BotonDeIcono *>(_anterior)->setActivo(hay);
    static_cast<BotonDeIcono *>(_siguiente)->setActivo(hay);
    const QString estado = estadoDeLaBusqueda();
    _estadoBusqueda->setTexto(estado);
    _estadoBusqueda->setVisible(!estado.isEmpty());
}

QString VisorDePdf::estadoDeLaBusqueda() const {
    if (!_buscador)
        return {};
    return estadoDeBusqueda(_campo->text(), _buscador->buscando(), int(_buscador->coincidencias().size()),
                            _buscador->actual());
}

void VisorDePdf::abrirBusqueda() {
    if (!_buscador || !_vista)
        return;
    if (!_buscar) {
        QWidget *foco = QApplication::focusWidget();
        _antesDeBuscar = foco && isAncestorOf(foco) ? foco : nullptr;
    }
    _buscar = true;
    _actualizarBarra();
    _campo->setFocus(Qt::ShortcutFocusReason);
}

void VisorDePdf::cerrarBusqueda() {
    if (_buscador)
        _buscador->limpiar();
    const bool teniaFoco = _barra->isAncestorOf(QApplication::focusWidget());
    _campo->clear();
    _buscar = false;
    _actualizarBarra();
    if (!teniaFoco)
        return;
    // Back where the search was asked from: its button, or what had the keyboard for Ctrl+F.
    QWidget *antes = _antesDeBuscar;
    if (antes && antes->isVisible() && antes->isEnabled())
        antes->setFocus(Qt::OtherFocusReason);
    else if (_vista)
        _vista->setFocus(Qt::OtherFocusReason);
}

void VisorDePdf::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::Find) && _buscador) {
        abrirBusqueda();
        return;
    }
    if (e->key() == Qt::Key_Escape && _buscar) {
        cerrarBusqueda();
        return;
    }
    // The zoom keys work from anywhere on the page, not only from the document.
    if (_vista && (e->modifiers() & Qt::ControlModifier) &&
        (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal || e->key() == Qt::Key_Minus ||
         e->key() == Qt::Key_0)) {
        QCoreApplication::sendEvent(_vista, e);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool VisorDePdf::eventFilter(QObject *o, QEvent *e) {
    // Escape closes the search before the program's own Escape takes the page away.
    if (e->type() == QEvent::KeyPress && _buscar && o->isWidgetType() &&
        (o == this || isAncestorOf(static_cast<QWidget *>(o)))) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            cerrarBusqueda();
            return true;
        }
    }
    if (o == _campo && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (_buscador)
                _buscador->siguiente();
            _campo->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void VisorDePdf::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!isAncestorOf(QApplication::focusWidget())) {
        if (_vista)
            _vista->setFocus();
        else
            setFocus();
    }
}

} // namespace tavia::normativa
