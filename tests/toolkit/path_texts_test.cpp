/*
 * Checks the path text helpers against tables of inputs and exact expected results, covering
 * separators, drive letters, dots and empty text. Most helpers treat only the backslash as a
 * separator, and the tables show where a forward slash passes through as ordinary text. expectAll
 * drives the one-argument helpers; the two-argument cases pair a path with a base directory.
 */
#include <gtest/gtest.h>

#include "tests/support/test_videos.h"
#include "toolkit/files/PathTexts.h"

namespace {

struct OneArg {
    const char *in, *out;
};
struct TwoArgs {
    const char *path, *base, *out;
};

// name only labels the failure output, so one table can be checked for any helper with this
// signature.
void expectAll(UnicodeString (*f)(UnicodeString), std::initializer_list<OneArg> cases, const char *name) {
    for (const auto &c : cases)
        EXPECT_EQ(f(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << name << "(" << c.in << ")";
}

// A final forward slash does not count as an ending, so "C:/d/" still gains a backslash, and empty
// text becomes a lone backslash.
TEST(PathTexts, FinalBackslash) {
    expectAll(addLastSlash, {{"", R"(\)"}, {R"(C:\d\)", R"(C:\d\)"}, {"C:/d/", R"(C:/d/\)"}, {R"(C:\d)", R"(C:\d\)"}},
              "addLastSlash");
}

// Only a colon as the second character makes a path absolute, so "C:v.avi" is returned unchanged.
// A leading backslash or "\\srv" is appended after the base's own backslash, which doubles the
// separator.
TEST(PathTexts, FullPathTreatsOnlyDriveLettersAsAbsolute) {
    const TwoArgs cases[] = {
        {R"(C:\v.avi)", R"(D:\x)", R"(C:\v.avi)"},   {"C:v.avi", R"(D:\x)", "C:v.avi"},
        {"v.avi", R"(C:\d)", R"(C:\d\v.avi)"},       {"v.avi", R"(C:\d\)", R"(C:\d\v.avi)"},
        {R"(\v.avi)", R"(C:\d)", R"(C:\d\\v.avi)"},  {R"(\\srv\v.avi)", R"(C:\d)", R"(C:\d\\\srv\v.avi)"},
        {"", R"(C:\d)", R"(C:\d\)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getFullPath(c.path, c.base), QString(c.out)) << c.path << " in " << c.base;
}

// The base is stripped only as an exact, case-sensitive prefix that ends at a separator: "C:\D"
// does not match "C:\d", and "C:\dx" is not inside it. With an empty base, only a leading
// backslash goes.
TEST(PathTexts, RelativePathComparesExactly) {
    const TwoArgs cases[] = {
        {R"(C:\d\sub\v.avi)", R"(C:\d)", R"(sub\v.avi)"}, {R"(C:\D\sub\v.avi)", R"(C:\d)", R"(C:\D\sub\v.avi)"},
        {R"(C:\d\)", R"(C:\d)", ""},                      {R"(C:\dx\v.avi)", R"(C:\d)", R"(C:\dx\v.avi)"},
        {R"(\v.avi)", "", "v.avi"},                       {"v.avi", "", "v.avi"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getRelativePath(c.path, c.base), QString(c.out)) << c.path << " from " << c.base;
}

// get_file_name cuts at either kind of slash. get_dir_name cuts only at the last backslash and
// returns the whole text when there is none. The extension helpers cut at the last dot even inside
// a directory name, so a dotless text has an empty stem.
TEST(PathTexts, NamePartsOfAPath) {
    expectAll(get_file_name,
              {{R"(C:\d\v.avi)", "v.avi"}, {"C:/d/v.avi", "v.avi"}, {R"(C:\d/x\v.avi)", "v.avi"},
               {R"(C:\d\x/v.avi)", "v.avi"}, {"v.avi", "v.avi"}, {R"(C:\d\)", ""}},
              "get_file_name");
    expectAll(get_dir_name,
              {{R"(C:\d\v.avi)", R"(C:\d)"}, {"v.avi", "v.avi"}, {R"(\v.avi)", ""}, {"C:/d/v.avi", "C:/d/v.avi"}},
              "get_dir_name");
    expectAll(get_extension,
              {{"v.tar.gz", ".gz"}, {"v.", "."}, {"v", ""}, {R"(C:\a.b\c)", R"(.b\c)"}, {"", ""}},
              "get_extension");
    expectAll(without_extension,
              {{R"(C:\d\v.avi)", R"(C:\d\v)"}, {".avi", ""}, {"v", ""}, {R"(C:\a.b\c)", R"(C:\a)"}},
              "without_extension");
    expectAll(get_last_dir_name,
              {{R"(C:\movies\2018\)", "2018"}, {R"(C:\a\b\)", "b"}, {R"(b\)", "b"}, {R"(\)", ""}, {"", ""}},
              "get_last_dir_name");
}

TEST(PathTexts, CountsBackslashesOnly) {
    const struct { const char *text; int n; } cases[] = {{"", 0}, {R"(\)", 1}, {R"(C:\a\b\)", 3}, {"C:/a/b/", 0}};
    for (const auto &c : cases) EXPECT_EQ(count_slashes(c.text), c.n) << c.text;
}

}  // namespace
