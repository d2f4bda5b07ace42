#pragma once

#include <chrono>
#include <functional>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;

namespace tavia {

class Pulsable;

// Skeleton bars standing in for content that is loading; hidden from assistive technology.
class Esqueleto : public QWidget {
    Q_OBJECT
public:
    explicit Esqueleto(int lineas, QWidget *padre = nullptr);
    int lineas() const { return _lineas; }
    // The bars' boxes in widget coordinates, top to bottom.
    QList<QRectF> barras() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _lineas{};
};

// The notice of a request that ended without data: "No se pudo cargar." and a "Reintentar" chip
// that runs `alReintentar`; `boton`, when given, gets the chip.
QWidget *avisoConReintento(std::function<void()> alReintentar, Pulsable **boton = nullptr);

// Shows its placeholder while data loads; after 15 s it offers "No se pudo cargar." with
// "Reintentar", which restarts the wait and runs the retry. It never cancels the call itself.
// The limit counts from when the wait was created; the caller removes it when data arrives.
class EsperaConTope : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTope{15000};

    EsperaConTope(std::function<void()> alReintentar, QWidget *espera, QWidget *padre = nullptr);

    // Replaces the placeholder without restarting the limit.
    void setEspera(QWidget *espera);
    QWidget *espera() const { return _espera; }
    bool vencida() const { return _vencida; }
    const QTimer &temporizador() const { return _tope; }
    Pulsable *botonReintentar() const { return _reintentar; }

    // For tests only: the limit actually used; zero gives back the 15 s.
    static std::chrono::milliseconds topeEfectivo();

private:
    void _armar();
    void _vencer();
    void _mostrar();

    std::function<void()> _alReintentar;
    QVBoxLayout *_pila = nullptr;
    QPointer<QWidget> _espera;
    QWidget *_aviso = nullptr;
    Pulsable *_reintentar = nullptr;
    QTimer _tope;
    bool _vencida = false;
};

} // namespace tavia
