#include "plataforma/motor_de_dictado.h"

#include <stdexcept>

namespace tavia::plataforma {

MotorDeDictado &MotorDeDictado::delSistema() {
    static MotorDeDictadoDeLinux motor;
    return motor;
}

QCoro::Task<bool> MotorDeDictadoDeLinux::preparar(AlFallar, AlEstado) {
    co_return false;
}

QCoro::Task<QList<IdiomaDeDictado>> MotorDeDictadoDeLinux::idiomas() {
    co_return QList<IdiomaDeDictado>{};
}

// Never reached: nothing listens on a service that is not ready.
QCoro::Task<> MotorDeDictadoDeLinux::escuchar(AlResultado, OpcionesDeEscucha) {
    co_return;
}

QCoro::Task<> MotorDeDictadoDeLinux::detener() {
    co_return;
}

QCoro::Task<> MotorDeDictadoDeLinux::cancelar() {
    co_return;
}

void MotorDeDictadoDePrueba::oir(const QString &palabras) {
    if (_alResultado)
        _alResultado(palabras);
}

void MotorDeDictadoDePrueba::informar(const QString &estado) {
    if (_alEstado)
        _alEstado(estado);
}

void MotorDeDictadoDePrueba::fallar(const QString &error) {
    if (_alFallar)
        _alFallar(error);
}

QCoro::Task<bool> MotorDeDictadoDePrueba::preparar(AlFallar alFallar, AlEstado alEstado) {
    ++preparado;
    if (fallaAlPreparar)
        throw std::runtime_error("el reconocimiento de voz no arrancó");
    _alFallar = std::move(alFallar);
    _alEstado = std::move(alEstado);
    co_return listo;
}

QCoro::Task<QList<IdiomaDeDictado>> MotorDeDictadoDePrueba::idiomas() {
    if (fallaAlLeerIdiomas)
        throw std::runtime_error("no se pudieron leer los idiomas");
    co_return disponibles;
}

QCoro::Task<> MotorDeDictadoDePrueba::escuchar(AlResultado alResultado, OpcionesDeEscucha o) {
    ++escuchado;
    opciones = o;
    if (fallaAlEscuchar)
        throw std::runtime_error("el micrófono no está disponible");
    _alResultado = std::move(alResultado);
    co_return;
}

QCoro::Task<> MotorDeDictadoDePrueba::detener() {
    ++detenido;
    if (fallaAlDetener)
        throw std::runtime_error("no se pudo detener el dictado");
    if (alDetenerOye)
        oir(*alDetenerOye);
    co_return;
}

QCoro::Task<> MotorDeDictadoDePrueba::cancelar() {
    ++cancelado;
    if (fallaAlCancelar)
        throw std::runtime_error("no se pudo cancelar el dictado");
    if (alCancelarOye)
        oir(*alCancelarOye);
    co_return;
}

} // namespace tavia::plataforma
