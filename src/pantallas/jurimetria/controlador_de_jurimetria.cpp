#include "controlador_de_jurimetria.h"

#include "common/intentar.h"
#include "piezas/detalle.h"
#include "piezas/fila_de_filtros.h"
#include "runtime/errores.h"
#include "sesion/materia_preferida.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tavia::jurimetria {

ControladorDeJurimetria::ControladorDeJurimetria(const Jurimetria &jurimetria,
                                                 const compendio::Compendio &compendio, QObject *padre)
    : QObject(padre), _jurimetria(jurimetria), _compendio(compendio) {
    _filtro.puestos.materia = materiaEnMemoria().value_or(QString());
}

ControladorDeJurimetria::~ControladorDeJurimetria() = default;

void ControladorDeJurimetria::arrancar() {
    if (_arrancado)
        return;
    _arrancado = true;
    connect(&materiaElegida(), &MateriaElegida::cambio, this, &ControladorDeJurimetria::_otraMateriaElegida);
    if (materiaEnMemoria())
        consultar();
    else
        _esperarLaMateria();
    _pedirFavoritas();
}

QCoro::Task<> ControladorDeJurimetria::_esperarLaMateria() {
    QPointer<ControladorDeJurimetria> yo = this;
    const QString materia = co_await materiaPreferida();
    if (!yo)
        co_return;
    if (_filtro.puestos.materia.isEmpty())
        _filtro.puestos.materia = materia;
    consultar();
}

QString ControladorDeJurimetria::materiaEnCurso() const {
    if (!_filtro.puestos.materia.isEmpty())
        return _filtro.puestos.materia;
    if (_resultado && _resultado->materia)
        return *_resultado->materia;
    return {};
}

JurimetriaFiltro ControladorDeJurimetria::filtroEnCurso() const {
    JurimetriaFiltro f = _filtro;
    f.puestos.materia = materiaEnCurso();
    return f;
}

FiltroDeLaCifra ControladorDeJurimetria::filtroDeLaCifra(const svc::CuerpoJson &extras) const {
    std::optional<QStringList> ids;
    if (_favoritas) {
        ids = QStringList(_favoritas->cbegin(), _favoritas->cend());
        // Sorted, so that the same favourites always make the same request.
        ids->sort();
    }
    return FiltroDeLaCifra::deLaJurimetria(filtroEnCurso(), extras, ids);
}

void ControladorDeJurimetria::consultar() {
    const quint64 numero = ++_generacion;
    _cargando = true;
    _error.reset();
    Q_EMIT cambio();
    _pedir(numero, _filtro);
}

QCoro::Task<> ControladorDeJurimetria::_pedir(quint64 numero, JurimetriaFiltro filtro) {
    QPointer<ControladorDeJurimetria> yo = this;
    const Jurimetria &cliente = _jurimetria;
    const auto r = co_await svc::intentar(cliente.observatorio(std::move(filtro)));
    if (!yo || numero != _generacion)
        co_return;
    if (r.valor) {
        _resultado = r.valor->data;
        if (!_resultado)
            _error = loQueDijo(r.valor->messages, kNoSePudo);
    } else {
        _resultado.reset();
        _error = kNoSePudo;
    }
    _cargando = false;
    Q_EMIT cambio();
    _pedirLoDeLaMateria();
}

void ControladorDeJurimetria::_pedirLoDeLaMateria() {
    const QString materia = materiaEnCurso();
    if (_materiaPedida == materia)
        return;
    // Recorded before any answer, so that a failed request is not repeated for the same subject.
    _materiaPedida = materia;
    _pedirFacetas(materia);
    if (materia.isEmpty()) {
        _categorias.clear();
        Q_EMIT cambioDeLaFila();
    } else {
        _pedirCategorias(materia);
    }
}

QCoro::Task<> ControladorDeJurimetria::_pedirFacetas(QString materia) {
    QPointer<ControladorDeJurimetria> yo = this;
    const compendio::Compendio &cliente = _compendio;
    // Named, not a temporary of the awaited call: GCC 12 destroys such a temporary twice.
    const compendio::FiltrosPuestos puestos{.materia = materia};
    const auto r = co_await svc::intentar(cliente.causas(0, puestos, QString(), 1));
    if (!yo || _materiaPedida != materia || !r.valor || !r.valor->data)
        co_return;
    _facetas = r.valor->data->facetas;
    recordarEtiquetas(_facetas);
    Q_EMIT cambioDeLaFila();
}

QCoro::Task<> ControladorDeJurimetria::_pedirCategorias(QString materia) {
    QPointer<ControladorDeJurimetria> yo = this;
    const compendio::Compendio &cliente = _compendio;
    const auto r = co_await svc::intentar(cliente.categorias(materia));
    if (!yo || _materiaPedida != materia || !r.valor)
        co_return;
    _categorias = *r.valor;
    Q_EMIT cambioDeLaFila();
}

QCoro::Task<> ControladorDeJurimetria::_pedirFavoritas() {
    QPointer<ControladorDeJurimetria> yo = this;
    const compendio::Compendio &cliente = _compendio;
    const auto r = co_await svc::intentar(cliente.favoritos());
    if (!yo || !r.valor || !*r.valor)
        co_return;
    _favoritas = QSet<QString>((*r.valor)->cbegin(), (*r.valor)->cend());
    Q_EMIT cambioDeLaFila();
}

void ControladorDeJurimetria::cambiar(const JurimetriaFiltro &nuevo, bool arriba) {
    const bool otraMateria = nuevo.puestos.materia != materiaEnCurso();
    // The new filter is in force before the preferred subject is announced, so that this page's
    // own listener finds its subject already there and the change leaves as one request.
    _filtro = nuevo;
    if (otraMateria)
        elegirMateria(nuevo.puestos.materia);
    if (arriba)
        Q_EMIT alPrincipio();
    consultar();
}

void ControladorDeJurimetria::_otraMateriaElegida() {
    const auto &elegida = materiaElegida().valor();
    if (!elegida || elegida->isEmpty() || *elegida == materiaEnCurso())
        return;
    cambiar(_filtro.con({.texto = std::nullopt,
                         .puestos = _filtro.puestos.enOtraMateria(*elegida),
                         .favoritas = std::nullopt}));
}

void ControladorDeJurimetria::buscar(const QString &texto) {
    cambiar(
        filtroEnCurso().con({.texto = texto.trimmed(), .puestos = std::nullopt, .favoritas = std::nullopt}),
        false);
}

void ControladorDeJurimetria::cambiarFiltros(const compendio::FiltrosPuestos &puestos) {
    cambiar(filtroEnCurso().con({.texto = std::nullopt, .puestos = puestos, .favoritas = std::nullopt}));
}

void ControladorDeJurimetria::alternarFavoritas() {
    cambiar(filtroEnCurso().con(
        {.texto = std::nullopt, .puestos = std::nullopt, .favoritas = !_filtro.favoritas}));
}

void ControladorDeJurimetria::limpiar() {
    cambiar(JurimetriaFiltro{
        .texto = _filtro.texto,
        .puestos = compendio::FiltrosPuestos{.materia = materiaEnMemoria().value_or(materiaPorDefecto)},
        .favoritas = false});
}

} // namespace tavia::jurimetria
