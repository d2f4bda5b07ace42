#pragma once

#include "proxy/compendio.h"
#include "proxy/jurimetria.h"

#include "piezas/espera.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tavia {

class CajaDeBusqueda;
class CuerpoDeDetalle;
class EnlaceCentrado;
class EnlaceDeVuelta;
class ListaDeCausas;
class ModeloDeCausas;
class Texto;

// The cases behind one figure of the statistics, thirty at a time, with a search inside them.
// Only the latest request's answer is applied, and none after the page is gone.
class CausasDeLaCifra : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kTope = 30;
    static inline const QString kNoSePudo = QStringLiteral("No se pudieron traer las causas de esta cifra.");

    CausasDeLaCifra(const QString &titulo, const QString &subtitulo, jurimetria::FiltroDeLaCifra filtro,
                    const compendio::Compendio &compendio, QWidget *padre = nullptr);

    // The search box's text (or `texto`), trimmed, searched from the first case.
    void buscar(std::optional<QString> texto = std::nullopt);
    void pedir(qint64 desde = 0);

    CajaDeBusqueda *caja() const { return _caja; }
    ModeloDeCausas *modelo() const { return _modelo; }
    ListaDeCausas *lista() const { return _lista; }
    EnlaceDeVuelta *vuelta() const { return _vuelta; }
    bool cargando() const { return _cargando; }
    const std::optional<compendio::CausasResultado> &resultado() const { return _resultado; }
    // The texts shown: the counts line, the error, the no-match line ("" when not shown).
    QString cuentas() const;
    QString error() const;
    QString ninguna() const;
    // The next-page link, or null when there is none.
    EnlaceCentrado *mas() const { return _mas; }

private:
    QCoro::Task<> _pedir(quint64 numero, qint64 desde, QString texto);
    void _mostrar();
    void _abrir(int fila);

    QString _titulo;
    jurimetria::FiltroDeLaCifra _filtro;
    const compendio::Compendio &_compendio;
    QString _texto;
    std::optional<compendio::CausasResultado> _resultado;
    bool _cargando = false;
    std::optional<QString> _error;
    quint64 _pedidos = 0;

    EnlaceDeVuelta *_vuelta = nullptr;
    CajaDeBusqueda *_caja = nullptr;
    Texto *_textoDelError = nullptr;
    QWidget *_lugarDeEspera = nullptr;
    QPointer<EsperaConTope> _espera;
    Texto *_cuentas = nullptr;
    ModeloDeCausas *_modelo = nullptr;
    ListaDeCausas *_lista = nullptr;
    Texto *_ninguna = nullptr;
    QWidget *_lugarDelMas = nullptr;
    EnlaceCentrado *_mas = nullptr;
};

} // namespace tavia
