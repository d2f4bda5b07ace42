#include "acciones_de_la_respuesta.h"
#include "marca/iconos.h"

#include "hace.h"
#include "la_voz.h"
#include "texto_limpio.h"

#include "marca/svg.h"
#include "piezas/pulsable.h"
#include "piezas/texto.h"
#include "tema/letra.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>

using namespace Qt::StringLiterals;

namespace tavia::chat {

namespace {

const QString &copiar() {
    static const QString s =
        iconoDeTrazos(uR"svg(<rect x="9" y="9" width="12" height="12" rx="2"/>)svg"
                      uR"svg(<path d="M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1"/>)svg"_s);
    return s;
}
const QString &visto() {
    static const QString s = iconoDeTrazos(uR"svg(<path d="M20 6 9 17l-5-5"/>)svg"_s);
    return s;
}
const QString &altavoz() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M11 5 6 9H3v6h3l5 4V5z"/><path d="M15.5 8.5a5 5 0 0 1 0 7"/>)svg"
                      uR"svg(<path d="M18.5 5.5a9 9 0 0 1 0 13"/>)svg"_s);
    return s;
}
const QString &parar() {
    static const QString s = iconoDeTrazos(uR"svg(<rect x="6" y="6" width="12" height="12" rx="2"/>)svg"_s);
    return s;
}
const QString &bandera() {
    static const QString s =
        iconoDeTrazos(uR"svg(<path d="M4 15s1-1 4-1 5 2 8 2 4-1 4-1V3s-1 1-4 1-5-2-8-2-4 1-4 1z"/>)svg"
                      uR"svg(<path d="M4 22v-7"/>)svg"_s);
    return s;
}

// One action: icon, 7 of space and the label, 4 of space above and below.
class Accion : public Pulsable {
public:
    Accion(std::function<void()> alPulsar) : Pulsable(new QWidget, std::move(alPulsar), {}, 0) {
        auto *fila = new QHBoxLayout(hijo());
        fila->setContentsMargins(0, 4, 0, 4);
        fila->setSpacing(7);
        _icono = new Svg({}, {}, 15);
        _texto = new Texto({}, Letra::manrope(12.5));
        _texto->setMaximoDeLineas(1);
        fila->addWidget(_icono, 0, Qt::AlignVCenter);
        fila->addWidget(_texto, 0, Qt::AlignVCenter);
        setRadioDelFoco(6);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void poner(const QString &svg, const QString &texto, bool activa) {
        const Tinta tinta = activa ? Tinta(&Colores::tintaMedia) : Tinta(&Colores::apagado);
        _icono->setSvg(svg);
        _icono->setColores({{u"c"_s, tinta}});
        _texto->setEstilo(Letra::manrope(12.5, {.color = tinta}));
        _texto->setTexto(texto);
        setEtiqueta(texto);
        _activa = activa;
    }
    QString texto() const { return _texto->texto(); }
    bool activa() const { return _activa; }

private:
    Svg *_icono = nullptr;
    Texto *_texto = nullptr;
    bool _activa = false;
};

// A row that wraps its items onto more lines when narrow, each line centred vertically.
class FilaQueSeEnvuelve : public QLayout {
public:
    FilaQueSeEnvuelve(QWidget *padre, bool alFinal) : QLayout(padre), _alFinal(alFinal) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FilaQueSeEnvuelve() override {
        while (QLayoutItem *i = takeAt(0))
            delete i;
    }

    void addItem(QLayoutItem *item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int i) const override { return _items.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return _disponer(QRect(0, 0, w, 0), false); }
    QSize sizeHint() const override {
        int ancho = 0;
        int alto = 0;
        for (QLayoutItem *i : _items) {
            if (i->isEmpty())
                continue;
            ancho += (ancho ? kEntre : 0) + i->sizeHint().width();
            alto = std::max(alto, i->sizeHint().height());
        }
        return QSize(ancho, alto);
    }
    QSize minimumSize() const override {
        QSize r;
        for (QLayoutItem *i : _items)
            if (!i->isEmpty())
                r = r.expandedTo(i->minimumSize());
        return r;
    }
    void setGeometry(const QRect &r) override {
        QLayout::setGeometry(r);
        _disponer(r, true);
    }

private:
    static constexpr int kEntre = 16;
    static constexpr int kEntreLineas = 6;

    int _disponer(const QRect &r, bool colocar) const {
        QList<QList<QLayoutItem *>> lineas(1);
        int x = 0;
        for (QLayoutItem *i : _items) {
            if (i->isEmpty())
                continue;
            const int w = i->sizeHint().width();
            if (x > 0 && x + kEntre + w > r.width()) {
                lineas.append(QList<QLayoutItem *>{});
                x = 0;
            }
            x += (x ? kEntre : 0) + w;
            lineas.last().append(i);
        }
        int y = r.y();
        for (const auto &linea : lineas) {
            int ancho = 0;
            int alto = 0;
            for (QLayoutItem *i : linea) {
                ancho += (ancho ? kEntre : 0) + i->sizeHint().width();
                alto = std::max(alto, i->sizeHint().height());
            }
            if (colocar) {
                int xi = _alFinal ? r.right() + 1 - ancho : r.x();
                for (QLayoutItem *i : linea) {
                    const QSize s = i->sizeHint();
                    i->setGeometry(QRect(QPoint(xi, y + (alto - s.height()) / 2), s));
                    xi += s.width() + kEntre;
                }
            }
            y += alto + kEntreLineas;
        }
        return y - r.y() - kEntreLineas;
    }

    QList<QLayoutItem *> _items;
    bool _alFinal{};
};

} // namespace

AccionesDeLaRespuesta::AccionesDeLaRespuesta(Configuracion c, QWidget *padre)
    : QWidget(padre), _config(std::move(c)) {
    auto *fila = new FilaQueSeEnvuelve(this, _config.aLaDerecha);
    _acciones.append(new Accion([this] { _copiar(); }));
    _acciones.append(new Accion([this] { _leer(); }));
    if (_config.alReportar) {
        auto *reportar = new Accion([this] {
            if (_config.alReportar)
                _config.alReportar();
        });
        reportar->poner(bandera(), u"Reportar"_s, false);
        _acciones.append(reportar);
    }
    for (Pulsable *a : _acciones)
        fila->addWidget(a);
    if (_config.fecha) {
        _hace = new Hace(*_config.fecha);
        fila->addWidget(_hace);
    }
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    _confirmacion.setSingleShot(true);
    _confirmacion.setInterval(kMsDeCopiado);
    connect(&_confirmacion, &QTimer::timeout, this, [this] {
        _copiado = false;
        _mostrar();
    });
    connect(&LaVoz::instancia(), &LaVoz::cambio, this, &AccionesDeLaRespuesta::_mostrar);
    _mostrar();
}

AccionesDeLaRespuesta::~AccionesDeLaRespuesta() {
    if (LaVoz::leyendo() == _config.texto)
        LaVoz::callar();
}

void AccionesDeLaRespuesta::_copiar() {
    QGuiApplication::clipboard()->setText(textoLimpio(_config.texto));
    _copiado = true;
    _confirmacion.start(); // a second copy restarts the confirmation
    _mostrar();
}

void AccionesDeLaRespuesta::_leer() {
    if (LaVoz::leyendo() == _config.texto)
        LaVoz::callar();
    else
        LaVoz::leer(_config.texto);
}

void AccionesDeLaRespuesta::_mostrar() {
    static_cast<Accion *>(_acciones[0])
        ->poner(_copiado ? visto() : copiar(), _copiado ? u"Copiado"_s : u"Copiar"_s, false);
    const bool leyendo = LaVoz::leyendo() == _config.texto;
    static_cast<Accion *>(_acciones[1])
        ->poner(leyendo ? parar() : altavoz(), leyendo ? u"Dejar de leer"_s : u"Leer en voz alta"_s, leyendo);
    updateGeometry();
}

} // namespace tavia::chat
