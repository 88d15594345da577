#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "toolkit/text/StringListFunctions.h"

namespace {

TStringList listOf(const QStringList &lines) {
    TStringList list;
    for (const QString &line : lines) list.Add(line);
    return list;
}

TEST(QSortI, OrdinalAscendingInBothForms) {
    const struct { QStringList in, out; } cases[] = {
        {{"b", "a", "c", "a"}, {"a", "a", "b", "c"}},
        {{"a", "B"}, {"B", "a"}},            // upper case before lower case
        {{"ab", "a"}, {"a", "ab"}},          // a prefix is the smaller text
        {{"я", "Я", "z"}, {"z", "Я", "я"}},  // by code unit, not by locale
        {{"x"}, {"x"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        TStringList list = listOf(c.in);
        qSortI(&list);
        EXPECT_EQ(list.lines(), c.out) << c.in.join(',').toStdString();

        std::vector<UnicodeString> items(c.in.begin(), c.in.end());
        qSortI(items.data(), long(items.size()));
        EXPECT_EQ(QStringList(items.begin(), items.end()), c.out);
    }
}

// Random, sorted, reversed and all-equal inputs: the shapes that break a partition or blow a
// fixed range stack.
TEST(QSortI, LargeInputsOfEveryShapeComeOutSorted) {
    QRandomGenerator rng(7);
    const int n = 20000;
    std::vector<UnicodeString> random, sorted, equal;
    for (int i = 0; i < n; ++i) {
        random.push_back(QString::number(rng.bounded(500)));
        sorted.push_back(QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')));
        equal.push_back(QStringLiteral("same"));
    }
    std::vector<UnicodeString> reversed(sorted.rbegin(), sorted.rend());
    for (auto *items : {&random, &sorted, &reversed, &equal}) {
        std::vector<UnicodeString> expected = *items;
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return QStringView(a).compare(b) < 0; });
        qSortI(items->data(), long(items->size()));
        EXPECT_EQ(*items, expected);
    }
}

TEST(Uniq, DropsLinesEqualToThePreviousOneAndLeadingEmptyLines) {
    TStringList list = listOf({"", "", "x", "x", "", "", "y", "x"});
    Uniq(&list);
    EXPECT_EQ(list.lines(), (QStringList{"x", "", "y", "x"}));

    TStringList empty;
    Uniq(&empty);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(Stat, RunsWithCountsInListOrderOrByCount) {
    const struct { QStringList in, stat, byNum; } cases[] = {
        {{"a", "a", "b", "a"}, {"2\ta", "1\tb", "1\ta"}, {"1\ta", "1\tb", "2\ta"}},
        {{"z"}, {"1\tz"}, {"1\tz"}},
        // counts order numerically, not as texts: 10 after 9
        {QStringList(10, "m") + QStringList(9, "k"), {"10\tm", "9\tk"}, {"9\tk", "10\tm"}},
        // a run of empty lines counts wherever it stands, the last one included
        {{"", "", "a", "", ""}, {"2\t", "1\ta", "2\t"}, {"1\ta", "2\t", "2\t"}},
    };
    for (const auto &c : cases) {
        TStringList list = listOf(c.in);
        EXPECT_TRUE(Stat(&list));
        EXPECT_EQ(list.lines(), c.stat) << c.in.join(',').toStdString();
        list = listOf(c.in);
        EXPECT_TRUE(StatByNum(&list));
        EXPECT_EQ(list.lines(), c.byNum) << c.in.join(',').toStdString();
    }
}

TEST(Stat, EmptyListIsRefusedAndLeftAlone) {
    TStringList list;
    EXPECT_FALSE(Stat(&list));
    EXPECT_FALSE(StatByNum(&list));
    EXPECT_EQ(list.Count(), 0);
}

// The count is cut to its last 7 characters for the sort: 10,000,000 reads as 0000000.
TEST(StatByNum, CountsOfEightDigitsLoseTheirLeadingDigit) {
    TStringList list;
    for (int i = 0; i < 10000000; ++i) list.Add(QStringLiteral("w"));
    list.Add(QStringLiteral("v"));
    ASSERT_TRUE(StatByNum(&list));
    EXPECT_EQ(list.lines(), (QStringList{"1\tv", "0000000\tw"}));
}

}  // namespace
