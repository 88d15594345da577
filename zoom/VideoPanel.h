#pragma once
// The panel the video plays in. It reports mouse presses on itself, which includes the presses
// on the picture that the video window passes on to it.
#include <QWidget>

namespace lensfold {

class VideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit VideoPanel(QWidget *parent = nullptr);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

}  // namespace lensfold
