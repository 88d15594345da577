#pragma once
// A tab control: a row of tabs along one edge, wrapping into several rows when they do not
// fit, with hot-tracking, over a page that holds the control's children.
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

    // A tab's rectangle in this control's coordinates; the tab at a point, or -1.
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
    QList<QRect> rects_;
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
