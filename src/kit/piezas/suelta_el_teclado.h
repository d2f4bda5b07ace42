#pragma once

#include <QWidget>

namespace tavia {

// Holds the content it wraps and ends a text field's editing when a click lands outside any text
// field. The click itself goes on unchanged, so a button pressed meanwhile still runs.
class SueltaElTeclado : public QWidget {
    Q_OBJECT
public:
    explicit SueltaElTeclado(QWidget *contenido, QWidget *parent = nullptr);
    ~SueltaElTeclado() override;

    QWidget *contenido() const { return _contenido; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *_contenido = nullptr;
};

// Whether the widget, or one of its ancestors, is a field the user types into.
bool esCampoDeTexto(const QWidget *w);

} // namespace tavia
