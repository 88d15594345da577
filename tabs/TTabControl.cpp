#include "tabs/TTabControl.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace flipdeck {

namespace {
const char *const kTabDragMime = "application/x-flipdeck-tab";
constexpr int kPadding = 8;
}  // namespace

TTabControl::TTabControl(Edge edge, QWidget *parent) : QWidget(parent), edge_(edge), page_(new QWidget(this)) {
    setMouseTracking(true);
    // A click takes the focus, as a tab control does: a rename box elsewhere loses it and
    // commits. The control handles no keys, so they go on to the window.
    setFocusPolicy(Qt::ClickFocus);
    relayout();
}

void TTabControl::SetTab(int i, const UnicodeString &text) {
    tabs_[i] = text;
    relayout();
}

void TTabControl::AddTab(const UnicodeString &text) {
    tabs_.append(text);
    if (index_ < 0) index_ = 0;
    relayout();
}

void TTabControl::DeleteTab(int i) {
    tabs_.removeAt(i);
    if (index_ >= Count()) index_ = Count() - 1;
    hot_ = -1;
    relayout();
}

void TTabControl::ClearTabs() {
    tabs_.clear();
    index_ = -1;
    hot_ = -1;
    relayout();
}

void TTabControl::SetTabIndex(int i) {
    index_ = (i >= 0 && i < Count()) ? i : -1;
    update();
}

QRect TTabControl::TabRect(int i) const { return (i >= 0 && i < rects_.size()) ? rects_[i] : QRect(); }

int TTabControl::IndexOfTabAt(const QPoint &p) const {
    for (int i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(p)) return i;
    return -1;
}

void TTabControl::BeginDrag(int distance) { dragDistance_ = distance; }

void TTabControl::SetAcceptsTabDrops(bool accept) { setAcceptDrops(accept); }

int TTabControl::tabHeight() const { return fontMetrics().height() + 8; }

QSize TTabControl::sizeHint() const { return {400, 300}; }
QSize TTabControl::minimumSizeHint() const { return {50, tabHeight() + 10}; }

void TTabControl::relayout() {
    // Tabs flow left to right and wrap into further rows; rows grow away from the edge.
    rects_.clear();
    const int h = tabHeight();
    const int w = std::max(width(), 1);
    int x = 0, row = 0;
    QList<int> rowOf;
    for (const QString &t : tabs_) {
        const int tw = std::min(fontMetrics().horizontalAdvance(t) + 2 * kPadding, w);
        if (x > 0 && x + tw > w) {
            x = 0;
            ++row;
        }
        rects_.append(QRect(x, 0, tw, h));
        rowOf.append(row);
        x += tw;
    }
    const int rows = tabs_.isEmpty() ? 1 : row + 1;
    stripHeight_ = rows * h;
    for (int i = 0; i < rects_.size(); ++i) {
        const int top = edge_ == Edge::Top ? rowOf[i] * h : height() - stripHeight_ + rowOf[i] * h;
        rects_[i].moveTop(top);
    }
    if (edge_ == Edge::Top)
        page_->setGeometry(0, stripHeight_, width(), std::max(0, height() - stripHeight_));
    else
        page_->setGeometry(0, 0, width(), std::max(0, height() - stripHeight_));
    update();
}

void TTabControl::resizeEvent(QResizeEvent *) { relayout(); }

void TTabControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPalette &pal = palette();
    for (int i = 0; i < rects_.size(); ++i) {
        const QRect r = rects_[i].adjusted(0, 0, -1, -1);
        QColor fill = pal.color(QPalette::Button);
        QColor text = pal.color(QPalette::ButtonText);
        if (i == index_) {
            fill = pal.color(QPalette::Highlight);
            text = pal.color(QPalette::HighlightedText);
        } else if (i == hot_) {
            fill = pal.color(QPalette::Midlight);
        }
        p.fillRect(r, fill);
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, fontMetrics().elidedText(tabs_[i], Qt::ElideRight, r.width() - 4));
    }
}

void TTabControl::mousePressEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    pressPos_ = pos;
    const int i = IndexOfTabAt(pos);
    if (e->button() == Qt::LeftButton && i >= 0 && i != index_) {
        if (!OnChanging || OnChanging()) {
            index_ = i;
            update();
            emit Change();
        }
    }
    emit MouseDown(e->button(), pos);
}

void TTabControl::mouseMoveEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    const int hot = IndexOfTabAt(pos);
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
    if (dragDistance_ >= 0 && (e->buttons() & Qt::LeftButton) &&
        (pos - pressPos_).manhattanLength() >= dragDistance_) {
        dragDistance_ = -1;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setData(kTabDragMime, QByteArray::number(index_));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
    }
}

void TTabControl::mouseReleaseEvent(QMouseEvent *) { dragDistance_ = -1; }

void TTabControl::leaveEvent(QEvent *) {
    hot_ = -1;
    update();
}

void TTabControl::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasFormat(kTabDragMime)) e->acceptProposedAction();
}

void TTabControl::dragMoveEvent(QDragMoveEvent *e) {
    if (e->mimeData()->hasFormat(kTabDragMime)) e->acceptProposedAction();
}

void TTabControl::dropEvent(QDropEvent *e) {
    if (!e->mimeData()->hasFormat(kTabDragMime)) return;
    e->acceptProposedAction();
    emit DragDrop(e->position().toPoint());
}

}  // namespace flipdeck
