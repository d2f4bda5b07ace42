#pragma once

#include "proxy/normativa.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tavia {
class PantallaDeDetalle;
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::normativa {

// One consultation answered by the tax authority: who asked and when, the case as told, the
// question, the answer, the legal basis with the norms it cites, the thread of what else was
// answered on the article the answer names, and the published extract.
class ConsultaPage : public QWidget {
    Q_OBJECT
public:
    ConsultaPage(qint64 id, const NormativaApi &api, QWidget *padre = nullptr);
    ~ConsultaPage() override;

    bool cargando() const { return _cargando; }
    const std::optional<ConsultaFicha> &consulta() const { return _consulta; }
    const std::optional<QString> &error() const { return _error; }
    std::optional<qint64> cuantas() const { return _cuantas; }
    PantallaDeDetalle *pantalla() const { return _pantalla; }
    // "Abrir el extracto publicado por el …" when it shows.
    Pulsable *extracto() const { return _extracto; }
    // The thread box under "SEGUIR EL HILO" when it is tappable.
    Pulsable *hilo() const { return _hilo; }
    QString lineaDelHilo() const { return _lineaDelHilo; }

    void pedirLaCuenta();
    // How many paragraphs a background has, as they are drawn.
    static int parrafosDe(const QString &antecedentes);

private:
    QCoro::Task<> _cargar();
    void _pintar();
    QWidget *_antecedentes();
    QWidget *_pregunta();
    QWidget *_absolucion();
    QWidget *_baseJuridica();
    QString _entidad() const;

    qint64 _id{};
    const NormativaApi &_api;
    bool _cargando = true;
    std::optional<ConsultaFicha> _consulta;
    std::optional<QString> _error;
    std::optional<qint64> _cuantas;

    PantallaDeDetalle *_pantalla = nullptr;
    QVBoxLayout *_cuerpo = nullptr;
    Pulsable *_extracto = nullptr;
    Pulsable *_hilo = nullptr;
    QString _lineaDelHilo;
    Texto *_textoDelHilo = nullptr;
};

} // namespace tavia::normativa
