#pragma once
// A tab control: a row of tabs along one edge, wrapping into several rows when they do not
// fit, with hot-tracking, over a page that holds the control's children.
//
// The rows take at most a quarter of the control's height (at least one row), so the page
// keeps its room however many tabs there are; further rows are scrolled into sight with the
// two buttons at the strip's end or the mouse wheel over the strip, and selecting a tab brings
// its row into sight. A tab out of sight has no rectangle and cannot be hit.
//
// Tabs are laid out once for a batch of changes, when they are next needed (painted, hit, asked
// for) or the event loop comes round, so filling a row of thousands of tabs costs one layout.
//
// Selecting a tab from code (SetTabIndex) raises no change event; a left press on another tab
// first asks OnChanging, which may refuse, then selects it and emits Change. Movie tabs can be
// dragged: with a drag armed (BeginDrag) a move of the given distance starts it.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/text/UnicodeString.h"

namespace flipdeck {

class TTabControl : public QWidget {
    Q_OBJECT
public:
    enum class Edge { Top, Bottom };
    explicit TTabControl(Edge edge, QWidget *parent = nullptr);

    int Count() const { return static_cast<int>(tabs_.size()); }
    UnicodeString Tab(int i) const { return tabs_.at(i); }
    const QStringList &Tabs() const { return tabs_; }
    void SetTab(int i, const UnicodeString &text);
    void AddTab(const UnicodeString &text);
    void DeleteTab(int i);
    void ClearTabs();

    // The selected tab, -1 when none.
    int TabIndex() const { return index_; }
    void SetTabIndex(int i);

    // A tab's rectangle in this control's coordinates (empty while its row is out of sight);
    // the tab at a point, or -1.
    QRect TabRect(int i) const;
    int IndexOfTabAt(const QPoint &p) const;

    // The area below (or above) the tabs, where the control's content goes.
    QWidget *Page() const { return page_; }

    // Asked before the user selects another tab; false refuses the change.
    std::function<bool()> OnChanging;

    // Arms a drag of this control that starts once the mouse has moved the distance with the
    // left button held.
    void BeginDrag(int distance);
    // Drops of a dragged tab control are accepted.
    void SetAcceptsTabDrops(bool accept);

    // The rows of tabs, the rows in sight and the first of them; scrolls by whole rows.
    int RowCount() const;
    int VisibleRowCount() const;
    int FirstVisibleRow() const;
    void ScrollRows(int delta);
    // The buttons that scroll one row back and one row on; empty when every row is in sight.
    QRect ScrollButtonRect(bool forward) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Change();
    void MouseDown(Qt::MouseButton button, QPoint pos);
    void DragDrop(QPoint pos);

protected:
    bool event(QEvent *) override;
    void changeEvent(QEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

private:
    // The tabs changed: lay them out again before they are next used.
    void invalidate();
    void ensureLayout() const;
    void relayout();
    int tabHeight() const;

    Edge edge_;
    QStringList tabs_;
    QList<int> widths_;  // each tab's text width, -1 until measured
    QList<QRect> rects_;  // in sight; empty for a tab whose row is not
    QList<int> rowOf_;
    int rows_ = 1;
    int visibleRows_ = 1;
    int firstRow_ = 0;
    bool revealSelected_ = false;  // the selected tab's row is brought into sight at the next layout
    bool layoutDue_ = false;
    bool layoutPosted_ = false;
    int index_ = -1;
    int hot_ = -1;
    int stripHeight_ = 0;
    QWidget *page_;
    int dragDistance_ = -1;
    QPoint pressPos_;
};

}  // namespace flipdeck
