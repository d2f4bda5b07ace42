#pragma once

#include "proxy/pdf_del_servidor.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPdfDocument;

namespace tavia {
class EsperaConTope;
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::normativa {

class BuscadorDePdf;
class DibujanteDePdf;

// The file name made from a title: " · " becomes a blank, characters that file systems refuse
// become "-", then ".pdf", all made a clean PDF name (`nombreDeArchivoPdf`); "documento.pdf" when
// nothing is left.
QString nombreDelPdf(const QString &titulo);
// The name a document is saved or opened under: the server's, else the title's, made clean.
QString nombreParaGuardar(const PdfDelServidor &pdf, const QString &titulo);

// Writes the bytes to `ruta` whole or not at all.
bool guardarCopia(const QByteArray &bytes, const QString &ruta);
// A copy only this user can read, in a private folder that is removed when the program exits,
// inside a folder of the document's own (named by a hash of its bytes), so that the same document
// opened again reuses its copy; its path, or none when it could not be written.
std::optional<QString> copiaPrivada(const PdfDelServidor &pdf, const QString &titulo);

// Where "Guardar una copia…" starts: the downloads folder, else the documents folder, else home;
// only a folder that exists, never the program's working directory.
QString carpetaParaGuardar();

// Offers the document: "Guardar una copia…" (a file dialog in the downloads folder) and "Abrir
// con otra aplicación" (the private copy, opened by the desktop). `junto` anchors the menu.
void compartirPdf(QWidget *junto, const PdfDelServidor &pdf, const QString &titulo);

// The pages of a document one under another, rendered only around what shows, at the screen's
// pixel ratio, zoomed around the pointer (Ctrl+wheel, Ctrl and +, -, 0, pinch), with a thumb on
// the right edge that shows the page. Pages are rendered on a thread of the view's own, which
// reads the document until the view is gone: the document must outlive the view.
class VistaDePdf : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kEntrePaginas = 12;
    static constexpr qint64 kBytesEnCache = 160ll * 1024 * 1024;
    // The largest picture of one page: the pages on screen and the one ahead fit in the cache
    // together. A page larger than that at its zoom is drawn from a smaller picture, stretched.
    static constexpr qint64 kBytesPorPagina = kBytesEnCache / 4;

    explicit VistaDePdf(QPdfDocument *documento, int primeraPagina = 1, QWidget *padre = nullptr);
    ~VistaDePdf() override;

    void setBuscador(BuscadorDePdf *buscador);
    qreal zoom() const { return _zoom; }
    void setZoom(qreal zoom, std::optional<QPointF> alrededor = std::nullopt);
    // The page now at the middle of the view (0-based).
    int paginaActual() const;
    // Where page i's top-left stands in the document's pixels.
    QRectF cajaDePagina(int i) const;
    void irAPagina(int i);
    // Pages whose image is waiting for the render thread.
    int pendientes() const { return int(_pedidos.size()); }
    // Whether page i's picture at the current zoom is held.
    bool conImagen(int i) const;
    // The pictures held, each by its page and its size in device pixels.
    QList<std::pair<int, QSize>> imagenes() const;
    // How pages are asked of the engine: annotations and forms drawn.
    static QPdfDocumentRenderOptions opcionesDeRender();
    QRect cajaDelPulgar() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _medir();
    void _pedirVisibles();
    void _alRenderizar(int pagina, QSize tamano, QImage imagen);
    const QImage &_fondoDelPulgar(qreal dpr);
    qreal _escala() const; // document pixels per page point
    // The size in device pixels of page i's picture at the current zoom.
    QSize _tamanoDeRender(int i, qreal dpr) const;
    bool _cerca(int pagina) const;
    static qint64 _clave(int pagina, QSize tamano);

    QPointer<QPdfDocument> _documento;
    std::unique_ptr<DibujanteDePdf> _dibujante;
    QPointer<BuscadorDePdf> _buscador;
    QList<QSizeF> _tamanos; // of each page, in points
    QList<QRectF> _paginas; // in document pixels at the current zoom
    QSizeF _total;
    qreal _zoom = 1;
    bool _ajustarAlAncho = true;
    int _primera = 0;
    bool _colocada = false;
    bool _recolocando = false;            // while the pages are measured again and the view put back in place
    QHash<int, QSize> _pedidos;           // page -> size of the picture asked and not yet arrived
    std::pair<int, int> _cercanas{0, -1}; // the pages whose pictures are kept
    bool _haciaAbajo = true;              // the last scroll went towards the end
    QCache<qint64, QImage> _imagenes;
    QImage _pulgar; // the thumb's shadow and chip, drawn for one theme and pixel ratio
    bool _arrastrandoPulgar = false;
    int _desdeDelPulgar = 0;
};

// The PDF viewer page: a header with the way back, the title, "Buscar en el PDF" and "Compartir";
// then a search bar while searching; then the document, a wait or a failure with a retry.
class VisorDePdf : public QWidget {
    Q_OBJECT
public:
    using Cargar = std::function<QCoro::Task<std::optional<PdfDelServidor>>()>;

    VisorDePdf(QString titulo, Cargar cargar, std::optional<int> pagina, QWidget *padre = nullptr);
    ~VisorDePdf() override;

    // What the body shows now.
    enum class Estado { esperando, fallido, documento };
    Estado estado() const;
    int generacion() const { return _generacion; }
    VistaDePdf *vista() const { return _vista; }
    BuscadorDePdf *buscador() const { return _buscador; }
    bool buscando() const { return _buscar; }
    QLineEdit *campo() const { return _campo; }
    QString estadoDeLaBusqueda() const;
    Pulsable *botonBuscar() const { return _botonBuscar; }
    Pulsable *botonCompartir() const { return _botonCompartir; }
    Pulsable *botonAnterior() const { return _anterior; }
    Pulsable *botonSiguiente() const { return _siguiente; }
    Pulsable *botonCerrar() const { return _cerrar; }
    Pulsable *botonReintentar() const { return _reintentar; }
    const std::optional<PdfDelServidor> &pdf() const { return _pdf; }

    void abrirBusqueda();
    void cerrarBusqueda();
    void traer();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> _traer();
    void _mostrar();
    void _alEstarListo();
    void _actualizarBarra();
    void _soltarDocumento();

    QString _titulo;
    Cargar _cargar;
    std::optional<int> _pagina;
    std::optional<PdfDelServidor> _pdf;
    bool _fallido = false;
    int _generacion = 0;
    bool _buscar = false;

    // The bytes outlive the document that reads them.
    std::unique_ptr<QBuffer> _bytes;
    QPdfDocument *_documento = nullptr;
    VistaDePdf *_vista = nullptr;
    BuscadorDePdf *_buscador = nullptr;

    QWidget *_cuerpo = nullptr;
    QWidget *_barra = nullptr;
    QLineEdit *_campo = nullptr;
    Texto *_estadoBusqueda = nullptr;
    Pulsable *_botonBuscar = nullptr;
    Pulsable *_botonCompartir = nullptr;
    Pulsable *_anterior = nullptr;
    Pulsable *_siguiente = nullptr;
    Pulsable *_cerrar = nullptr;
    Pulsable *_reintentar = nullptr;
    QWidget *_contenido = nullptr;
    // What had the keyboard when the search opened, which Esc gives it back to.
    QPointer<QWidget> _antesDeBuscar;
};

// For tests: what "Abrir con otra aplicación" hands to the desktop goes here instead.
void capturarAperturasDeArchivos(std::function<void(const QString &ruta)> destino);

} // namespace tavia::normativa
