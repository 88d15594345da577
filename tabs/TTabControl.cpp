#include "tabs/TTabControl.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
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
    widths_[i] = -1;
    invalidate();
}

void TTabControl::AddTab(const UnicodeString &text) {
    tabs_.append(text);
    widths_.append(-1);
    if (index_ < 0) index_ = 0;
    invalidate();
}

void TTabControl::DeleteTab(int i) {
    tabs_.removeAt(i);
    widths_.removeAt(i);
    if (index_ >= Count()) index_ = Count() - 1;
    hot_ = -1;
    invalidate();
}

void TTabControl::ClearTabs() {
    tabs_.clear();
    widths_.clear();
    index_ = -1;
    hot_ = -1;
    invalidate();
}

void TTabControl::invalidate() {
    layoutDue_ = true;
    update();
    // The page's place follows the rows of tabs even if nothing asks for them before.
    if (!layoutPosted_) {
        layoutPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void TTabControl::ensureLayout() const {
    // Laying out changes no tab, only where the tabs and the page stand.
    if (layoutDue_) const_cast<TTabControl *>(this)->relayout();
}

bool TTabControl::event(QEvent *e) {
    if (e->type() == QEvent::LayoutRequest) {
        layoutPosted_ = false;
        ensureLayout();
    }
    return QWidget::event(e);
}

void TTabControl::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        widths_.fill(-1);
        invalidate();
    }
    QWidget::changeEvent(e);
}

void TTabControl::SetTabIndex(int i) {
    index_ = (i >= 0 && i < Count()) ? i : -1;
    update();
}

QRect TTabControl::TabRect(int i) const {
    ensureLayout();
    return (i >= 0 && i < rects_.size()) ? rects_[i] : QRect();
}

int TTabControl::IndexOfTabAt(const QPoint &p) const {
    ensureLayout();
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
    layoutDue_ = false;
    rects_.clear();
    rects_.reserve(tabs_.size());
    const int h = tabHeight();
    const int w = std::max(width(), 1);
    const QFontMetrics metrics = fontMetrics();
    int x = 0, row = 0;
    QList<int> rowOf;
    rowOf.reserve(tabs_.size());
    for (int i = 0; i < tabs_.size(); ++i) {
        if (widths_[i] < 0) widths_[i] = metrics.horizontalAdvance(tabs_[i]);
        const int tw = std::min(widths_[i] + 2 * kPadding, w);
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

void TTabControl::paintEvent(QPaintEvent *e) {
    ensureLayout();
    QPainter p(this);
    const QPalette &pal = palette();
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].intersects(e->rect())) continue;  // rows out of sight cost nothing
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
        p.drawText(r, Qt::AlignCenter, metrics.elidedText(tabs_[i], Qt::ElideRight, r.width() - 4));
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
