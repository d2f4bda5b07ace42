#pragma once

#include "proxy/normativa.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tavia {
class Pulsable;
} // namespace tavia

namespace tavia::normativa {

// What the Constitutional Court declared about a norm or one of its articles: a pill, what it
// said and a link to the ruling. The pronouncements on the whole norm come first; three show
// until the user asks for the rest. Everything it opens goes back to `deDonde`.
class LoQueDeclaroLaCorte : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlegadas = 3;

    LoQueDeclaroLaCorte(const QList<Pronunciamiento> &pronunciamientos, const QString &deDonde,
                        QWidget *padre = nullptr);

    // The pronouncements in the order they are shown, hidden ones included.
    const QList<Pronunciamiento> &enOrden() const { return _enOrden; }
    bool abierta() const { return _abierta; }
    int mostrados() const;
    // "Ver más (n)" / "Ver menos", or none when every pronouncement fits.
    Pulsable *enlaceMas() const { return _mas; }
    // The "Ver la sentencia" links of the pronouncements shown, in order (null where none).
    const QList<Pulsable *> &enlaces() const { return _enlaces; }
    void alternar();

private:
    void _pintar();
    QWidget *_uno(const Pronunciamiento &p);

    QList<Pronunciamiento> _enOrden;
    QString _deDonde;
    bool _abierta = false;
    QVBoxLayout *_capa = nullptr;
    QWidget *_contenido = nullptr;
    Pulsable *_mas = nullptr;
    QList<Pulsable *> _enlaces;
};

// Opens a ruling's document, an absolute address given by the service, in the PDF viewer.
void verLaSentencia(QWidget *contexto, const Pronunciamiento &p, const QString &deDonde);

} // namespace tavia::normativa
