#pragma once

#include <QString>
#include <QWidget>

namespace tavia {

class Texto;

// The error banner of the forms: the message beside a warning icon on an accent-tinted box with a
// border in the negative colour, read out by assistive technology when it appears.
class AvisoDeFallo : public QWidget {
    Q_OBJECT
public:
    explicit AvisoDeFallo(const QString &mensaje = {}, QWidget *padre = nullptr);
    void setMensaje(const QString &mensaje);
    QString mensaje() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Texto *_texto = nullptr;
};

} // namespace tavia
