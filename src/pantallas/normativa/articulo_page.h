#pragma once

#include "proxy/normativa.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tavia {
class PantallaDeDetalle;
class Pulsable;
} // namespace tavia

namespace tavia::normativa {

// A wording's period: "22/05/2016 → 07/06/2023", "08/06/2023 →" while in force, "— →" without a start.
QString intervaloDe(const std::optional<QDateTime> &desde, const std::optional<QDateTime> &hasta);
// A date as DD/MM/YYYY, or "—".
QString primeraFechaDe(const std::optional<QDateTime> &d);
// The first words of a text: up to 90 characters, cut at the last blank within them, with "…".
std::optional<QString> comienzoDe(const std::optional<QString> &texto);

// The wording of an article in force today, with the norm that last reformed it once its name is known.
class RedaccionDeHoyDicha : public QWidget {
    Q_OBJECT
public:
    RedaccionDeHoyDicha(const RedaccionDeHoy &hoy, const NormativaApi &api, QWidget *padre = nullptr);
    std::optional<QString> reformadaPor() const { return _nombre; }
    Pulsable *enlace() const { return _enlace; }

private:
    QCoro::Task<> _pedirElNombre();
    void _pintar();

    RedaccionDeHoy _hoy;
    const NormativaApi &_api;
    std::optional<QString> _nombre;
    QVBoxLayout *_capa = nullptr;
    Pulsable *_enlace = nullptr;
};

// One article as it reads today or at a date: its wording with where it was published, the
// Court's declarations, the tax authority's consultations on it, its past wordings, the other
// articles with its number and the articles around it.
class ArticuloPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConsultas = 5;

    ArticuloPage(std::optional<qint64> id, QString slug, QString numero, std::optional<QString> al,
                 const NormativaApi &api, QWidget *padre = nullptr);
    ~ArticuloPage() override;

    const std::optional<Articulo> &articulo() const { return _articulo; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<LineaDeTiempo> &linea() const { return _linea; }
    // The versions card's "Reintentar" once the timeline's request has ended without data.
    Pulsable *reintentarVersiones() const { return _lineaFallida ? _reintentarVersiones : nullptr; }
    const std::optional<QList<ConsultaFila>> &consultas() const { return _consultas; }
    qint64 totalDeConsultas() const { return _totalDeConsultas; }
    PantallaDeDetalle *pantalla() const { return _pantalla; }
    QString titulo() const;
    // The text the text card draws, empty when none; whether a skeleton stands in its place.
    QString textoMostrado() const { return _textoMostrado; }
    bool textoEnEspera() const { return _textoEnEspera; }
    // The link "Ver la redacción vigente hoy →" when it shows.
    Pulsable *enlaceDeHoy() const { return _enlaceDeHoy; }
    RedaccionDeHoyDicha *redaccionDeHoy() const { return _hoy; }

    void cargar();

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _pedirLaLinea(QString slug, QString numero);
    QCoro::Task<> _pedirLasConsultas(QString slug, QString numero);
    void _pintar();
    void _pintarConsultas();
    void _pintarVersiones();
    QWidget *_hermanos();
    QWidget *_cabeza();
    QWidget *_vecinos();
    QWidget *_aLaFechaDicha(const ALaFecha &f, bool conEnlace);
    QWidget *_tarjetaDelTexto();

    std::optional<qint64> _id;
    QString _slug;
    QString _numero;
    std::optional<QString> _al;
    const NormativaApi &_api;

    std::optional<Articulo> _articulo;
    std::optional<QString> _error;
    std::optional<LineaDeTiempo> _linea;
    bool _lineaFallida = false; // the timeline's request ended without data
    Pulsable *_reintentarVersiones = nullptr;
    std::optional<QList<ConsultaFila>> _consultas;
    qint64 _totalDeConsultas = 0;

    PantallaDeDetalle *_pantalla = nullptr;
    QVBoxLayout *_cuerpo = nullptr;
    QWidget *_ranuraDeConsultas = nullptr;
    QWidget *_ranuraDeVersiones = nullptr;
    QString _textoMostrado;
    bool _textoEnEspera = false;
    Pulsable *_enlaceDeHoy = nullptr;
    RedaccionDeHoyDicha *_hoy = nullptr;
};

} // namespace tavia::normativa
