#pragma once

// One case file: the route through the courts, the timeline of movements, the data and the
// parties. The radar's case-file page shows it, and so does the ruling card of a case without a
// ruling yet.

#include "piezas/caja.h"
#include "proxy/radar.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QSpacerItem;
class QVBoxLayout;

namespace tavia {
class EnlaceCentrado;
}

namespace tavia::radar {

// A titled card of label and value rows, with notes under a divider.
class TarjetaDeDatos : public Caja {
    Q_OBJECT
public:
    using Fila = std::pair<QString, std::optional<QString>>;
    TarjetaDeDatos(const QString &titulo, const QList<Fila> &filas, const std::optional<QString> &nota,
                   const QStringList &notas = {}, QWidget *padre = nullptr);
};

// Whether the case-law Compendio holds a ruling card of the case, and the way to it.
class TarjetaDelCompendio : public QWidget {
    Q_OBJECT
public:
    TarjetaDelCompendio(std::optional<bool> enElCompendio, const QString &idJuicio, QWidget *padre = nullptr);
    void poner(std::optional<bool> enElCompendio);
    bool abrible() const { return _abrible; }

private:
    QString _idJuicio;
    bool _abrible = false;
    bool _puesto = false;
};

// One movement of the timeline: a dot on a rail, its date, kind and marks, and what it says.
class HitoDelExpediente : public QWidget {
    Q_OBJECT
public:
    HitoDelExpediente(const RadarMovimiento &m, bool ultimo, QDate hoy, QWidget *padre = nullptr);
    bool esNoticia() const { return _noticia; }
    bool ultimo() const { return _ultimo; }
    // The last one shown has no rail below its dot and no room under it.
    void setUltimo(bool ultimo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _noticia{};
    bool _ultimo{};
};

class CuerpoDelExpediente : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPrimeros = 5;
    static constexpr int kMas = 10;

    explicit CuerpoDelExpediente(const RadarFicha &ficha, QWidget *padre = nullptr);
    // A newer read of the same case file: the number of movements shown stays.
    void poner(const RadarFicha &ficha);
    int mostrados() const { return _mostrados; }
    QList<HitoDelExpediente *> hitos() const;
    EnlaceCentrado *verMas() const { return _verMas; }

private:
    void _construir();
    void _mostrarMas();
    // The rows of the movements [desde, hasta) as one run; `mostrados` of them shown in all.
    QWidget *_tramo(qsizetype desde, qsizetype hasta, qsizetype mostrados, QDate hoy);
    QWidget *_actuaciones();
    QWidget *_recorrido();
    QWidget *_datos();
    QWidget *_partes();

    RadarFicha _ficha;
    QList<RadarMovimiento> _porFecha; // the ficha's movements, newest first
    int _mostrados = kPrimeros;
    QWidget *_contenido = nullptr;
    // The timeline's column: its runs of rows end at `_finDeHitos`, where the link's gap, divider
    // and the link follow while there are more to show.
    QVBoxLayout *_columnaDeHitos = nullptr;
    int _finDeHitos = 0;
    HitoDelExpediente *_ultimoHito = nullptr;
    QSpacerItem *_huecoDeMas = nullptr;
    QWidget *_divisorDeMas = nullptr;
    EnlaceCentrado *_verMas = nullptr;
};

} // namespace tavia::radar
