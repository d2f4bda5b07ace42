#include "controlador_del_compendio.h"

#include "common/intentar.h"
#include "piezas/arbol_de_categorias.h"
#include "piezas/fila_de_filtros.h"
#include "sesion/materia_preferida.h"

using namespace Qt::StringLiterals;

namespace tavia::compendio {

namespace {

QString materiaDeArranque() {
    return materiaEnMemoria().value_or(materiaPorDefecto);
}

} // namespace

ControladorDelCompendio::ControladorDelCompendio(const Compendio &compendio,
                                                 const jurimetria::Jurimetria &jurimetria, QObject *padre)
    : QObject(padre), _compendio(compendio), _jurimetria(jurimetria) {
    _filtros.materia = materiaDeArranque();
}

ControladorDelCompendio::~ControladorDelCompendio() = default;

void ControladorDelCompendio::arrancar() {
    if (_arrancado)
        return;
    _arrancado = true;
    connect(&materiaElegida(), &MateriaElegida::cambio, this, &ControladorDelCompendio::_otraMateriaElegida);
    if (const auto conocida = materiaEnMemoria()) {
        _filtros = _filtros.enOtraMateria(*conocida);
        _empezarCon(*conocida);
    } else {
        _ocupada = true;
        Q_EMIT cambio();
        _esperarLaMateria();
    }
    _pedirFavoritas();
}

void ControladorDelCompendio::_empezarCon(const QString &materia) {
    _lanzar(0);
    _pedirCategorias(materia);
    _pedirLoDeLaMateria(materia);
}

QCoro::Task<> ControladorDelCompendio::_esperarLaMateria() {
    QPointer<ControladorDelCompendio> yo = this;
    const QString materia = co_await materiaPreferida();
    if (!yo)
        co_return;
    _filtros = _filtros.enOtraMateria(materia);
    Q_EMIT cambio();
    _empezarCon(materia);
}

Consulta ControladorDelCompendio::consultaEnPantalla() const {
    return {
        .texto = _lista.textoFirme, .filtros = _filtros, .orden = _orden, .soloFavoritas = _soloFavoritas};
}

void ControladorDelCompendio::_lanzar(qint64 desde, std::optional<FiltrosPuestos> filtros,
                                      std::optional<QString> orden, std::optional<QString> texto) {
    const quint64 numero = ++_pedidos;
    Consulta consulta{.texto = texto.value_or(_lista.textoFirme),
                      .filtros = filtros.value_or(_filtros),
                      .orden = orden.value_or(_orden),
                      .soloFavoritas = _soloFavoritas};
    _ocupada = true;
    _lista.error.reset();
    Q_EMIT cambio();
    std::optional<QStringList> soloEstas;
    if (_soloFavoritas) {
        // Sorted, so that the same favourites always make the same request.
        soloEstas = _favoritas ? QStringList(_favoritas->cbegin(), _favoritas->cend()) : QStringList();
        soloEstas->sort();
    }
    _pedir(numero, desde, std::move(consulta), std::move(soloEstas));
}

QCoro::Task<> ControladorDelCompendio::_pedir(quint64 numero, qint64 desde, Consulta consulta,
                                              std::optional<QStringList> soloEstas) {
    QPointer<ControladorDelCompendio> yo = this;
    const Compendio &cliente = _compendio;
    const svc::Intento<svc::ResponseModel<CausasResultado>> r = co_await svc::intentar(
        cliente.causas(desde, consulta.filtros, consulta.texto, kTope, consulta.orden, soloEstas));
    if (!yo || numero != _pedidos)
        co_return;
    const int antes = _lista.resultado ? int(_lista.resultado->filas.size()) : 0;
    const bool habia = _lista.resultado.has_value();
    if (r.valor) {
        if (r.valor->data)
            recordarEtiquetas(r.valor->data->facetas);
        const bool seAgrega = desde >= 1 && habia && !r.valor->hasErrors() && r.valor->data;
        _ponerLista(conRespuesta(_lista, desde, consulta, *r.valor));
        if (seAgrega) {
            const int despues = int(_lista.resultado->filas.size());
            if (despues > antes)
                Q_EMIT filasAgregadas(antes, despues - antes);
        } else if (desde < 1 || !habia || !_lista.resultado) {
            if (habia || _lista.resultado)
                Q_EMIT filasNuevas();
        }
    } else {
        _ponerLista(conFallo(_lista));
    }
    _ocupada = false;
    Q_EMIT cambio();
}

void ControladorDelCompendio::_ponerLista(EstadoDeLaLista nueva) {
    _lista = std::move(nueva);
}

void ControladorDelCompendio::buscar(const QString &texto) {
    _lanzar(0, std::nullopt, std::nullopt, texto.trimmed());
}

void ControladorDelCompendio::cambiarOrden(const QString &orden) {
    if (orden.isEmpty())
        return;
    _orden = orden;
    Q_EMIT cambio();
    _lanzar(0, std::nullopt, orden);
}

void ControladorDelCompendio::cambiarFiltros(const FiltrosPuestos &nuevos) {
    if (nuevos.materia.isEmpty())
        return;
    const bool otraMateria = nuevos.materia != _filtros.materia;
    // The subject in force changes before the preferred one is announced, so that this screen's
    // own listener finds nothing to do and each request leaves once.
    _filtros = nuevos;
    if (otraMateria)
        elegirMateria(nuevos.materia);
    Q_EMIT cambio();
    Q_EMIT alPrincipio();
    _lanzar(0, nuevos);
    if (otraMateria) {
        _pedirCategorias(nuevos.materia);
        _pedirLoDeLaMateria(nuevos.materia);
    }
}

void ControladorDelCompendio::limpiar() {
    cambiarFiltros(FiltrosPuestos{.materia = materiaDeArranque()});
}

void ControladorDelCompendio::_otraMateriaElegida() {
    const auto &elegida = materiaElegida().valor();
    if (!elegida || elegida->isEmpty() || *elegida == _filtros.materia)
        return;
    cambiarFiltros(_filtros.enOtraMateria(*elegida));
}

void ControladorDelCompendio::alternarSoloFavoritas() {
    _soloFavoritas = !_soloFavoritas;
    Q_EMIT cambio();
    _lanzar(0);
}

void ControladorDelCompendio::cargarMas() {
    if (_ocupada || !hayMas())
        return;
    _lanzar(*_lista.resultado->siguiente);
}

void ControladorDelCompendio::reintentar() {
    _lanzar(0);
}

QCoro::Task<> ControladorDelCompendio::_pedirCategorias(QString materia) {
    if (materia.isEmpty()) {
        _categorias.clear();
        Q_EMIT cambio();
        co_return;
    }
    QPointer<ControladorDelCompendio> yo = this;
    const Compendio &cliente = _compendio;
    const auto r = co_await svc::intentar(cliente.categorias(materia));
    if (!yo || !r.valor || _filtros.materia != materia)
        co_return;
    _categorias = *r.valor;
    Q_EMIT cambio();
}

QCoro::Task<> ControladorDelCompendio::_pedirLoDeLaMateria(QString materia) {
    _materiaPedida = materia;
    if (_observatorio) {
        _observatorio.reset();
        Q_EMIT cambio();
    }
    if (materia.isEmpty())
        co_return;
    QPointer<ControladorDelCompendio> yo = this;
    const jurimetria::Jurimetria &cliente = _jurimetria;
    const jurimetria::JurimetriaFiltro filtro{
        .texto = {}, .puestos = FiltrosPuestos{.materia = materia}, .favoritas = false};
    const auto r = co_await svc::intentar(cliente.observatorio(filtro));
    if (!yo || !r.valor || _materiaPedida != materia)
        co_return;
    _observatorio = r.valor->data;
    Q_EMIT cambio();
}

QCoro::Task<> ControladorDelCompendio::_pedirFavoritas() {
    QPointer<ControladorDelCompendio> yo = this;
    const Compendio &cliente = _compendio;
    const quint64 version = ++_versionDeFavoritas;
    const auto r = co_await svc::intentar(cliente.favoritos());
    if (!yo || !r.valor || version != _versionDeFavoritas)
        co_return;
    std::optional<QSet<QString>> leidas;
    if (*r.valor)
        leidas = QSet<QString>((*r.valor)->cbegin(), (*r.valor)->cend());
    const bool otras = leidas != _favoritas;
    const bool habia = _favoritas.has_value();
    _favoritas = std::move(leidas);
    Q_EMIT favoritaCambio(QString());
    Q_EMIT cambio();
    // A list of favourites only that was drawn from other favourites asks again for what it shows.
    if (otras && habia && _soloFavoritas)
        _lanzar(0);
}

void ControladorDelCompendio::releerFavoritas() {
    if (_arrancado)
        _pedirFavoritas();
}

void ControladorDelCompendio::alternarFavorita(const QString &idCausa) {
    // Two toggles of one case could be answered out of order and leave the star wrong.
    if (idCausa.isEmpty() || _enVuelo.contains(idCausa))
        return;
    _enVuelo.insert(idCausa);
    _alternar(idCausa);
}

QCoro::Task<> ControladorDelCompendio::_alternar(QString idCausa) {
    QPointer<ControladorDelCompendio> yo = this;
    const Compendio &cliente = _compendio;
    const auto r = co_await svc::intentar(cliente.alternarFavorito(idCausa));
    if (!yo)
        co_return;
    _enVuelo.remove(idCausa);
    if (r.valor && *r.valor) {
        ++_versionDeFavoritas;
        QSet<QString> copia = _favoritas.value_or(QSet<QString>());
        if (**r.valor)
            copia.insert(idCausa);
        else
            copia.remove(idCausa);
        _favoritas = std::move(copia);
        Q_EMIT favoritaCambio(idCausa);
        Q_EMIT cambio();
        if (_soloFavoritas)
            _lanzar(0);
    }
}

std::optional<bool> ControladorDelCompendio::esFavorita(const QString &idCausa) const {
    if (!_favoritas)
        return std::nullopt;
    return _favoritas->contains(idCausa);
}

bool ControladorDelCompendio::sinNingunaFavorita() const {
    return _soloFavoritas && _favoritas && _favoritas->isEmpty();
}

bool ControladorDelCompendio::hayMas() const {
    return puedeCargarMas(_lista, consultaEnPantalla());
}

QString ControladorDelCompendio::nombreDeCategoria(const QString &valor) const {
    return tavia::nombreDeCategoria(_categorias, valor);
}

QStringList ControladorDelCompendio::textosDeLoPuesto() const {
    const Facetas facetas = _lista.resultado ? _lista.resultado->facetas : Facetas{};
    const FiltrosPuestos &f = _filtros;
    QStringList textos;
    if (!f.materia.isEmpty())
        textos.append(etiquetaDelFiltro(facetas, &Facetas::materia, f.materia));
    if (!f.categoria.isEmpty())
        textos.append(nombreDeCategoria(f.categoria));
    if (!f.entidad.isEmpty())
        textos.append(etiquetaDelFiltro(facetas, &Facetas::entidad, f.entidad));
    if (!f.judicatura.isEmpty())
        textos.append(etiquetaDelFiltro(facetas, &Facetas::judicatura, f.judicatura, true));
    if (!f.resultadoDeLaDemanda.isEmpty()) {
        QList<OpcionDeHoja> opciones = resultadosDeLaBusqueda();
        if (const auto r = loQueAplicaALaMateria(_observatorio).resultados)
            opciones += *r;
        QString texto = f.resultadoDeLaDemanda;
        for (const auto &o : opciones)
            if (o.valor == f.resultadoDeLaDemanda) {
                texto = o.texto;
                break;
            }
        textos.append(texto);
    }
    if (!f.anio.isEmpty())
        textos.append(f.anio);
    if (!f.ponente.isEmpty())
        textos.append(etiquetaDelFiltro(facetas, &Facetas::ponente, f.ponente));
    return textos;
}

} // namespace tavia::compendio
