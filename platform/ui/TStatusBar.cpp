/*
 * Lays the panels out in an inner row widget that the frame's layout does not manage, so the row
 * can be wider than the bar and is cut off at its right edge. Each panel is a sunken label placed
 * before the trailing stretch. After each added panel and each resize, the row is sized to the
 * larger of the bar's width and its own hinted width.
 */
#include "platform/ui/TStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace {
constexpr int kHeight = 20;
}

TStatusBar::TStatusBar(QWidget *parent)
    : QFrame(parent), row_(new QWidget(this)), layout_(new QHBoxLayout(row_)) {
    layout_->setContentsMargins(0, 1, 0, 1);
    layout_->setSpacing(2);
    layout_->addStretch(1);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TStatusBar::AddPanel(int panelWidth, Qt::Alignment alignment) {
    auto *label = new QLabel(row_);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFixedWidth(panelWidth);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    // Inserting at the panel count keeps the stretch last, so the panels stay packed at the left.
    layout_->insertWidget(static_cast<int>(panels_.size()), label);
    panels_.append(label);
    row_->setGeometry(0, 0, std::max(width(), row_->sizeHint().width()), height());
}

UnicodeString TStatusBar::PanelText(int i) const {
    return i >= 0 && i < panels_.size() ? panels_[i]->text() : UnicodeString();
}

void TStatusBar::SetPanelText(int i, const UnicodeString &text) {
    if (i >= 0 && i < panels_.size()) panels_[i]->setText(text);
}

int TStatusBar::PanelWidth(int i) const {
    return i >= 0 && i < panels_.size() ? panels_[i]->width() : 0;
}

QSize TStatusBar::sizeHint() const { return {row_->sizeHint().width(), height()}; }

// A zero minimum width lets the window shrink below the panels' total width.
QSize TStatusBar::minimumSizeHint() const { return {0, height()}; }

void TStatusBar::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    row_->setGeometry(0, 0, std::max(width(), row_->sizeHint().width()), height());
}
