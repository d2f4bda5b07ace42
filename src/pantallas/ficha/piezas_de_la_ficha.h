#pragma once

// The pieces the ruling card is built from: the summary of the case, the sections of one ruling
// and the reading blocks. Each is built for one layout and rebuilt when the card's layout changes.

#include "logica_de_la_ficha.h"
#include "piezas/parrafo.h"
#include "tema/letra.h"

#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavia {
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::ficha {

// The layout classes the card's pieces follow.
struct Medidas {
    bool tableta = false;       // at least 768 wide
    bool lateralAlLado = false; // wider than 900
    bool ancha = false;         // at least 700 wide
    bool telefono = true;       // shortest side under 600
    bool operator==(const Medidas &) const = default;
};
Medidas medidasPara(const QWidget *w);

// What the pieces of one ruling need to know of where they stand.
struct Donde {
    QPointer<QWidget> pagina; // opens the links
    Medidas medidas;
    bool enAcordeon = false;
    QString idCausa;
};

// A row that wraps its items onto more lines when narrow.
class Envoltura : public QLayout {
public:
    Envoltura(QWidget *padre, int entre, int entreLineas, bool aLosExtremos = false);
    ~Envoltura() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int i) const override { return _items.value(i); }
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &r) override;

private:
    int _disponer(const QRect &r, bool aplicar) const;
    QList<QLayoutItem *> _items;
    int _entre{}, _entreLineas{};
    bool _extremos{};
};

QWidget *envuelta(const QList<QWidget *> &hijos, int entre, int entreLineas, bool aLosExtremos = false);
QWidget *columna(const QList<QWidget *> &hijos, int entre = 0, const QMargins &margenes = {});
QWidget *insignia(const QString &texto, const Estilo &estilo, std::optional<Tinta> relleno,
                  std::optional<Tinta> borde, qreal radio, QMarginsF relleno_ = QMarginsF(9, 4, 9, 4));

// A norm fragment: a link that opens the cited article when it names a norm.
Trozo trozoDe(const Donde &d, const compendio::Tramo &t);

// The frame of every section of a ruling.
struct OpcionesDeBloque {
    bool violeta = false;
    bool naranja = false;
    std::optional<Tinta> borde;
    std::optional<QString> subtitulo;
    bool siempreEnCaja = false;
};
QWidget *bloque(const Donde &d, const QString &titulo, QWidget *contenido, const OpcionesDeBloque &o = {});

// The notice box at the top of the card, and the scanned-ruling notice.
QWidget *aviso(const QString &texto);
QWidget *avisoDeEscaneo(bool enAcordeon);

// Label/value rows: rows with no value dropped unless `conHueco`; `enlaces` replaces a value.
QWidget *filasDeDatos(const QList<Fila> &filas, bool conHueco = false,
                      const QHash<QString, QWidget *> &enlaces = {});

// The summary of the case.
QWidget *marcas(const Causa &c);
QWidget *datosClave(const Causa &c);
QWidget *ejes(const Causa &c, const Medidas &m);
QWidget *cronologia(const Causa &c, const Medidas &m);
QWidget *cabeceraDeLaCausa(const Causa &c, const Medidas &m);

// The three actions on the case.
class Acciones : public QWidget {
    Q_OBJECT
public:
    Acciones(std::optional<bool> esFavorita, std::function<void()> alFavorita,
             std::function<void()> alResumen, std::function<void()> alSimilares, QWidget *padre = nullptr);
    Pulsable *favorito() const { return _favorito; }
    Pulsable *resumen() const { return _resumen; }
    Pulsable *similares() const { return _similares; }

private:
    Pulsable *_favorito = nullptr;
    Pulsable *_resumen = nullptr;
    Pulsable *_similares = nullptr;
};

// The sections of one ruling, in order.
QList<QWidget *> deInstancia(const Resolucion &r, const Donde &d);
QList<QWidget *> deCasacion(const Resolucion &r, const Donde &d);

} // namespace tavia::ficha
