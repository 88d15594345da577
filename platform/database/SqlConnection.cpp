/*
 * Opens and closes one SQLite file as a connection and turns every failure into EDatabaseError.
 * SetConnected reads Params and holds the handle in db_, which Connected, Handle and LastError
 * read. The transaction calls run plain statements through Execute.
 */
#include "platform/database/SqlConnection.h"

#include <QFile>
#include <sqlite3.h>

TSQLConnection::~TSQLConnection() { SetConnected(false); }

void TSQLConnection::SetConnected(bool on) {
    // Asking for the state already held does nothing, so connecting twice keeps the one handle.
    if (on == Connected()) return;
    if (!on) {
        // A transaction left open is given up: what was not committed never reaches the file.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    const UnicodeString path = Params.value(QStringLiteral("Database"));
    // Creation is allowed only when FailIfMissing is exactly "False", in any case; when it is
    // absent it reads as "True".
    const bool mayCreate = Params.value(QStringLiteral("FailIfMissing"), QStringLiteral("True"))
                               .compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
    if (path.isEmpty()) throw EDatabaseError(QStringLiteral("Missing Database parameter"));
    // A link at the database's name is refused, never written through.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (mayCreate) flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // When SQLite gave back a handle, its message is more exact; without one, only the text of
        // the code is left.
        const UnicodeString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("Unable to open database \"%1\": %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
}

UnicodeString TSQLConnection::LastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("not connected");
}

void TSQLConnection::Execute(const char *sql) {
    if (!db_) throw EDatabaseError(QStringLiteral("Not connected"));
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw EDatabaseError(LastError());
}

void TSQLConnection::StartTransaction() { Execute("BEGIN"); }
void TSQLConnection::Commit() { Execute("COMMIT"); }
void TSQLConnection::Rollback() {
    // Rollback with no open transaction does nothing instead of throwing.
    if (db_ && !sqlite3_get_autocommit(db_)) Execute("ROLLBACK");
}

bool TSQLConnection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }
