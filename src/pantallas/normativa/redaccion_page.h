#pragma once

#include "proxy/normativa.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tavia {
class PantallaDeDetalle;
class Pulsable;
class Rotulo;
class Texto;
} // namespace tavia

namespace tavia::normativa {

// A small chip button, with a down chevron when it opens a choice.
class ChipDeRedaccion : public QWidget {
    Q_OBJECT
public:
    ChipDeRedaccion(const QString &texto, std::function<void()> alPulsar, bool flecha,
                    QWidget *padre = nullptr);
    QString texto() const;
    void setTexto(const QString &texto);
    Pulsable *boton() const { return _boton; }

private:
    Texto *_texto = nullptr;
    Pulsable *_boton = nullptr;
};

// "Copiar": puts the text on the clipboard and reads "Copiado" for two seconds after each tap.
class Copiar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMsCopiado = 2000;

    explicit Copiar(QString texto, QWidget *padre = nullptr);
    bool copiado() const { return _copiado; }
    ChipDeRedaccion *chip() const { return _chip; }
    const QTimer &temporizador() const { return _reinicio; }
    void copiar();

private:
    QString _texto;
    bool _copiado = false;
    ChipDeRedaccion *_chip = nullptr;
    QTimer _reinicio;
};

// Sets the wording being read beside another wording of the same article, with what left and
// what entered marked by the server.
class Comparador : public QWidget {
    Q_OBJECT
public:
    // Side by side from this window width; stacked, this wording first, below it.
    static constexpr int kAnchoDeLado = 768;

    Comparador(LineaDeTiempo linea, Redaccion actual, const NormativaApi &api, std::optional<QString> nombre,
               QWidget *padre = nullptr);

    // The wordings it may be compared with: those with text other than this one, in timeline order.
    QList<Redaccion> candidatas() const;
    // The other wording chosen first: the first candidate still in force, else the last one.
    static std::optional<qint64> preseleccion(const QList<Redaccion> &candidatas);
    std::optional<qint64> elegida() const { return _elegida; }
    const std::optional<Comparacion> &comparacion() const { return _comparacion; }
    const std::optional<QString> &mensaje() const { return _mensaje; }
    ChipDeRedaccion *chip() const { return _chip; }
    // Whether the two columns stand side by side; empty when no columns show.
    std::optional<bool> alLado() const { return _alLado; }
    // The wording ids of the columns shown, this wording's first.
    QList<qint64> columnas() const { return _columnas; }
    QList<Pulsable *> columnasPulsables() const { return _pulsables; }

    void comparar();
    // What choosing an option of the picker does.
    void elegir(qint64 id);
    void cambiar();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> _comparar();
    QCoro::Task<> _cambiar();
    void _pintar();
    bool _ventanaAncha() const;

    LineaDeTiempo _linea;
    Redaccion _actual;
    const NormativaApi &_api;
    std::optional<QString> _nombre;
    std::optional<qint64> _elegida;
    std::optional<Comparacion> _comparacion;
    std::optional<QString> _mensaje;
    int _pedido = 0;
    ChipDeRedaccion *_chip = nullptr;
    QVBoxLayout *_resultado = nullptr;
    std::optional<bool> _alLado;
    QList<qint64> _columnas;
    QList<Pulsable *> _pulsables;
};

// The side list of an article's wordings: those with text, then the first two without text
// until the user asks for the rest. A timeline that could not be had offers to try again.
class LasRedacciones : public QWidget {
    Q_OBJECT
public:
    LasRedacciones(qint64 actual, std::optional<QString> nombre, std::function<void()> alReintentar,
                   QWidget *padre = nullptr);
    void setLinea(const std::optional<LineaDeTiempo> &linea);
    void setFallida();
    bool fallida() const { return _fallida; }
    bool abierta() const { return _abierta; }
    Pulsable *enlace() const { return _enlace; }
    Pulsable *reintentar() const { return _reintentar; }
    void alternar();

private:
    void _pintar();

    qint64 _actual{};
    std::optional<QString> _nombre;
    std::function<void()> _alReintentar;
    std::optional<LineaDeTiempo> _linea;
    bool _fallida = false;
    bool _abierta = false;
    QVBoxLayout *_capa = nullptr;
    Pulsable *_enlace = nullptr;
    Pulsable *_reintentar = nullptr;
};

// One past or present wording of an article: its period, whether it can be cited, where it was
// published with the gazette's PDF, its text with a copy button and the comparator, beside the
// list of the article's wordings.
class RedaccionPage : public QWidget {
    Q_OBJECT
public:
    RedaccionPage(qint64 id, std::optional<QString> nombre, const NormativaApi &api,
                  QWidget *padre = nullptr);
    ~RedaccionPage() override;

    bool cargando() const { return _cargando; }
    const std::optional<Redaccion> &redaccion() const { return _redaccion; }
    const std::optional<LineaDeTiempo> &linea() const { return _linea; }
    const std::optional<QString> &error() const { return _error; }
    QString nombreDelArticulo() const;
    PantallaDeDetalle *pantalla() const { return _pantalla; }
    Comparador *comparador() const { return _comparador; }
    LasRedacciones *lasRedacciones() const { return _lista; }
    Pulsable *botonDelRegistro() const { return _registro; }

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _pedirLaLinea();
    QCoro::Task<> _pedirElArticulo();
    void _pintar();
    void _ponerElComparador();
    QWidget *_estado();
    void _verElRegistro(const QString &direccion);

    qint64 _id{};
    std::optional<QString> _nombre;
    const NormativaApi &_api;
    std::optional<Redaccion> _redaccion;
    std::optional<LineaDeTiempo> _linea;
    bool _cargando = true;
    std::optional<QString> _error;
    std::optional<QString> _etiqueta;
    std::optional<QString> _epigrafe;

    PantallaDeDetalle *_pantalla = nullptr;
    QVBoxLayout *_cuerpo = nullptr;
    LasRedacciones *_lista = nullptr;
    Rotulo *_rotuloDelTexto = nullptr;
    QWidget *_ranuraDelComparador = nullptr;
    Comparador *_comparador = nullptr;
    Pulsable *_registro = nullptr;
};

} // namespace tavia::normativa
