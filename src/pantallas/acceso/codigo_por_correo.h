#pragma once

#include "common/response_model.h"
#include "piezas/accesible.h"
#include "piezas/formulario.h"
#include "proxy/codigos.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace tavia {

class BotonDeFormulario;
class Campo;
class Enlace;
class Parrafo;
class Pulsable;
class Texto;

namespace codigo {

// What the line under the code entry reports.
struct Estado {
    enum Tipo { normal, reenviado, fallo };
    Tipo tipo = normal;
    QString texto;        // the sentence of a failure
    bool vencido = false; // the code has expired

    static Estado deNormal() { return {}; }
    static Estado deReenviado() { return {reenviado, {}, false}; }
    static Estado deFallo(QString texto, bool vencido = false) { return {fallo, std::move(texto), vencido}; }
    bool esFallo() const { return tipo == fallo; }
    bool operator==(const Estado &) const = default;
};

inline const QString kSinRespuesta =
    QStringLiteral("No pudimos completarlo. Vuelve a intentarlo en unos minutos.");
inline const QString kEsperaUnMinuto = QStringLiteral("Espera un minuto antes de volver a intentarlo.");
inline const QString kVencido = QStringLiteral("Este código venció: valía una hora. Pide uno nuevo.");
inline const QString kSinCuenta = QStringLiteral("No hay ninguna cuenta con este correo.");

// The sentence to show for an answer of the code calls, or for the failure that replaced it.
QString errorDe(const svc::ResponseModel<svc::JsonValor> *sobre, std::exception_ptr fallo = {});

class Aviso;

// The six-box code entry: six painted boxes over which an invisible field ("entradaDelCodigo")
// does the typing.
class CajaDeCodigo : public QWidget {
    Q_OBJECT
public:
    explicit CajaDeCodigo(std::function<void()> alCompletar = {}, QWidget *padre = nullptr);

    QString codigo() const { return _entrada->text(); }
    void vaciar() { _entrada->clear(); }
    void setFallido(bool fallido);
    bool fallido() const { return _fallido; }
    // The marked box: as many as the digits typed, at most the last one.
    int activa() const;

Q_SIGNALS:
    void cambio(const QString &codigo);

private:
    class Fila;
    void _filtrar(const QString &texto);

    QLineEdit *_entrada = nullptr;
    QWidget *_fila = nullptr;
    std::function<void()> _alCompletar;
    bool _fallido = false;
};

// The line under the code entry: the note ("nota"), the resend confirmation ("reenviado") or the
// failure ("fallo"), whose icon ("icono") is a clock when the code expired.
class LineaDelCodigo : public QWidget {
    Q_OBJECT
public:
    explicit LineaDelCodigo(QWidget *padre = nullptr);
    void poner(const Estado &e);

private:
    Texto *_nota = nullptr;
    QWidget *_reenviado = nullptr;
    Aviso *_aviso = nullptr;
};

} // namespace codigo

// The password recovery: the address ("etapaDelCorreo": "volver", "correo", the notices
// "avisoSinCuenta" and "avisoDelCorreo", "enviar"), then the code with the new password typed twice
// ("etapaDelCodigo": "cambiarCorreo", the code entry and its line, "claveNueva", "confirmacion",
// "guardar", "pedirOtro").
class RecuperarContrasena : public QWidget {
    Q_OBJECT
public:
    RecuperarContrasena(const QString &correo, std::function<void()> alVolver,
                        std::function<void()> alCrearCuenta, std::function<void(const QString &)> alCambiada,
                        const Codigos &codigos, QWidget *padre = nullptr);

    // Whether a code is being asked for, and whether the new password is being saved.
    bool enviando() const { return _envioDelCorreo.ocupado(); }
    bool guardando() const { return _envioDeLaClave.ocupado(); }

private:
    QCoro::Task<> _pedir(bool reenvio);
    QCoro::Task<> _guardarClave();
    void _refrescar();
    QWidget *_avisoALaVista() const;

    std::function<void()> _alVolver;
    std::function<void()> _alCrearCuenta;
    std::function<void(const QString &)> _alCambiada;
    const Codigos &_codigos;

    int _etapa = 1;
    bool _sinCuenta = false;
    codigo::Estado _estado;
    EnvioDeFormulario _envioDelCorreo; // asks for a code, also anew from stage 2
    EnvioDeFormulario _envioDeLaClave;

    QWidget *_etapa1 = nullptr;
    QWidget *_etapa2 = nullptr;
    Pulsable *_volver = nullptr;
    Campo *_correo = nullptr;
    codigo::Aviso *_avisoSinCuenta = nullptr;
    codigo::Aviso *_avisoEtapa1 = nullptr;
    BotonDeFormulario *_enviar = nullptr;
    Pulsable *_cambiarCorreo = nullptr;
    Parrafo *_bajada2 = nullptr;
    codigo::CajaDeCodigo *_caja = nullptr;
    codigo::LineaDelCodigo *_linea = nullptr;
    Campo *_nueva = nullptr;
    Campo *_confirmacion = nullptr;
    BotonDeFormulario *_guardar = nullptr;
    Enlace *_pedirOtro = nullptr;
    accesible::TecladoDeLosPasos _teclado;
};

// The e-mail verification by code: right after a sign-up, or for an existing account whose address
// was never verified. Its pieces: "volver" (an existing account only), "titulo", "explicacion", the
// code entry and its line, "verificar", "pedirOtro" and "corregir" (after a sign-up only).
class VerificarCorreo : public QWidget {
    Q_OBJECT
public:
    VerificarCorreo(const QString &correo, bool cuentaExistente, std::function<QCoro::Task<>()> alVerificado,
                    std::function<void()> alCorregir, std::function<void()> alVolver, const Codigos &codigos,
                    QWidget *padre = nullptr);

    // Whether the code is being checked, and whether another one is being asked for.
    bool verificando() const { return _envioDelCodigo.ocupado(); }
    bool enviando() const { return _pedidoDeOtro.ocupado(); }

private:
    QCoro::Task<> _verificar();
    QCoro::Task<> _pedirOtroCodigo();
    void _refrescar();

    QString _correo;
    bool _cuentaExistente{};
    std::function<QCoro::Task<>()> _alVerificado;
    const Codigos &_codigos;

    codigo::Estado _estado;
    EnvioDeFormulario _envioDelCodigo;
    EnvioDeFormulario _pedidoDeOtro;

    Pulsable *_volver = nullptr;
    codigo::CajaDeCodigo *_caja = nullptr;
    codigo::LineaDelCodigo *_linea = nullptr;
    BotonDeFormulario *_boton = nullptr;
    Enlace *_pedirOtro = nullptr;
    Enlace *_corregir = nullptr;
    accesible::TecladoDeLosPasos _teclado;
};

} // namespace tavia
