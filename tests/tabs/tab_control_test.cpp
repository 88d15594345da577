// The tab control lays its tabs out once per batch of changes: what it answers and where its
// page stands must still follow every change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "tabs/TTabControl.h"

using flipdeck::TTabControl;

TEST(TabControl, LayoutFollowsABatchOfChangesAndTheTextsWidths) {
    for (const auto edge : {TTabControl::Edge::Top, TTabControl::Edge::Bottom}) {
        SCOPED_TRACE(edge == TTabControl::Edge::Top ? "top" : "bottom");
        TTabControl tabs(edge);
        tabs.resize(300, 400);
        tabs.AddTab("first");
        QCoreApplication::processEvents();
        const int rowHeight = tabs.TabRect(0).height();
        ASSERT_GT(rowHeight, 0);
        const int onePageHeight = tabs.Page()->height();
        EXPECT_EQ(onePageHeight, 400 - rowHeight);

        for (int i = 1; i < 30; ++i) tabs.AddTab(QStringLiteral("movie %1").arg(i));
        // Asked before the event loop came round: laid out on the spot.
        EXPECT_GT(tabs.RowCount(), 2) << "the tabs wrap into rows";
        const int shown = tabs.VisibleRowCount();
        EXPECT_EQ(shown, std::min(tabs.RowCount(), 400 / (4 * rowHeight)));
        tabs.SetTabIndex(29);
        const QRect last = tabs.TabRect(29);
        ASSERT_FALSE(last.isEmpty()) << "the selected tab's row is brought into sight";
        EXPECT_EQ(tabs.IndexOfTabAt(last.center()), 29);
        QCoreApplication::processEvents();
        EXPECT_EQ(tabs.Page()->height(), 400 - shown * rowHeight) << "the page gives way to the rows in sight";
        EXPECT_EQ(tabs.Page()->y(), edge == TTabControl::Edge::Top ? shown * rowHeight : 0);

        tabs.SetTabIndex(5);
        const int narrow = tabs.TabRect(5).width();
        tabs.SetTab(5, "a much, much longer name");
        EXPECT_GT(tabs.TabRect(5).width(), narrow) << "a renamed tab is measured again";
        tabs.ClearTabs();
        QCoreApplication::processEvents();
        EXPECT_EQ(tabs.Page()->height(), onePageHeight);
        EXPECT_EQ(tabs.IndexOfTabAt(last.center()), -1);
    }
}

// However many tabs: the rows take a quarter of the control at most, the page keeps the rest,
// and every tab can be reached with the scroll buttons and the wheel over the strip.
TEST(TabControl, ManyTabsLeaveThePageItsRoomAndStayReachable) {
    const struct { int tabs, width, height; } cases[] = {{5000, 985, 430}, {62, 500, 260}, {62, 500, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tabs);
        TTabControl tabs(TTabControl::Edge::Top);
        tabs.resize(c.width, c.height);
        for (int i = 0; i < c.tabs; ++i) tabs.AddTab(QStringLiteral("movie-%1.mp4").arg(i));
        QCoreApplication::processEvents();
        const int rowHeight = tabs.TabRect(0).height();
        ASSERT_GT(rowHeight, 0);
        EXPECT_GT(tabs.RowCount(), tabs.VisibleRowCount());
        EXPECT_GE(tabs.VisibleRowCount(), 1);
        EXPECT_LE(tabs.VisibleRowCount() * rowHeight, std::max(rowHeight, c.height / 4));
        EXPECT_EQ(tabs.Page()->height(), c.height - tabs.VisibleRowCount() * rowHeight);

        // The button scrolls one row on: the tabs of the next row come into sight.
        const QRect forward = tabs.ScrollButtonRect(true);
        ASSERT_FALSE(forward.isEmpty());
        int hiddenTab = 0;
        while (!tabs.TabRect(hiddenTab).isEmpty()) ++hiddenTab;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(forward.center()), QPointF(tabs.mapToGlobal(forward.center())),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tabs, &press);
        EXPECT_EQ(tabs.FirstVisibleRow(), 1);
        EXPECT_FALSE(tabs.TabRect(hiddenTab).isEmpty());
        EXPECT_TRUE(tabs.TabRect(0).isEmpty());

        // The wheel over the strip goes to the last row; every tab there can be hit.
        const QPoint strip(5, 2);
        QWheelEvent wheel(QPointF(strip), QPointF(tabs.mapToGlobal(strip)), {}, QPoint(0, -120 * tabs.RowCount()),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&tabs, &wheel);
        EXPECT_EQ(tabs.FirstVisibleRow(), tabs.RowCount() - tabs.VisibleRowCount());
        const QRect last = tabs.TabRect(c.tabs - 1);
        ASSERT_FALSE(last.isEmpty());
        EXPECT_EQ(tabs.IndexOfTabAt(last.center()), c.tabs - 1);
        EXPECT_FALSE(last.intersects(tabs.ScrollButtonRect(true))) << "the buttons cover no tab";
    }
}
