#pragma once
// The widget a graph's video is shown in: it paints the latest picture of the render thread
// and never renders itself. Mouse input on the picture goes to the message drain, when there
// is one, in the drain's coordinates; otherwise it goes on to the parent as usual.
#include <QPointer>
#include <QWidget>
#include <memory>

namespace media {

class FrameExchange;

class VideoWindowWidget : public QWidget {
public:
    explicit VideoWindowWidget(std::shared_ptr<FrameExchange> exchange);
    ~VideoWindowWidget() override;

    void SetDrain(QWidget *drain);
    QWidget *Drain() const { return drain_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void UpdateWantedSize();
    QSize PixelSize() const;
    QPointF ToDrain(QPointF local) const;
    void Forward(QMouseEvent *event);

    std::shared_ptr<FrameExchange> exchange_;
    QPointer<QWidget> drain_;
};

}  // namespace media
