#pragma once

#include "destino_citado.h"

#include "piezas/pulsable.h"
#include "proxy/chat.h"
#include "tema/colores.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tavia {
class Texto;
class VigiaDeVentana;
} // namespace tavia

namespace tavia::chat {
struct PartesDeLaTarjeta;
} // namespace tavia::chat

// The section under a finished answer that shows, one card each, the sources the assistant read or
// cited: their kind, a title, a detail line and, for rulings, how the court decided. Several rulings
// of one case become one card with their outcomes in date order.
namespace tavia::chat {

// What a card shows of its source.
struct FichaDeLoLeido {
    QString clase;
    QString titulo;
    std::optional<QString> detalle;
    // Rulings only.
    std::optional<QString> sentido;
    std::optional<QString> causa;
    std::optional<QString> fecha; // as the service writes it

    bool operator==(const FichaDeLoLeido &) const = default;
};

// The facts of a norm that the cards use.
struct ResumenDeNorma {
    QString nombre;
    std::optional<QString> publicado;
    std::optional<QString> tipo;
    std::optional<QString> tipoCorto;
    std::optional<QString> vigencia;
};

// The case that a card learned its ruling belongs to.
struct SuCausa {
    QString causa;
    std::optional<QString> fecha;
    std::optional<QString> sentido;

    bool operator==(const SuCausa &) const = default;
};

// The kind of a norm: its short type, else its type, else "Norma".
QString claseDeNorma(const std::optional<QString> &tipo, const std::optional<QString> &tipoCorto);
// The colour of a court's outcome: partial is gold, a rejection red, an acceptance green, anything
// else gold. Rejection is tested first ("Improcedente" is red).
QColor colorDelSentido(const QString &sentido, const Colores &colores);

// A card's data from the turn's labels, when they describe its source.
std::optional<FichaDeLoLeido> fichaDeLosRotulos(const DestinoCitado &destino, const RotulosDelTurno &rotulos);
// A card's data through the lookup cache (a case asks the single-case client directly). Never
// raises; none when nothing was found.
QCoro::Task<std::optional<FichaDeLoLeido>> fichaBuscada(DestinoCitado destino);

// The texts of the data of an article, a norm and a ruling.
FichaDeLoLeido fichaDeArticulo(const std::optional<QString> &cita, const std::optional<QString> &nombre,
                               const QString &slug, const QString &numero,
                               const std::optional<ResumenDeNorma> &resumen);
FichaDeLoLeido fichaDeNorma(const ResumenDeNorma &resumen);
FichaDeLoLeido fichaDeSentencia(const QString &causa, const QList<ParteDeLaSentencia> &partes,
                                const std::optional<QString> &entidad,
                                const std::optional<QString> &institucion,
                                const std::optional<QString> &fecha, const std::optional<QString> &sentido);

// Which cards the section shows, in order, and the outcomes of the head of each group of rulings
// of one case (by `clave`), given what the cards learned of their cases.
struct LoQueSeMuestra {
    QList<DestinoCitado> destinos;
    QHash<QString, QStringList> sentidos;
};
LoQueSeMuestra queSeMuestra(const QList<DestinoCitado> &destinos, const QHash<QString, SuCausa> &suyas);

// One source as a card; the whole card opens it.
class TarjetaDeLoLeido : public Pulsable {
    Q_OBJECT
public:
    using AlSaber = std::function<void(const SuCausa &)>;

    TarjetaDeLoLeido(DestinoCitado destino, std::optional<RotulosDelTurno> rotulos, AlSaber alSaber,
                     std::optional<QStringList> sentidos = std::nullopt, QWidget *padre = nullptr);
    ~TarjetaDeLoLeido() override;

    // Shows another form of the same source: the data is looked up again only when the norm or
    // the article number or the labels changed.
    void poner(DestinoCitado destino, std::optional<RotulosDelTurno> rotulos,
               std::optional<QStringList> sentidos);

    const DestinoCitado &destino() const { return _destino; }
    const std::optional<FichaDeLoLeido> &ficha() const { return _ficha; }
    // What the card shows now.
    QString clase() const;
    QString titulo() const;
    // The detail line, when shown (only on screens at least 768 wide).
    std::optional<QString> detalleVisible() const;
    QStringList sentidosVisibles() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void _buscar();
    QCoro::Task<> _buscarLuego(quint64 pedido);
    void _saber(quint64 pedido, const FichaDeLoLeido &ficha);
    void _mostrar();
    void _disponer();
    void _topeDeLaClase();
    void _cambio();
    void _colocar() const;

    DestinoCitado _destino;
    std::optional<RotulosDelTurno> _rotulos;
    AlSaber _alSaber;
    std::optional<QStringList> _sentidos;
    std::optional<FichaDeLoLeido> _ficha;
    quint64 _pedido = 0;
    bool _ancha = false;

    // The card paints its parts itself; these say what they show and where they stand.
    std::unique_ptr<PartesDeLaTarjeta> _partes;
    VigiaDeVentana *_vigia = nullptr;
};

// The section "FUNDAMENTOS · LO QUE TAVIA LEYÓ". It takes no space when no card can be shown.
// Cards are kept by their destination's `clave`, so a redraw keeps their data.
class LoLeido : public QWidget {
    Q_OBJECT
public:
    // `destinos` already completed and thinned by the lookup cache.
    explicit LoLeido(QList<DestinoCitado> destinos = {},
                     std::optional<RotulosDelTurno> rotulos = std::nullopt, QWidget *padre = nullptr);

    void poner(QList<DestinoCitado> destinos, std::optional<RotulosDelTurno> rotulos);

    // The cards shown, in order.
    QList<TarjetaDeLoLeido *> tarjetas() const;

private:
    void _alSaber(const QString &clave, const SuCausa &suya);
    void _rehacer();

    QList<DestinoCitado> _destinos;
    std::optional<RotulosDelTurno> _rotulos;
    QHash<QString, SuCausa> _suyas;
    std::map<QString, TarjetaDeLoLeido *> _tarjetas;
    QVBoxLayout *_columna = nullptr;
    QWidget *_cabeza = nullptr;
    Texto *_encabezado = nullptr;
};

} // namespace tavia::chat
