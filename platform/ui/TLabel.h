#pragma once
// A label that takes clicks, as the class library's labels do (link labels are labels with a
// hand cursor and the link colour).
#include <QLabel>
#include <functional>

class TLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Called, guarded like every handler, when the left button is released over the label
    // after being pressed on it.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};
