/*
 * Draws a tab strip along the top or bottom edge and puts a page widget in the rest of the area. A
 * tab change marks the layout due and posts one LayoutRequest. relayout flows the tabs into rows,
 * picks the rows that show and places the page. Every query calls ensureLayout first, so it never
 * reads old rectangles. Clicks select a tab through OnChanging and Change, the wheel and two
 * buttons scroll the rows, and a drag armed by BeginDrag carries the selected index to a drop that
 * emits DragDrop.
 */
#include "tabs/TTabControl.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace flipdeck {

namespace {
// Tags drags that come from this control; drops without this format are not accepted.
const char *const kTabDragMime = "application/x-flipdeck-tab";
// Space on each side of a tab's text.
constexpr int kPadding = 8;
}  // namespace

// page_ is a child of the control and gets its place from relayout.
TTabControl::TTabControl(Edge edge, QWidget *parent) : QWidget(parent), edge_(edge), page_(new QWidget(this)) {
    setMouseTracking(true);
    // A click takes the focus, as a tab control does: a rename box elsewhere loses it and
    // commits. The control handles no keys, so they go on to the window.
    setFocusPolicy(Qt::ClickFocus);
    relayout();
}

// A width of -1 means the text has not been measured; relayout measures it on the next pass.
void TTabControl::SetTab(int i, const UnicodeString &text) {
    tabs_[i] = text;
    widths_[i] = -1;
    invalidate();
}

void TTabControl::AddTab(const UnicodeString &text) {
    tabs_.append(text);
    widths_.append(-1);
    // The first tab added becomes the selected one.
    if (index_ < 0) index_ = 0;
    invalidate();
}

void TTabControl::DeleteTab(int i) {
    tabs_.removeAt(i);
    widths_.removeAt(i);
    // When the last tab was selected and is deleted, the new last tab is selected; deleting the
    // only tab leaves -1.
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

// layoutPosted_ keeps a single LayoutRequest in the queue, however many changes come before it is
// handled.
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
        // The flag is cleared before laying out, so a change made afterwards posts a new request.
        layoutPosted_ = false;
        ensureLayout();
    }
    return QWidget::event(e);
}

void TTabControl::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // Widths measured with the old font or style no longer fit.
        widths_.fill(-1);
        invalidate();
    }
    QWidget::changeEvent(e);
}

void TTabControl::SetTabIndex(int i) {
    // An index out of range selects nothing. revealSelected_ makes the next layout scroll until
    // the selected tab's row is visible.
    index_ = (i >= 0 && i < Count()) ? i : -1;
    revealSelected_ = true;
    invalidate();
}

int TTabControl::RowCount() const {
    ensureLayout();
    return rows_;
}

int TTabControl::VisibleRowCount() const {
    ensureLayout();
    return visibleRows_;
}

int TTabControl::FirstVisibleRow() const {
    ensureLayout();
    return firstRow_;
}

void TTabControl::ScrollRows(int delta) {
    ensureLayout();
    // With 5 rows and 2 visible the first row can be at most 3, so from row 2 a delta of 5 stops
    // at 3.
    const int first = std::clamp(firstRow_ + delta, 0, std::max(0, rows_ - visibleRows_));
    if (first == firstRow_) return;
    firstRow_ = first;
    hot_ = -1;
    relayout();
}

QRect TTabControl::ScrollButtonRect(bool forward) const {
    ensureLayout();
    // When every row fits there are no buttons: the empty rect is skipped in painting and never
    // contains a click.
    if (rows_ <= visibleRows_) return {};
    const int h = tabHeight();
    const int top = edge_ == Edge::Top ? 0 : height() - stripHeight_;
    // Both buttons are one tab height wide and as tall as the strip, at its right end, with the
    // backward button on the left.
    return QRect(width() - (forward ? 1 : 2) * h, top, h, stripHeight_);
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
    const int h = tabHeight();
    const QFontMetrics metrics = fontMetrics();
    // At most one row for every four tab heights of the control, and at least one: a height of 300
    // with h=24 gives 3.
    const int maxRows = std::max(1, height() / (4 * h));
    QList<QRect> flowed;
    const auto flow = [&](int w) {
        flowed.clear();
        rowOf_.clear();
        flowed.reserve(tabs_.size());
        rowOf_.reserve(tabs_.size());
        int x = 0, row = 0;
        for (int i = 0; i < tabs_.size(); ++i) {
            if (widths_[i] < 0) widths_[i] = metrics.horizontalAdvance(tabs_[i]);
            // A tab is never wider than the line; text that is too long is elided when it is
            // painted.
            const int tw = std::min(widths_[i] + 2 * kPadding, w);
            // A new row starts only after a row already holds a tab, so each row has at least one
            // tab.
            if (x > 0 && x + tw > w) {
                x = 0;
                ++row;
            }
            flowed.append(QRect(x, 0, tw, h));
            rowOf_.append(row);
            x += tw;
        }
        // An empty control still counts one row, so the strip keeps its height.
        return tabs_.isEmpty() ? 1 : row + 1;
    };
    rows_ = flow(std::max(width(), 1));
    // More rows than may be shown: the scroll buttons take the strip's end.
    if (rows_ > maxRows) rows_ = flow(std::max(width() - 2 * h, 1));
    visibleRows_ = std::min(rows_, maxRows);
    if (revealSelected_ && index_ >= 0 && index_ < rowOf_.size()) {
        const int row = rowOf_[index_];
        if (row < firstRow_) firstRow_ = row;
        if (row >= firstRow_ + visibleRows_) firstRow_ = row - visibleRows_ + 1;
    }
    revealSelected_ = false;
    // rows_ - visibleRows_ is never negative, because visibleRows_ is min(rows_, maxRows).
    firstRow_ = std::clamp(firstRow_, 0, rows_ - visibleRows_);
    stripHeight_ = visibleRows_ * h;
    const int stripTop = edge_ == Edge::Top ? 0 : height() - stripHeight_;
    rects_ = flowed;
    for (int i = 0; i < rects_.size(); ++i) {
        const int shown = rowOf_[i] - firstRow_;
        // Tabs in rows that are not shown get empty rects, so painting and hit tests skip them.
        if (shown < 0 || shown >= visibleRows_)
            rects_[i] = QRect();
        else
            rects_[i].moveTop(stripTop + shown * h);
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
    for (const bool forward : {false, true}) {
        const QRect b = ScrollButtonRect(forward).adjusted(0, 0, -1, -1);
        if (b.isEmpty()) continue;
        // The backward button is enabled when rows lie above, the forward one when rows lie below.
        const bool enabled = forward ? firstRow_ + visibleRows_ < rows_ : firstRow_ > 0;
        p.fillRect(b, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(b);
        p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(b, Qt::AlignCenter, forward ? QStringLiteral("▼") : QStringLiteral("▲"));
    }
}

void TTabControl::mousePressEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    pressPos_ = pos;
    for (const bool forward : {false, true}) {
        // The scroll buttons come before the tabs and answer only to the left button; such a press
        // emits no MouseDown.
        if (e->button() == Qt::LeftButton && ScrollButtonRect(forward).contains(pos)) {
            ScrollRows(forward ? 1 : -1);
            return;
        }
    }
    const int i = IndexOfTabAt(pos);
    if (e->button() == Qt::LeftButton && i >= 0 && i != index_) {
        // An OnChanging that is set can refuse the change; one that is not set always allows it.
        // MouseDown follows for any other press, including one on the selected tab or on empty
        // space.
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
    // A drag starts once per BeginDrag: dragDistance_ goes back to -1 here and on release. It
    // carries index_, which is the pressed tab unless OnChanging refused.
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

void TTabControl::wheelEvent(QWheelEvent *e) {
    // Over the rows of tabs the wheel scrolls them; over the page it is the page's.
    const QPoint pos = e->position().toPoint();
    const bool overStrip = edge_ == Edge::Top ? pos.y() < stripHeight_ : pos.y() >= height() - stripHeight_;
    // Partial notches below 120 give 0 and go on to the parent, as do turns over the page.
    const int notches = e->angleDelta().y() / 120;
    if (!overStrip || rows_ <= visibleRows_ || notches == 0) {
        e->ignore();
        return;
    }
    // Turning the wheel up (positive) scrolls toward the first row.
    ScrollRows(-notches);
    e->accept();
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
    // DragDrop carries only the drop point in this control's coordinates.
    emit DragDrop(e->position().toPoint());
}

}  // namespace flipdeck
