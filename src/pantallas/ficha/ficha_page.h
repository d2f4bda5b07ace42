#pragma once

#include "logica_de_la_ficha.h"
#include "piezas_de_la_ficha.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;
class QScrollArea;

namespace tavia {
class EnlaceDeVuelta;
class Pulsable;
class Texto;
namespace compendio {
class Compendio;
}
} // namespace tavia

namespace tavia::ficha {

class Acordeon;
class Cabecera;

// The ruling card of one case: its summary, the actions on it, the service's notices and its
// rulings grouped by vuelta as accordions, with the previous and next case of the list it was
// opened from.
class FichaPage : public QWidget {
    Q_OBJECT
public:
    FichaPage(QString idCausa, std::shared_ptr<const compendio::CompendioCausa> api, QStringList ids,
              const compendio::Compendio &compendio, QWidget *padre = nullptr);
    ~FichaPage() override;

    const QString &idCausa() const { return _idCausa; }
    const std::optional<Causa> &causa() const { return _causa; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<QString> &aviso() const { return _aviso; }
    std::optional<bool> esFavorita() const { return _esFavorita; }
    bool cambiandoFavorita() const { return _cambiandoFavorita; }
    bool pidiendoPdf() const { return _pidiendoPdf; }
    bool abierta(int posicion) const;
    // Whether every request the page started has ended.
    bool quieta() const { return _enVuelo == 0; }
    // How many times the body was built (it is built again only when a layout class is crossed).
    int construcciones() const { return _construcciones; }

    Cabecera *cabecera() const { return _cabecera; }
    QList<Acordeon *> acordeones() const;
    Acciones *acciones() const { return _acciones; }
    QWidget *cuerpo() const { return _cuerpo; }
    QScrollArea *desplazable() const { return _desplazable; }

    void alternar(int posicion);
    void alternarFavorita();
    void resumen();
    void abrirSentencia(int posicion);
    void irA(const QString &idCausa);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _mirarSiEsFavorita();
    QCoro::Task<> _alternarFavorita();
    QCoro::Task<> _abrirSentencia(Resolucion r);
    void _similares();
    void _redibujar();
    void _ponerAviso();
    void _ponerAcciones();
    void _ponerDocumentos();
    QList<QWidget *> _cuerpoAngosto();
    QList<QWidget *> _cuerpoAncho();
    QList<QWidget *> _sinSentencia();
    QList<QWidget *> _vueltas(bool conContenido);
    QList<QWidget *> _secciones(const Resolucion &r, bool enAcordeon);
    QWidget *_acciones_();

    const QString _idCausa;
    const std::shared_ptr<const compendio::CompendioCausa> _api;
    const QStringList _ids;
    const compendio::Compendio &_compendio;

    std::optional<Causa> _causa;
    std::optional<QString> _error;
    QHash<Clave, bool> _abiertas;
    std::optional<Clave> _recienAlternada; // its chevron turns in the next build
    std::optional<bool> _esFavorita;
    bool _cambiandoFavorita = false;
    bool _pidiendoPdf = false;
    std::optional<QString> _aviso;

    int _enVuelo = 0;
    int _construcciones = 0;
    std::optional<Medidas> _medidas;
    Cabecera *_cabecera = nullptr;
    QScrollArea *_desplazable = nullptr;
    QVBoxLayout *_columna = nullptr;
    QWidget *_cuerpo = nullptr;
    QWidget *_avisoArriba = nullptr;
    Acciones *_acciones = nullptr;
};

// The header: the back link, the case number and the stepping arrows.
class Cabecera : public QWidget {
    Q_OBJECT
public:
    Cabecera(const QString &numero, const Pasos &pasos, std::function<void(bool)> irA,
             QWidget *padre = nullptr);
    EnlaceDeVuelta *vuelta() const { return _vuelta; }
    Pulsable *anterior() const { return _anterior; }
    Pulsable *siguiente() const { return _siguiente; }
    Texto *posicion() const { return _posicion; }
    QString etiqueta() const;
    // The step that has the keyboard: true the previous case's, false the next one's.
    std::optional<bool> pasoConFoco() const;
    // Gives the keyboard to that step, or to the other one where that leads nowhere.
    void enfocarPaso(bool anterior);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _leerEtiqueta();
    QString _etiqueta;
    EnlaceDeVuelta *_vuelta = nullptr;
    Pulsable *_anterior = nullptr;
    Pulsable *_siguiente = nullptr;
    Texto *_posicion = nullptr;
};

// One ruling as an accordion.
class Acordeon : public QWidget {
    Q_OBJECT
public:
    Acordeon(const Resolucion &r, bool abierta, bool tableta, std::function<void()> alAlternar,
             std::function<void()> alPedirPdf, const QList<QWidget *> &contenido, bool girar = false,
             QWidget *padre = nullptr);
    bool abierta() const { return _abierta; }
    Pulsable *alternador() const { return _alternador; }
    Pulsable *documento() const { return _documento; }
    QString titulo() const { return _titulo; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _abierta{};
    QColor _bordeAbierto;
    bool _tableta{};
    QString _titulo;
    Pulsable *_alternador = nullptr;
    Pulsable *_documento = nullptr;
    QWidget *_linea = nullptr;
};

} // namespace tavia::ficha
