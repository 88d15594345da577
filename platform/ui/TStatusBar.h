#pragma once
// A status bar of fixed-width panels, each with its own text and alignment.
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

private:
    QHBoxLayout *layout_;
    QList<QLabel *> panels_;
};
