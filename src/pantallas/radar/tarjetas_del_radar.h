#pragma once

// The followed cases of the radar board as a list: a model of the cases of the group shown and a
// delegate that draws each one as its card, so that a board of thousands of cases costs what the
// cards in view cost, and no card is a widget.

#include "piezas/filas_medidas.h"
#include "proxy/radar.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tavia::radar {

// What a tap on a card, or its key, does.
enum class AccionDeTarjeta {
    abrir,     // the card, "Ver actuaciones →", Enter and Space: the case file
    silenciar, // the bell: silences or re-activates the case's daily e-mail
    dejar,     // "Dejar de seguir", Delete: unfollows it (inert while a follow or unfollow runs)
    verMas,    // "Ver más" / "Ver menos": the whole movement text or its first four lines
};

// The cases of the group shown, in the service's order.
class ModeloDelRadar : public QAbstractListModel {
    Q_OBJECT
public:
    // Only what is drawn changed, not what is laid out: the rows keep their heights.
    static constexpr int kRolDelDibujo = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;

    // A new read or group. The same cases in the same order only tell the rows whose case changed;
    // anything else resets the list.
    void poner(const QList<RadarCausa> &causas, QDate hoy, bool puedeDejar);

    const RadarCausa &causa(int fila) const { return _causas.at(fila); }
    // The row of a case; -1 when the group shown does not hold it.
    int filaDe(const QString &idJuicio) const;
    QStringList ids() const;
    QDate hoy() const { return _hoy; }
    bool puedeDejar() const { return _puedeDejar; }

    // Whether a case's movement text shows whole.
    bool abierto(int fila) const;
    void alternar(int fila);

private:
    QList<RadarCausa> _causas;
    QDate _hoy;
    bool _puedeDejar = true;
    QSet<QString> _abiertos;
};

// Draws each case as its card, 12 apart; rows are measured as they come into view.
class DelegadoDelRadar : public DelegadoConAltos {
    Q_OBJECT
public:
    using DelegadoConAltos::DelegadoConAltos;

    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &i) const override;
    // Where an action's control sits in a row of `ancho`, in the row's coordinates; none when the card
    // has no such control (the whole card opens it).
    std::optional<QRectF> caja(const QModelIndex &i, int ancho, AccionDeTarjeta accion) const;
    // Where the keyboard's ring goes round that control, in the row's coordinates.
    std::optional<QRectF> anillo(const QModelIndex &i, int ancho, AccionDeTarjeta accion) const;
    // Whether the card's movement text is cut to its first lines or open: it has "Ver más".
    bool conVerMas(const QModelIndex &i, int ancho) const;
    // The card's own height at `ancho`, without the gap under it.
    int altoDeLaTarjeta(const QModelIndex &i, int ancho) const;
    void olvidar() override;
    void olvidarFila(int fila) override;

protected:
    bool esSuyo(const QAbstractItemModel *modelo) const override;
    int medida(const QModelIndex &i, int ancho) const override;

private:
    std::shared_ptr<const void> _maqueta(const QModelIndex &i, int ancho) const;
    mutable MaquetasCercanas _maquetas;
};

// The list of cards of the board. From the keyboard it is one stop: the arrows go from card to
// card, Tab from a card to its bell, its "Ver más", "Ver actuaciones →" and "Dejar de seguir",
// Enter or Space presses the card or the control the keyboard is on, and Delete unfollows the
// case; each card tells its keys to assistive technology.
class ListaDelRadar : public FilasMedidas {
    Q_OBJECT
public:
    explicit ListaDelRadar(ModeloDelRadar *modelo, QWidget *padre = nullptr);

    ModeloDelRadar *modelo() const { return _modelo; }
    DelegadoDelRadar *delegado() const { return _delegado; }
    // Told each action with the case it is for.
    void setAlAccionar(std::function<void(AccionDeTarjeta, const RadarCausa &)> f) {
        _alAccionar = std::move(f);
    }
    // Does what the action does on a row, as its tap or key would.
    void accionar(int fila, AccionDeTarjeta accion);
    // The action a tap at `punto` would run, and on which row.
    std::optional<std::pair<int, AccionDeTarjeta>> accionEn(const QPoint &punto) const;
    // The card, then its controls in reading order.
    QList<BlancoDeFila> blancos(int fila) const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void _pulsarBlanco(int fila, int pieza) override;

private:
    void _alCambiar(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles);
    // The pieces of a card with what each does.
    QList<std::pair<AccionDeTarjeta, BlancoDeFila>> _piezas(int fila) const;

    ModeloDelRadar *_modelo = nullptr;
    DelegadoDelRadar *_delegado = nullptr;
    std::function<void(AccionDeTarjeta, const RadarCausa &)> _alAccionar;
    // The case the keyboard was on before a reset, to find it again.
    QString _actualAntes;
    int _filaAntes = -1;
};

} // namespace tavia::radar
