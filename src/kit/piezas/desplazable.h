#pragma once

#include <QScrollArea>

namespace tavia {

// A frameless, vertical-only scroll area over one widget that reports the height its content
// wants, so a sheet or panel can size itself to the content and scroll only what does not fit.
// It is no Tab stop: the keyboard goes straight to the controls inside it.
class Desplazable : public QScrollArea {
    Q_OBJECT
public:
    explicit Desplazable(QWidget *hijo, QWidget *padre = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
};

} // namespace tavia
