// The tab control lays its tabs out once per batch of changes: what it answers and where its
// page stands must still follow every change.
#include <gtest/gtest.h>

#include <QCoreApplication>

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
        const QRect last = tabs.TabRect(29);
        EXPECT_GT(std::abs(last.top() - tabs.TabRect(0).top()), 2 * rowHeight) << "the tabs wrap into rows";
        EXPECT_EQ(tabs.IndexOfTabAt(last.center()), 29);
        QCoreApplication::processEvents();
        const int rows = (std::abs(last.top() - tabs.TabRect(0).top()) / rowHeight) + 1;
        EXPECT_EQ(tabs.Page()->height(), 400 - rows * rowHeight) << "the page gives way to the rows";
        EXPECT_EQ(tabs.Page()->y(), edge == TTabControl::Edge::Top ? rows * rowHeight : 0);

        const int narrow = tabs.TabRect(5).width();
        tabs.SetTab(5, "a much, much longer name");
        EXPECT_GT(tabs.TabRect(5).width(), narrow) << "a renamed tab is measured again";
        tabs.ClearTabs();
        QCoreApplication::processEvents();
        EXPECT_EQ(tabs.Page()->height(), onePageHeight);
        EXPECT_EQ(tabs.IndexOfTabAt(last.center()), -1);
    }
}
