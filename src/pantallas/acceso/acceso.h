#pragma once

#include "codigo_por_correo.h"
#include "endpoints/account.h"
#include "endpoints/config.h"
#include "piezas/accesible.h"
#include "piezas/aviso_de_fallo.h"
#include "piezas/formulario.h"
#include "proxy/clientes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tavia {

class BotonDeFormulario;
class Campo;
class Enlace;
class Pulsable;
class Registro;
class Sesion;

// Whether the service lets people create their own accounts.
bool ofreceElAlta(const svc::AppConfig &config);

// The sign-in page: sign-in, company choice, sign-up and the e-mail code steps, in one card. Its
// pieces are found by name: the tabs "pestanas" ("pestanaEntrar", "pestanaCrear"); the sign-in
// form "entrada", which lives as long as the page, with "usuario", "clave", "olvido" and "entrar";
// the company choice "eleccion" with its buttons "empresa" and "otroUsuario"; the sign-up "alta";
// the steps "recuperacion" and "verificacion"; "volverAlInicio" under the card. Each form's
// banner is an AvisoDeFallo named "aviso".
class AccesoPage : public QWidget {
    Q_OBJECT
public:
    class Alta;

    AccesoPage(Sesion &sesion, Clientes clientes, bool crear, std::function<void()> alEntrar,
               std::function<void()> alVolver, QWidget *padre = nullptr);

    // Whether signing in or entering a company is under way.
    bool ocupado() const { return _envio.ocupado(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    enum class Paso { recuperar, verificar, sinVerificar };
    class Pestanas;
    class Terminos;

    QCoro::Task<> _entrar();
    QCoro::Task<std::optional<QString>> _entrarEn(qint64 organizacion);
    std::optional<QString> _entrado(const std::optional<QString> &rechazo);
    QCoro::Task<> _elegir(qint64 organizacion);
    QCoro::Task<> _verificado();
    void _creada(const QString &usuario, const QString &clave, const QString &correo, bool porVerificar);
    void _reconstruir();
    void _construirEleccion();
    bool _conAlta() const;

    Sesion &_sesion;
    const Clientes _clientes;
    std::function<void()> _alEntrar;
    std::function<void()> _alVolver;

    std::optional<QString> _error;
    EnvioDeFormulario _envio; // signing in and choosing the company
    std::optional<Paso> _paso;
    QString _correoPorVerificar;
    std::optional<QList<svc::OrganizationResult>> _empresas;
    bool _crear{};

    QWidget *_tarjeta = nullptr;
    Pestanas *_pestanas = nullptr;
    QWidget *_cuerpo = nullptr;
    QWidget *_formulario = nullptr;
    AvisoDeFallo *_avisoDeEntrada = nullptr;
    Campo *_usuario = nullptr;
    Campo *_clave = nullptr;
    Enlace *_olvido = nullptr;
    BotonDeFormulario *_entrarBoton = nullptr;
    QPointer<QWidget> _eleccion;
    AvisoDeFallo *_avisoDeEleccion = nullptr;
    QList<Pulsable *> _botonesDeEmpresa;
    Pulsable *_otroUsuario = nullptr;
    QPointer<Alta> _alta;
    QPointer<RecuperarContrasena> _recuperacion;
    QPointer<VerificarCorreo> _verificacion;
    Pulsable *_volverAlInicio = nullptr;
    accesible::TecladoDeLosPasos _teclado;
};

// The sign-up form. Its fields ("nombre", "correo", "clave"), the terms' box ("casilla") and
// sentence ("frase") and its button ("crear") live only while it is shown.
class AccesoPage::Alta : public QWidget {
    Q_OBJECT
public:
    using AlCrear = std::function<void(const QString &usuario, const QString &clave, const QString &correo,
                                       bool porVerificar)>;
    Alta(const Registro &registro, AlCrear alCrear, QWidget *padre = nullptr);

    // Whether the account is being created.
    bool ocupado() const { return _envio.ocupado(); }

private:
    QCoro::Task<> _crearCuenta();
    void _refrescar();

    const Registro &_registro;
    AlCrear _alCrear;
    bool _acepta = false;
    std::optional<QString> _error;
    EnvioDeFormulario _envio;
    AvisoDeFallo *_aviso = nullptr;
    Campo *_nombre = nullptr;
    Campo *_email = nullptr;
    Campo *_contrasena = nullptr;
    Terminos *_terminos = nullptr;
    BotonDeFormulario *_boton = nullptr;
    accesible::TecladoDeLosPasos _teclado;
};

} // namespace tavia
