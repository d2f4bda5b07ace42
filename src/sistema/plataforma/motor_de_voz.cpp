#include "plataforma/motor_de_voz.h"

#include <QLocale>
#include <QTextToSpeech>

#include <stdexcept>

namespace tavia::plataforma {

MotorDeVoz &MotorDeVoz::delSistema() {
    static MotorDeVozDeQt motor;
    return motor;
}

MotorDeVozDeQt::MotorDeVozDeQt() = default;
MotorDeVozDeQt::~MotorDeVozDeQt() = default;

void MotorDeVozDeQt::alTerminar(AlTerminar alTerminar) {
    _alTerminar = std::move(alTerminar);
}

std::optional<QString> MotorDeVozDeQt::elegirIdioma(const QString &idioma, const QStringList &ofrecidos) {
    const QString pedido = QString(idioma).replace(u'-', u'_');
    for (const QString &o : ofrecidos)
        if (o.compare(pedido, Qt::CaseInsensitive) == 0)
            return o;
    for (const QString &o : ofrecidos)
        if (QLocale(o).language() == QLocale::Spanish)
            return o;
    return std::nullopt;
}

void MotorDeVozDeQt::_preparar() {
    if (_motor)
        return;
    _motor = std::make_unique<QTextToSpeech>();
    connect(_motor.get(), &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State e) { _alCambiar(e); });
}

void MotorDeVozDeQt::_alCambiar(int estado) {
    if (!_actual)
        return;
    if (estado == QTextToSpeech::Speaking) {
        _empezo = true;
        return;
    }
    // A "ready" before the current reading was heard is the end of the one it cut.
    if ((estado == QTextToSpeech::Ready && _empezo) || estado == QTextToSpeech::Error) {
        const QString id = *_actual;
        _actual.reset();
        _empezo = false;
        if (_alTerminar)
            _alTerminar(id);
    }
}

QCoro::Task<> MotorDeVozDeQt::leer(QString texto, QString id, QString idioma) {
    _preparar();
    if (_motor->state() == QTextToSpeech::Error)
        throw std::runtime_error("la voz del sistema no está disponible");
    QStringList ofrecidos;
    for (const QLocale &l : _motor->availableLocales())
        ofrecidos.append(l.name());
    if (const auto elegido = elegirIdioma(idioma, ofrecidos); elegido && _motor->locale().name() != *elegido)
        _motor->setLocale(QLocale(*elegido));
    _actual.reset();
    if (_motor->state() == QTextToSpeech::Speaking)
        _motor->stop();
    _actual = id;
    _empezo = false;
    _motor->say(texto);
    co_return;
}

QCoro::Task<> MotorDeVozDeQt::callar() {
    _actual.reset();
    _empezo = false;
    if (_motor) {
        if (_motor->state() == QTextToSpeech::Error)
            throw std::runtime_error("la voz del sistema no está disponible");
        _motor->stop();
    }
    co_return;
}

void MotorDeVozDePrueba::terminar(const QString &id) {
    if (_alTerminar)
        _alTerminar(id);
}

void MotorDeVozDePrueba::alTerminar(AlTerminar alTerminar) {
    _alTerminar = std::move(alTerminar);
}

QCoro::Task<> MotorDeVozDePrueba::leer(QString texto, QString id, QString idioma) {
    leidas.append({texto, id, idioma});
    if (fallaAlLeer)
        throw std::runtime_error("la voz no arrancó");
    co_return;
}

QCoro::Task<> MotorDeVozDePrueba::callar() {
    ++calladas;
    if (fallaAlCallar)
        throw std::runtime_error("la voz no se detuvo");
    co_return;
}

} // namespace tavia::plataforma
