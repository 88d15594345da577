#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "platform/files/DirectorySearch.h"

namespace {

// A plain table of which mask prefix matches which name prefix, as a slow but obviously right
// model to hold the matcher against.
bool modelMatches(const QString &name, const QString &mask) {
    const qsizetype N = name.size(), M = mask.size();
    std::vector<std::vector<char>> can(M + 1, std::vector<char>(N + 1, 0));
    can[0][0] = 1;
    for (qsizetype m = 1; m <= M; ++m)
        for (qsizetype n = 0; n <= N; ++n) {
            const QChar c = mask[m - 1];
            if (c == u'*')
                can[m][n] = can[m - 1][n] || (n > 0 && can[m][n - 1]);
            else
                can[m][n] = n > 0 && can[m - 1][n - 1] &&
                            (c == u'?' || c.toCaseFolded() == name[n - 1].toCaseFolded());
        }
    return can[M][N];
}

// Every text up to `longest` characters from the alphabet.
QStringList allTexts(const QString &alphabet, int longest) {
    QStringList texts{QString()}, last{QString()};
    for (int length = 1; length <= longest; ++length) {
        QStringList next;
        for (const QString &t : last)
            for (const QChar c : alphabet) next << t + c;
        texts << next;
        last = next;
    }
    return texts;
}

TEST(MatchesMask, StarsQuestionMarksAndCase) {
    const struct { const char *name, *mask; bool matches; } cases[] = {
        {"film.avi", "*.avi", true},   {"film.AVI", "*.avi", true},  {"film.avi.txt", "*.avi", false},
        {"a.avi", "?.avi", true},      {"ab.avi", "?.avi", false},   {"noext", "*.*", true},
        {"", "*", true},               {"", "", true},               {"x", "", false},
        {"abc", "a*b*c", true},        {"abc", "a*c*b", false},      {"aXbXc", "*b*", true},
        {"mississippi", "*sip*", true}, {"mississippi", "m*iss*ppi", true}, {"mississippi", "*ss*s", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST(MatchesMask, AgreesWithTheModelOnEveryShortNameAndMask) {
    const QStringList names = allTexts("abA", 5);
    const QStringList masks = allTexts("ab?*", 5);
    for (const QString &mask : masks)
        for (const QString &name : names)
            ASSERT_EQ(MatchesMask(name, mask), modelMatches(name, mask))
                << name.toStdString() << " / " << mask.toStdString();
}

// Names on which trying every length for every star never ends in a test's time; the matcher
// answers them at once.
TEST(MatchesMask, ManyStarsOnALongName) {
    const QString a61(61, u'a');
    EXPECT_FALSE(MatchesMask(a61, "*a*a*a*a*a*b*a*a"));
    EXPECT_TRUE(MatchesMask(a61 + "b" + a61, "*a*a*a*a*a*b*a*a"));
    const QString a400(400, u'a');
    EXPECT_FALSE(MatchesMask(a400, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesMask(a400 + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
