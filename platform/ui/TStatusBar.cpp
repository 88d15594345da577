#include "platform/ui/TStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusBar::TStatusBar(QWidget *parent) : QFrame(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 1, 0, 1);
    layout_->setSpacing(2);
    layout_->addStretch(1);
    setFixedHeight(20);
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment) {
    auto *label = new QLabel(this);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    layout_->insertWidget(static_cast<int>(panels_.size()), label);
    panels_.append(label);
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
