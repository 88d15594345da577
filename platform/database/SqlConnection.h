#pragma once
// A database connection in the manner of the class library's database layer, over SQLite: the
// parameters "Database" (the file) and "FailIfMissing" ("True" or "False"), and a switch that
// connects and disconnects. Errors are thrown as EDatabaseError.
#include <QMap>

#include "platform/text/Exceptions.h"

struct sqlite3;

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class TSQLConnection {
public:
    TSQLConnection() = default;
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    QMap<UnicodeString, UnicodeString> Params;

    bool Connected() const { return db_ != nullptr; }
    // Connecting opens (or, when "FailIfMissing" is "False", creates) the file. Throws.
    void SetConnected(bool on);

    // One transaction around a series of statements: all of them reach the file, or none.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    sqlite3 *Handle() const { return db_; }
    // The text of the connection's last error, for exception messages.
    UnicodeString LastError() const;

private:
    void Execute(const char *sql);
    sqlite3 *db_ = nullptr;
};
