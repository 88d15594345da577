#pragma once
// A query in the manner of the class library's database layer: a statement text whose named
// parameters (":Name") are set by name as float, wide string or a blob loaded from a file, and
// executed either directly (no parameters) or with them. Values are always bound, never pasted
// into the text.
#include <QByteArray>
#include <QStringList>
#include <variant>
#include <vector>

#include "platform/database/SqlConnection.h"

enum TFieldType { ftBlob };

class TParam {
public:
    explicit TParam(UnicodeString name) : Name(std::move(name)) {}
    UnicodeString Name;

    void SetAsFloat(double value) { value_ = value; }
    void SetAsWideString(const UnicodeString &value) { value_ = value; }
    // Reads the whole file now. Throws EFOpenError when it is missing or cannot be read.
    void LoadFromFile(const UnicodeString &path, TFieldType type);

    using Value = std::variant<std::monostate, double, UnicodeString, QByteArray>;
    const Value &value() const { return value_; }

private:
    Value value_;
};

class TSQLQuery {
public:
    TSQLConnection *SQLConnection = nullptr;
    int MaxBlobSize = -1;  // no limit on the size of large values

    // Sets the statement text and makes one parameter for every ":Name" in it.
    void SetSQL(const UnicodeString &text);
    const UnicodeString &SQL() const { return sql_; }
    const QStringList &ParamNames() const { return names_; }

    // Throws EDatabaseError when the text has no parameter of that name.
    TParam &ParamByName(const UnicodeString &name);

    // Runs the text: directly (every statement of it, no parameters), or as one statement with
    // the parameters bound. Throws EDatabaseError, naming a parameter left without a value.
    void ExecSQL(bool execDirect = false);

private:
    UnicodeString sql_;
    QStringList names_;
    std::vector<TParam> params_;
};
