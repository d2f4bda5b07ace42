#pragma once

#include "proxy/causa.h"
#include "proxy/compendio.h"

#include "piezas/espera.h"
#include <QHash>
#include <QMap>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace tavia {

class Pulsable;
class Texto;

// The cases the service finds similar to one case, along the axis the user picks. Each axis is
// asked once for the page's life, and the rows of the cases are fetched only once whatever axis
// brought them.
class SimilaresPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoSePudo = QStringLiteral("No se pudieron buscar las causas similares.");

    SimilaresPage(const QString &idCausa, const compendio::CompendioCausa &api,
                  const compendio::Compendio &compendio, QWidget *padre = nullptr);

    // A chip: another axis is shown (asked when not known yet); the chosen one does nothing.
    void elegir(const QString &eje);
    const QString &eje() const { return _eje; }
    bool cargando() const { return _cargando; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<compendio::Similares> &similares() const { return _similares; }
    // The ids of the cases listed now, in order.
    QStringList mostradas() const;
    QList<Pulsable *> chips() const { return _chips; }
    QWidget *entradas() const { return _entradas; }

private:
    void _traer();
    QCoro::Task<> _pedir(quint64 numero, QString eje);
    void _mostrar();

    QString _idCausa;
    const compendio::CompendioCausa &_api;
    const compendio::Compendio &_compendio;
    QString _eje = QStringLiteral("todo");
    std::optional<compendio::Similares> _similares;
    bool _cargando = true;
    std::optional<QString> _error;
    quint64 _generacion = 0;
    QHash<QString, compendio::Similares> _porEje;
    QHash<QString, compendio::CausaFila> _filas;
    QMap<QString, compendio::Rotulos> _rotulos;

    QList<Pulsable *> _chips;
    Texto *_textoDelError = nullptr;
    QWidget *_lugarDeEspera = nullptr;
    QPointer<EsperaConTope> _espera;
    Texto *_es = nullptr;
    QWidget *_entradas = nullptr;
    QVBoxLayout *_capaDeEntradas = nullptr;
};

} // namespace tavia
