#pragma once

#include "piezas/formulario.h"
#include "piezas/pulsable.h"
#include "proxy/clientes.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace tavia {

class AvisoDeFallo;
class BotonPlano;
class Campo;
class Sesion;
class Texto;

// The account page "Mi cuenta": who is signed in and the account's options, with the profile,
// password and deletion forms opening inline under their rows, one at a time. Its pieces are found
// by name: the rows "opcion" (each labelled with its text), the shown "nombre" and "correo", the
// open form ("formularioDePerfil", "formularioDeClave" or "formularioDeBaja") and the confirmation
// under a row once a form has saved ("confirmacionDePerfil", "confirmacionDeClave").
class PerfilPage : public QWidget {
    Q_OBJECT
public:
    // `alSalir`: what the main page does once the user has left.
    PerfilPage(Sesion *sesion, Clientes clientes, std::function<void()> alSalir, QWidget *padre = nullptr);

    class Formulario;

private:
    // The three inline forms.
    enum class Fila { perfil, clave, baja };

    void _abrir(Fila f);
    Pulsable *_filaDe(Fila f) const;
    // Closes the form shown; the keyboard it held goes to the row of `f`.
    void _quitarElFormulario(Fila f);
    // The form shown takes the keyboard on its first field.
    void _darElTecladoAlFormulario();
    void _abrirAvisos();
    void _guardada(Fila f, const QString &texto);
    void _mostrar();
    void _leerSesion();
    QCoro::Task<> _cerrar();
    QCoro::Task<> _salir();
    QCoro::Task<> _cargarPerfil(QPointer<Formulario> form);
    void _guardarPerfil();
    void _cambiarClave();
    void _eliminar();
    bool _coincide() const;
    Formulario *_formularioDe(Fila f);

    QPointer<Sesion> _sesion;
    const Clientes _clientes;
    std::function<void()> _alSalir;
    QList<Pulsable *> _filas;
    std::optional<Fila> _abierta;
    std::optional<std::pair<Fila, QString>> _aviso;
    QPointer<Formulario> _form;
    QVBoxLayout *_capaDeOpciones = nullptr;
    QWidget *_inicial = nullptr;
    Texto *_nombre = nullptr;
    Texto *_correo = nullptr;
    // The profile form's own state.
    bool _cargado = false;
    bool _fija = false;
    QPointer<Texto> _textoDeAviso;
};

// What the three forms share: error banner ("aviso"), explanation, fields, and "Cancelar"
// ("cancelar") beside the main button ("principal"). The main button's action runs through
// `envio`: only when the form is not busy and its input is ready.
class PerfilPage::Formulario : public QWidget {
    Q_OBJECT
public:
    Formulario(QList<Campo *> campos, std::function<void()> alCancelar, std::function<void()> alEnviar,
               std::optional<QString> explicacion, QString texto, QString textoOcupado, bool peligro);

    // The error to show, none to clear it, and whether the input is ready to send.
    void poner(std::optional<QString> error, bool listo);
    std::optional<QString> error() const { return _error; }
    bool ocupado() const { return _envio.ocupado(); }
    bool listo() const { return _listo; }
    EnvioDeFormulario &envio() { return _envio; }
    QList<Campo *> campos() const { return _campos; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _ponerError(std::optional<QString> error);

    QList<Campo *> _campos;
    QVBoxLayout *_capa = nullptr;
    AvisoDeFallo *_aviso = nullptr;
    BotonPlano *_principal = nullptr;
    BotonPlano *_cancelar = nullptr;
    std::optional<QString> _error;
    bool _listo = false;
    QString _texto;
    QString _textoOcupado;
    std::function<void()> _alEnviar;
    EnvioDeFormulario _envio;
};

} // namespace tavia
