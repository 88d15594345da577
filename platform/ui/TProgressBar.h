#pragma once
// A position bar that reports mouse presses and moves with the pointer's position in the bar.
#include <QProgressBar>

#include "platform/text/UnicodeString.h"

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget *parent = nullptr);

    // The bar's hint; a hint on screen shows the new text at once, so it follows the pointer.
    void SetHint(const UnicodeString &hint);

    // The bar's maximum (the minimum is 0). A maximum below 1 is kept as it is, but the bar
    // shows the range 0 to 1: an empty range would show a busy animation.
    void SetMax(int maximum);
    int Max() const { return max_; }

signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int max_ = 100;
};
