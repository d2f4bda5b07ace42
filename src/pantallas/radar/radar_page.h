#pragma once

// The radar board, root page of the radar destination: the followed cases with their figures, the
// follow box, the groups, and the alert channels.

#include "controlador_del_tablero.h"
#include "proxy/radar.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavia {
class Contador;
class EsperaConTope;
class PilaSinTope;
class Texto;
class TextoDeFallo;
} // namespace tavia

namespace tavia::radar {

class BotonDelRadar;
class ComoTeAvisamos;
class Confirmar;
class Filtros;
class CuerpoDelTablero;
class Indicadores;
class ListaDelRadar;
class ModeloDelRadar;
class UltimosAvisos;
class Girador;

class RadarPage : public QWidget {
    Q_OBJECT
public:
    // `refresco` re-reads the board on every change; `alCambiarSinRevisar` hears, after every read
    // with data, whether a case has unseen movements.
    RadarPage(const Radar &radar, Contador &refresco, std::function<void(bool)> alCambiarSinRevisar,
              QWidget *padre = nullptr);
    ~RadarPage() override;

    ControladorDelTablero &controlador() const { return *_c; }
    QLineEdit *campo() const { return _campo; }
    BotonDelRadar *botonSeguir() const { return _seguir; }
    Confirmar *confirmar() const { return _confirmar; }
    Indicadores *indicadores() const { return _indicadores; }
    ComoTeAvisamos *canales() const { return _canales; }
    Filtros *filtros() const { return _filtros; }
    QScrollArea *lista() const { return _lista; }
    // The cards of the group shown, one row per case.
    ListaDelRadar *causas() const { return _causas; }
    ModeloDelRadar *modelo() const { return _modelo; }
    // The trial numbers of the cards shown, in order.
    QStringList causasVisibles() const;
    bool refrescando() const { return _refrescando; }

    // Pull-to-refresh and F5: re-read the board, the spinner turning until the read ends.
    void refrescar();

private:
    void _redibujar();
    void _redibujarAlta();
    void _redibujarCausas();
    void _alEditar(const QString &texto);
    void _pedirSeguir();
    void _alEnlace();
    void _abrirElExpediente(const QString &idJuicio);
    void _abrirAvisos();
    void _irAlAlta();

    ControladorDelTablero *_c = nullptr;
    QScrollArea *_lista = nullptr;
    PilaSinTope *_principal = nullptr;
    CuerpoDelTablero *_contenido = nullptr;
    Girador *_girador = nullptr;
    Indicadores *_indicadores = nullptr;
    QLineEdit *_campo = nullptr;
    Texto *_contador = nullptr;
    BotonDelRadar *_seguir = nullptr;
    QVBoxLayout *_cajaConfirmar = nullptr;
    Confirmar *_confirmar = nullptr;
    QString _confirmado; // what the confirmation box was built for
    Texto *_aviso = nullptr;
    QVBoxLayout *_avisos = nullptr;
    QStringList _avisosMostrados;
    TextoDeFallo *_error = nullptr;
    QPointer<EsperaConTope> _espera;
    QWidget *_vacia = nullptr;
    Filtros *_filtros = nullptr;
    ModeloDelRadar *_modelo = nullptr;
    ListaDelRadar *_causas = nullptr;
    Texto *_ningunaEnElGrupo = nullptr;
    Texto *_comoSeRecoge = nullptr;
    ComoTeAvisamos *_canales = nullptr;
    UltimosAvisos *_ultimos = nullptr;
    bool _refrescando = false;
};

} // namespace tavia::radar
