#pragma once
// The preview frame: a 2-pixel red outline of the zoom region over the video. It is a part of
// the video panel, above the picture and below every window, dialog and menu, as the panel is;
// only the outline belongs to it, and the pointer passes through it to the picture, also on the
// outline itself.
#include <QWidget>

namespace lensfold {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    // The panel whose picture the outline stands over. Created hidden; the first placement
    // shows it.
    explicit TForm3(QWidget *panel);

    static constexpr int PenWidth = 2;

    // Sets the outline's place in the panel and shows it, above whatever the panel holds (the
    // picture's window is made anew with every video).
    void Place(const QRect &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

}  // namespace lensfold
