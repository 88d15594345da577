#pragma once
// A status bar of fixed-width panels, each with its own text and alignment. The panels keep
// their widths when the window is narrower than all of them: what lies past the window's right
// edge is cut off, and the bar never widens the window.
#include <QFrame>
#include <QList>

#include "platform/text/UnicodeString.h"

class QLabel;
class QHBoxLayout;

class TStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    void AddPanel(int width, Qt::Alignment alignment = Qt::AlignLeft);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    UnicodeString PanelText(int i) const;
    void SetPanelText(int i, const UnicodeString &text);
    int PanelWidth(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *row_;  // the panels at their own widths, as wide as the bar or wider
    QHBoxLayout *layout_;
    QList<QLabel *> panels_;
};
