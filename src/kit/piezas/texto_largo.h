#pragma once

#include "tema/letra.h"

#include <QWidget>

namespace tavia {

class Pulsable;
class Texto;

// A text cut to a number of lines with an ellipsis; when it does not fit, "Ver más" opens it
// and "Ver menos" closes it again.
class TextoLargo : public QWidget {
    Q_OBJECT
public:
    TextoLargo(const QString &texto, const Estilo &estilo, int maximoDeLineas, QWidget *padre = nullptr);

    bool abierto() const { return _abierto; }
    bool seSale() const { return _seSale; }
    Texto *texto() const { return _texto; }
    Pulsable *enlace() const { return _enlace; }
    QString textoDelEnlace() const;
    void alternar();

private:
    void _actualizar();

    Texto *_texto = nullptr;
    Texto *_rotulo = nullptr;
    Pulsable *_enlace = nullptr;
    int _maximo{};
    bool _abierto = false;
    bool _seSale = false;
};

} // namespace tavia
