#pragma once

#include "dictado.h"
#include "lista_del_chat.h"
#include "turno_del_chat.h"

#include "plataforma/motor_de_dictado.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLineEdit;
class QShortcut;
class QVBoxLayout;

namespace tavia {
class Contador;
class PreguntaDelInicio;
class Pulsable;
class Texto;
} // namespace tavia

namespace tavia::chat {

class BotonDeDictar;
class ChatRespuesta;
class HistorialDelChat;

// The chat destination's first page: one conversation (its header, the questions and answers, and
// the composer in which the next question is typed or dictated) and the history of conversations,
// pinned beside it on windows at least 768 wide and slid in as a drawer on narrower ones. The
// width of the pinned column and whether it is pinned are remembered on this device.
class ChatPage : public QWidget {
    Q_OBJECT
public:
    // The narrowest window that pins the history beside the conversation.
    static constexpr int kAnchoDeDosColumnas = 768;
    // The width the user may give the pinned history.
    static constexpr qreal kLateralMinimo = 200;
    static constexpr qreal kLateralMaximo = 480;
    static inline const QString kClaveDelAncho = QStringLiteral("tavia.chat.lateral");
    static inline const QString kClaveDelPlegado = QStringLiteral("tavia.chat.lateral.plegado");

    // `chat`, `pregunta` (the question handed over from the home page) and `vuelta` (raised when
    // the user comes back to the chat) outlive the page; so does `motor`.
    ChatPage(const Chat &chat, PreguntaDelInicio &pregunta, Contador &vuelta, std::function<void()> alCuenta,
             QString nombre, plataforma::MotorDeDictado &motor = plataforma::MotorDeDictado::delSistema(),
             QWidget *padre = nullptr);
    ~ChatPage() override;

    TurnoDelChat &turno() { return *_turno; }
    // Whether the history is pinned beside the conversation (wide windows) or the drawer is open
    // (narrow ones), and which layout is in force.
    bool fijo() const { return _fijo; }
    bool cajonAbierto() const { return _cajon; }
    bool dosColumnas() const;
    // The width of the pinned history; none means the default.
    std::optional<qreal> anchoElegido() const { return _ancho; }
    int anchoDelHistorial() const;
    bool pegado() const;

    QLineEdit *campo() const { return _campo; }
    Pulsable *botonPrincipal() const { return _boton; }
    BotonDeDictar *botonDeDictar() const { return _dictar; }
    Pulsable *alternarHistorial() const { return _alternar; }
    Pulsable *velo() const { return _velo; }
    QWidget *tirador() const { return _tirador; }
    HistorialDelChat *historial() const { return _historial; }
    ListaDelChat *lista() const { return _lista; }
    QString titulo() const;
    bool conVacio() const;
    bool conAviso() const;
    bool conNota() const;
    // The view of the answer with that bubble id, when shown.
    ChatRespuesta *respuesta(const QString &id) const;

    // The layout as the handle leaves it: a drag that ends stores the width rounded, a double tap
    // goes back to the default.
    void arrastrarElTirador(qreal desplazamiento);
    void soltarElTirador();
    void restablecerElAncho();
    void fijar(bool fijo);

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void _recordarElLateral();
    void _guardarElAncho();
    void _deFuera();
    void _alternarElHistorial();
    void _disponer();
    void _redibujar();
    void _rehacerLaLista();
    void _mostrarElCompositor();
    // Hands the keyboard to the field where the conversation shown goes on; where the field takes
    // none, to the conversation's first control, else to the history's toggle.
    void _alCampo();
    bool _bloqueada() const;

    const Chat &_chat;
    QPointer<PreguntaDelInicio> _pregunta;
    QPointer<Contador> _vuelta;
    std::function<void()> _alCuenta;
    QString _nombre;

    class Compositor;
    std::unique_ptr<Compositor> _compositor;
    std::unique_ptr<PermisoDeLaPantalla> _permiso;
    Dictado *_dictado = nullptr;
    TurnoDelChat *_turno = nullptr;

    bool _fijo = true;
    bool _cajon = false;
    std::optional<qreal> _ancho;
    qreal _anchoAlEmpezar = 0;

    QWidget *_conversacion = nullptr;
    QWidget *_lateral = nullptr;
    HistorialDelChat *_historial = nullptr;
    QWidget *_tirador = nullptr;
    Pulsable *_velo = nullptr;
    Pulsable *_alternar = nullptr;
    class IconoDelLateral *_iconoDelLateral = nullptr;
    Texto *_titulo = nullptr;
    QWidget *_cabeceraTitulo = nullptr;
    ListaDelChat *_lista = nullptr;
    QWidget *_contenido = nullptr;
    QVBoxLayout *_burbujas = nullptr;
    Texto *_vacio = nullptr;
    Texto *_aviso = nullptr;
    std::map<QString, QWidget *> _vistas;
    class CajaDelCompositor *_caja = nullptr;
    QLineEdit *_campo = nullptr;
    BotonDeDictar *_dictar = nullptr;
    Pulsable *_boton = nullptr;
    Texto *_nota = nullptr;
    QShortcut *_esc = nullptr;
    bool _historialPuesto = false;
    QList<ChatConversacion> _filasPuestas;
    std::optional<qint64> _actualPuesta;
};

} // namespace tavia::chat
