/*
 * Keeps a profile file in memory as three parallel lists (line text, bytes as read, line end as
 * read) so that saving reproduces every untouched line byte for byte. find locates a section and
 * key by scanning the lines; the Read functions parse the found line, and each Write edits or
 * inserts lines through setLine and insertLine, then rewrites the whole file with save. A file
 * that exists but could not be read is marked so no write replaces it.
 */
#include "platform/text/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/text/Exceptions.h"
#include "platform/text/FloatText.h"
#include "platform/text/TStringList.h"
#include "platform/text/TextFile.h"

namespace {

// The name of a "[name]" line; nothing when the line is no section header.
std::optional<UnicodeString> sectionName(const UnicodeString &line) {
    const UnicodeString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    // Text after the closing bracket is ignored: "[ Main ] x" names the section "Main".
    return t.mid(1, close - 1).trimmed();
}

bool sameName(const UnicodeString &a, const UnicodeString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TIniFile::TIniFile(const UnicodeString &fileName) : fileName_(fileName) {
    // A missing file stays empty and writable; the first write creates it.
    if (!QFileInfo::exists(fileName)) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable_ = true;
        return;
    }
    load(bytes);
}

// Lines end at CR LF, LF or CR, as the string list reads them; each line keeps its bytes and
// its line end so that an unchanged line is written back exactly as it was read.
void TIniFile::load(const QByteArray &bytes) {
    qsizetype at = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        byteOrderMark_ = true;
        at = 3;
    }
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        qsizetype next = end;
        if (next < bytes.size() && bytes[next] == '\r') ++next;
        // The LF is taken only right after this end's CR or as the end on its own, so CR LF, LF
        // and CR are each one end, while LF CR ends the line and an empty one after it.
        if (next < bytes.size() && bytes[next] == '\n' && (next == end || bytes[end] == '\r')) ++next;
        raw_.append(bytes.mid(at, end - at));
        ends_.append(bytes.mid(end, next - end));
        lines_.append(QString::fromUtf8(raw_.last()));
        at = next;
    }
    // A file whose first line has no end keeps CR LF for new lines.
    if (!ends_.isEmpty() && !ends_.first().isEmpty()) newLineEnd_ = ends_.first();
}

void TIniFile::setLine(int index, const UnicodeString &text) {
    if (lines_[index] == text) return;  // the same text: its bytes stay
    lines_[index] = text;
    // An emptied raw entry tells save to write the line's text as UTF-8.
    raw_[index].clear();
}

void TIniFile::insertLine(int index, const UnicodeString &text) {
    lines_.insert(index, text);
    raw_.insert(index, QByteArray());
    ends_.insert(index, newLineEnd_);
}

TIniFile::Place TIniFile::find(const UnicodeString &section, const UnicodeString &key) const {
    Place place;
    for (int i = 0; i < lines_.size(); ++i) {
        const std::optional<UnicodeString> name = sectionName(lines_[i]);
        if (!name) {
            // Lines before the wanted section are skipped, and once the key is found nothing else
            // matters until the next header ends the scan.
            if (place.sectionLine < 0 || place.keyLine >= 0) continue;
            const qsizetype eq = lines_[i].indexOf(u'=');
            // The name before the first '=' is compared trimmed and without case; the first
            // matching line wins, so a later duplicate is never read or written.
            if (eq >= 0 && sameName(lines_[i].left(eq).trimmed(), key)) place.keyLine = i;
            // endLine follows the last non-blank line, so a key added to "[A]", "x=1", "", "[B]"
            // goes at index 2, before the blank line.
            if (!lines_[i].trimmed().isEmpty()) place.endLine = i + 1;
            continue;
        }
        // Only the first section of that name is searched; a later header with the same name is
        // never reached.
        if (place.sectionLine >= 0) break;  // the next section begins
        if (sameName(*name, section)) {
            place.sectionLine = i;
            place.endLine = i + 1;
        }
    }
    return place;
}

bool TIniFile::SectionExists(const UnicodeString &section) const { return find(section, {}).sectionLine >= 0; }

bool TIniFile::ValueExists(const UnicodeString &section, const UnicodeString &key) const {
    return find(section, key).keyLine >= 0;
}

UnicodeString TIniFile::ReadString(const UnicodeString &section, const UnicodeString &key,
                                   const UnicodeString &fallback) const {
    const Place place = find(section, key);
    if (place.keyLine < 0) return fallback;
    const UnicodeString &line = lines_[place.keyLine];
    const UnicodeString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // A value in a pair of quotes (a hand-written path with spaces) is read without them.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

double TIniFile::ReadFloat(const UnicodeString &section, const UnicodeString &key, double fallback) const {
    double value = fallback;
    return TryStrToFloat(ReadString(section, key, {}), value) ? value : fallback;
}

int TIniFile::ReadInteger(const UnicodeString &section, const UnicodeString &key, int fallback) const {
    UnicodeString text = ReadString(section, key, {});
    // "0x1F" or "0X1F" becomes "$1F", read as 31; any other text goes to StrToIntDef unchanged.
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) text = u'$' + text.mid(2);
    return StrToIntDef(text, fallback);
}

bool TIniFile::ReadBool(const UnicodeString &section, const UnicodeString &key, bool fallback) const {
    // Any nonzero integer is true; a text that is not an integer, such as "true", gives the
    // fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const UnicodeString &section, const UnicodeString &key, const UnicodeString &value) {
    // Checked before any line changes, so a refused write leaves the lines in memory untouched as
    // well.
    if (unreadable_)
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\": it exists but cannot be read").arg(fileName_));
    const UnicodeString line = key + u'=' + value;
    const Place place = find(section, key);
    if (place.keyLine >= 0) {
        // A key that already holds the value keeps its line as it is; a changed one keeps the
        // spelling of its name.
        if (ReadString(section, key, {}) != value) {
            const UnicodeString &old = lines_[place.keyLine];
            // Spaces around the '=' are dropped: "Width = 5" written with 7 becomes "Width=7".
            setLine(place.keyLine, old.left(old.indexOf(u'=')).trimmed() + u'=' + value);
        }
    } else if (place.sectionLine >= 0) {
        insertLine(place.endLine, line);
    } else {
        // A blank line separates the new section from a non-blank last line.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) insertLine(int(lines_.size()), QString());
        insertLine(int(lines_.size()), u'[' + section + u']');
        insertLine(int(lines_.size()), line);
    }
    // The file is saved even when no line changed.
    save();
}

void TIniFile::WriteFloat(const UnicodeString &section, const UnicodeString &key, double value) {
    WriteString(section, key, FloatToStr(value));
}

void TIniFile::WriteInteger(const UnicodeString &section, const UnicodeString &key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const UnicodeString &section, const UnicodeString &key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::save() const {
    QByteArray bytes = byteOrderMark_ ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (int i = 0; i < lines_.size(); ++i) {
        bytes += raw_[i].isEmpty() ? lines_[i].toUtf8() : raw_[i];
        // A last line that had no line end gets one when lines follow it.
        bytes += ends_[i].isEmpty() && i + 1 < lines_.size() ? newLineEnd_ : ends_[i];
    }
    // A failure throws EFCreateError after the lines in memory have already changed; the previous
    // file stays on disk.
    WriteFileReplacing(fileName_, bytes);
}
