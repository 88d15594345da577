/*
 * Holds a statement text with its named parameters and runs it over a TSQLConnection. SetSQL scans
 * the text for ":Name" markers and makes one empty TParam per name, and callers fill them through
 * ParamByName. ExecSQL either hands the text to SQLite as it is, or prepares it and binds each
 * SQLite parameter by looking up its name among them.
 */
#include "platform/database/SqlQuery.h"

#include <memory>
#include <sqlite3.h>

#include "platform/text/TextFile.h"

// The field type is ignored; the file's bytes become a blob value.
void TParam::LoadFromFile(const UnicodeString &path, TFieldType) { value_ = ReadFileBytes(path); }

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The ":Name" parameters of a statement text in their order, passing over quoted texts and
// names, comments, and "::" (no parameter).
QStringList ParameterNames(const UnicodeString &text) {
    QStringList names;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && text[j] != c) ++j;
            i = j;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n') ++i;
        } else if (c == u':') {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(text[j])) ++j;
            // A name needs at least one character and may not start with a digit, so ":1" is
            // passed over.
            if (j > i + 1 && !text[i + 1].isDigit()) {
                const QString name = text.mid(i + 1, j - i - 1);
                // Names that differ only in case count as one: ":a ... :A" gives the single name
                // "a".
                if (!names.contains(name, Qt::CaseInsensitive)) names << name;
            }
            i = j - 1;
        }
    }
    return names;
}

struct StatementDeleter { void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); } };

}  // namespace

void TSQLQuery::SetSQL(const UnicodeString &text) {
    sql_ = text;
    names_ = ParameterNames(text);
    params_.clear();
    // Every parameter starts without a value, so values set before a new text are lost.
    for (const QString &name : names_) params_.emplace_back(name);
}

TParam &TSQLQuery::ParamByName(const UnicodeString &name) {
    for (TParam &p : params_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TSQLQuery::ExecSQL(bool execDirect) {
    if (!SQLConnection || !SQLConnection->Connected()) throw EDatabaseError(QStringLiteral("Not connected"));
    sqlite3 *db = SQLConnection->Handle();
    const QByteArray text = sql_.toUtf8();
    if (execDirect) {
        // sqlite3_exec runs every statement of the text; any parameters in it stay unbound, which
        // SQLite treats as NULL.
        if (sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(SQLConnection->LastError());
        return;
    }
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw EDatabaseError(SQLConnection->LastError());
    std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    // Empty or whitespace-only text prepares without error but gives no statement.
    if (!statement) return;  // the text holds no statement
    const int count = sqlite3_bind_parameter_count(raw);
    for (int i = 1; i <= count; ++i) {
        const char *bound = sqlite3_bind_parameter_name(raw, i);
        if (!bound) throw EDatabaseError(QStringLiteral("Unnamed parameter in \"%1\"").arg(sql_));
        // SQLite's name keeps its leading marker, so one character is dropped. A name that SQLite
        // finds but the scan did not throws here.
        TParam &param = ParamByName(QString::fromUtf8(bound + 1));
        int rc = SQLITE_OK;
        if (const double *d = std::get_if<double>(&param.value())) {
            rc = sqlite3_bind_double(raw, i, *d);
        } else if (const UnicodeString *s = std::get_if<UnicodeString>(&param.value())) {
            rc = sqlite3_bind_text16(raw, i, s->utf16(), int(s->size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        } else if (const QByteArray *b = std::get_if<QByteArray>(&param.value())) {
            if (MaxBlobSize >= 0 && b->size() > MaxBlobSize)
                throw EDatabaseError(QStringLiteral("Blob of parameter '%1' too large").arg(param.Name));
            // A zero-length blob is still a blob, not NULL.
            rc = b->isEmpty() ? sqlite3_bind_zeroblob(raw, i, 0)
                              : sqlite3_bind_blob64(raw, i, b->constData(), sqlite3_uint64(b->size()),
                                                    SQLITE_TRANSIENT);
        } else {
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(param.Name));
        }
        if (rc != SQLITE_OK) throw EDatabaseError(SQLConnection->LastError());
    }
    int rc;
    // Result rows are stepped through and dropped; only the first statement of the text is
    // prepared.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw EDatabaseError(SQLConnection->LastError());
}
