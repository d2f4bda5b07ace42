#pragma once

#include "codigo_por_correo.h"
#include "endpoints/account.h"
#include "endpoints/config.h"
#include "piezas/aviso_de_fallo.h"
#include "piezas/formulario.h"
#include "proxy/clientes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace capturas {
struct MuestraDeAcceso;
}

namespace tavia {

class BotonDeFormulario;
class Campo;
class Enlace;
class Parrafo;
class Pulsable;
class Registro;
class Sesion;
class Texto;

// Whether the service lets people create their own accounts.
bool ofreceElAlta(const svc::AppConfig &config);

// The sign-in page: sign-in, company choice, sign-up and the e-mail code steps, in one card.
class AccesoPage : public QWidget {
    Q_OBJECT
    friend struct ::capturas::MuestraDeAcceso; // puts the screen in a given state for its pictures

public:
    enum class Paso { recuperar, verificar, sinVerificar };
    class Alta;
    class Pestanas;
    class Terminos;

    AccesoPage(Sesion &sesion, Clientes clientes, bool crear, std::function<void()> alEntrar,
               std::function<void()> alVolver, QWidget *padre = nullptr);

    std::optional<QString> error() const { return _error; }
    bool ocupado() const { return _envio.ocupado(); }
    std::optional<Paso> paso() const { return _paso; }
    QString correoPorVerificar() const { return _correoPorVerificar; }
    const std::optional<QList<svc::OrganizationResult>> &empresas() const { return _empresas; }
    bool creando() const { return _crear; }

    Campo *campoUsuario() const { return _usuario; }
    Campo *campoClave() const { return _clave; }
    BotonDeFormulario *botonEntrar() const { return _entrarBoton; }
    Enlace *olvido() const { return _olvido; }
    Pestanas *pestanas() const { return _pestanas; }
    // The banner of the form now showing, when it is shown.
    AvisoDeFallo *aviso() const;
    QList<Pulsable *> botonesDeEmpresa() const { return _botonesDeEmpresa; }
    Pulsable *otroUsuario() const { return _otroUsuario; }
    Alta *alta() const { return _alta; }
    RecuperarContrasena *recuperacion() const { return _recuperacion; }
    VerificarCorreo *verificacion() const { return _verificacion; }
    Pulsable *volverAlInicio() const { return _volverAlInicio; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _entrar();
    QCoro::Task<std::optional<QString>> _entrarEn(qint64 organizacion);
    std::optional<QString> _entrado(const std::optional<QString> &rechazo);
    QCoro::Task<> _avisarYEntrar();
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
    bool _crear;

    QWidget *_tarjeta;
    Pestanas *_pestanas;
    QWidget *_cuerpo;
    QWidget *_formulario;
    AvisoDeFallo *_avisoDeEntrada;
    Campo *_usuario;
    Campo *_clave;
    Enlace *_olvido = nullptr;
    BotonDeFormulario *_entrarBoton;
    QPointer<QWidget> _eleccion;
    AvisoDeFallo *_avisoDeEleccion = nullptr;
    QList<Pulsable *> _botonesDeEmpresa;
    Pulsable *_otroUsuario = nullptr;
    QPointer<Alta> _alta;
    QPointer<RecuperarContrasena> _recuperacion;
    QPointer<VerificarCorreo> _verificacion;
    Pulsable *_volverAlInicio;
};

// The tab switch between signing in and creating an account.
class AccesoPage::Pestanas : public QWidget {
    Q_OBJECT
public:
    Pestanas(std::function<void(bool)> alCambiar, QWidget *padre = nullptr);
    void setCrear(bool crear);
    bool crear() const { return _crear; }
    Pulsable *pestana(bool crear) const { return crear ? _crearTab : _entrarTab; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _crear = false;
    Pulsable *_entrarTab;
    Pulsable *_crearTab;
};

// The terms box and its sentence with the two legal pages.
class AccesoPage::Terminos : public QWidget {
    Q_OBJECT
public:
    Terminos(std::function<void(bool)> alCambiar, QWidget *padre = nullptr);
    void setAceptados(bool aceptados);
    bool aceptados() const { return _aceptados; }
    Pulsable *casilla() const { return _casilla; }
    Parrafo *frase() const { return _frase; }

private:
    bool _aceptados = false;
    Pulsable *_casilla;
    Parrafo *_frase;
};

// The sign-up form. Its fields live only while it is shown.
class AccesoPage::Alta : public QWidget {
    Q_OBJECT
public:
    using AlCrear = std::function<void(const QString &usuario, const QString &clave, const QString &correo,
                                       bool porVerificar)>;
    Alta(const Registro &registro, AlCrear alCrear, QWidget *padre = nullptr);

    Campo *campoNombre() const { return _nombre; }
    Campo *campoCorreo() const { return _email; }
    Campo *campoClave() const { return _contrasena; }
    Terminos *terminos() const { return _terminos; }
    BotonDeFormulario *boton() const { return _boton; }
    AvisoDeFallo *aviso() const { return _aviso; }
    bool acepta() const { return _acepta; }
    bool ocupado() const { return _envio.ocupado(); }
    std::optional<QString> error() const { return _error; }

private:
    QCoro::Task<> _crearCuenta();
    void _refrescar();

    const Registro &_registro;
    AlCrear _alCrear;
    bool _acepta = false;
    std::optional<QString> _error;
    EnvioDeFormulario _envio;
    AvisoDeFallo *_aviso;
    Campo *_nombre;
    Campo *_email;
    Campo *_contrasena;
    Terminos *_terminos;
    BotonDeFormulario *_boton;
};

} // namespace tavia
