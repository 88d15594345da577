#pragma once
// The preview frame: a borderless window above the video that shows only a 2-pixel red
// outline of the zoom region. The window's shape is the outline itself, so clicks inside it
// fall through to the picture beneath, also on a desktop without a compositor.
#include <QWidget>

namespace lensfold {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    static constexpr int PenWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

}  // namespace lensfold
