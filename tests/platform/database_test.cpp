// The database layer over SQLite: connecting, the named parameters of a statement, the values
// they bind, and transactions. The file is read back with SQLite itself.
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/database/SqlQuery.h"
#include "tests/support/test_videos.h"

namespace {

// Each of the thirteen columns after id gets a named parameter spelt with a capital first letter,
// and the test below expects ParamNames to list them in this order.
const char kRowStatement[] =
    "insert into scenes (position,length,type,subtype,lasttype,title,persons,place,time,comment,latitude,"
    "longitude,image) values( :Position, :Length, :Type, :Subtype, :Lasttype, :Title, :Persons, :Place, :Time, "
    ":Comment, :Latitude, :Longitude, :Image);";

// A second, read-only SQLite connection to the same file, so it sees only what the layer under
// test has written there. Opening read-only never creates the file.
struct Db {
    sqlite3 *db = nullptr;
    explicit Db(const QString &path) { sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Db() { sqlite3_close(db); }
    // When the select yields no row, as when preparing it failed because the table is missing, the
    // count is -1. A test can so tell that case from an empty table.
    int Count(const char *table) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, (QByteArray("select count(*) from ") + table).constData(), -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }
};

// failIfMissing is passed as the text "True" or "False", and both parameters are set before the
// connection is opened.
void Connect(TSQLConnection &c, const QString &path, const char *failIfMissing) {
    c.Params["Database"] = path;
    c.Params["FailIfMissing"] = failIfMissing;
    c.SetConnected(true);
}

}  // namespace

TEST(Database, ConnectingCreatesOnlyWhenAllowed) {
    const QString dir = test::ScratchDir("db-connect");
    TSQLConnection c;
    // With "True" and no file, connecting throws, leaves the connection closed and creates nothing
    // on disk.
    EXPECT_THROW(Connect(c, dir + "/a.db", "True"), EDatabaseError);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(QFile::exists(dir + "/a.db"));
    // A missing directory fails even when creating the file is allowed.
    EXPECT_THROW(Connect(c, dir + "/missing/a.db", "False"), EDatabaseError);
    Connect(c, dir + "/a.db", "False");
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(QFile::exists(dir + "/a.db"));
}

TEST(Database, NamedParametersBindTheirValuesAsTheyStand) {
    const QString dir = test::ScratchDir("db-params");
    const QString gif = dir + "/x.gif";
    // The length is given explicitly because the seventh byte is zero; without it the array would
    // end after "GIF89a".
    const QByteArray blob("GIF89a\0\x01\xff tail", 14);
    test::WriteBytes(gif, blob);

    TSQLConnection c;
    Connect(c, dir + "/a.db", "False");
    TSQLQuery q;
    q.SQLConnection = &c;
    q.SetSQL("CREATE TABLE scenes (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,position REAL,length REAL,type "
             "TEXT,subtype TEXT,lasttype TEXT,title TEXT,persons TEXT,place TEXT,time TEXT,comment TEXT,latitude "
             "REAL,longitude REAL,image BLOB);");
    // A statement with no colons has no parameters at all.
    EXPECT_TRUE(q.ParamNames().isEmpty());
    q.ExecSQL(true);

    q.SetSQL(kRowStatement);
    EXPECT_EQ(q.ParamNames(), (QStringList{"Position", "Length", "Type", "Subtype", "Lasttype", "Title", "Persons",
                                           "Place", "Time", "Comment", "Latitude", "Longitude", "Image"}));
    // These texts include an empty one, one that would change the statement if it were pasted into
    // it, markup, one that looks like a parameter name, and a line break. Each must come back
    // unchanged, which shows the values are bound rather than written into the SQL.
    const QStringList texts{"Драка", "", "x'); drop table scenes; --", "<a href=\"&amp;\">", "Иван, Пётр",
                            ":Place", "12:00", "строка\nвторая"};
    q.ParamByName("position").SetAsFloat(12.34);  // names are found whatever their case
    q.ParamByName("Length").SetAsFloat(5);
    const char *textNames[] = {"Type", "Subtype", "Lasttype", "Title", "Persons", "Place", "Time", "Comment"};
    for (int i = 0; i < 8; ++i) q.ParamByName(textNames[i]).SetAsWideString(texts[i]);
    q.ParamByName("Latitude").SetAsFloat(55.75);
    q.ParamByName("Longitude").SetAsFloat(-37.5);
    q.ParamByName("Image").LoadFromFile(gif, ftBlob);
    q.ExecSQL();
    c.SetConnected(false);

    Db db(dir + "/a.db");
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db, "select * from scenes", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    // The float is stored as REAL, not as its text.
    EXPECT_EQ(sqlite3_column_type(s, 1), SQLITE_FLOAT);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 1), 12.34);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 2), 5);
    // Columns 3 to 10 are type through comment, in the order of textNames.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sqlite3_column_type(s, 3 + i), SQLITE_TEXT) << i;
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3 + i))), texts[i]);
    }
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 11), 55.75);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 12), -37.5);
    EXPECT_EQ(sqlite3_column_type(s, 13), SQLITE_BLOB);
    EXPECT_EQ(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 13)), sqlite3_column_bytes(s, 13)), blob);
    sqlite3_finalize(s);
}

TEST(Database, ParameterErrors) {
    const QString dir = test::ScratchDir("db-errors");
    TSQLConnection c;
    TSQLQuery q;
    q.SQLConnection = &c;
    q.SetSQL("create table t (a, b)");
    EXPECT_THROW(q.ExecSQL(true), EDatabaseError);  // not connected
    Connect(c, dir + "/a.db", "False");
    q.ExecSQL(true);

    q.SetSQL("insert into t values (:A, ':B')");  // a quoted ":B" is a text, not a parameter
    // Only A is found, so asking for B below throws.
    EXPECT_EQ(q.ParamNames(), QStringList{"A"});
    EXPECT_THROW(q.ParamByName("B"), EDatabaseError);
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);  // :A without a value
    // A file that cannot be opened raises its own error type, not EDatabaseError.
    EXPECT_THROW(q.ParamByName("A").LoadFromFile(dir + "/none.gif", ftBlob), EFOpenError);
    q.ParamByName("A").SetAsFloat(1);
    q.ExecSQL();
    // The parameter is set again for the new statement. The missing table only fails when the
    // statement is executed.
    q.SetSQL("insert into nowhere values (:A)");
    q.ParamByName("A").SetAsFloat(1);
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    c.SetConnected(false);
    EXPECT_EQ(Db(dir + "/a.db").Count("t"), 1);
}

TEST(Database, UncommittedTransactionNeverReachesTheFile) {
    const QString dir = test::ScratchDir("db-transaction");
    TSQLConnection c;
    Connect(c, dir + "/a.db", "False");
    TSQLQuery q;
    q.SQLConnection = &c;
    q.SetSQL("create table t (a)");
    q.ExecSQL(true);
    c.StartTransaction();
    q.SetSQL("insert into t values (:A)");
    q.ParamByName("A").SetAsFloat(1);
    q.ExecSQL();
    q.ExecSQL();
    // Both inserts run inside the open transaction, so a separate reader still counts none.
    EXPECT_EQ(Db(dir + "/a.db").Count("t"), 0);  // not yet visible to another reader
    c.SetConnected(false);                         // ended without a commit
    EXPECT_EQ(Db(dir + "/a.db").Count("t"), 0);

    // "True" succeeds now because the first connection created the file.
    Connect(c, dir + "/a.db", "True");
    c.StartTransaction();
    // q still holds the insert with A set to 1. After the commit exactly one row is there, since
    // the two earlier inserts were discarded at the disconnect.
    q.ExecSQL();
    c.Commit();
    c.SetConnected(false);
    EXPECT_EQ(Db(dir + "/a.db").Count("t"), 1);
}
