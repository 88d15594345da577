#include "platform/text/IniFile.h"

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
    return t.mid(1, close - 1).trimmed();
}

bool sameName(const UnicodeString &a, const UnicodeString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TIniFile::TIniFile(const UnicodeString &fileName) : fileName_(fileName) {
    if (!QFileInfo::exists(fileName)) return;
    try {
        lines_ = SplitTextLines(ReadUtf8TextFile(fileName));
    } catch (const EFOpenError &) {
        unreadable_ = true;
    }
}

TIniFile::Place TIniFile::find(const UnicodeString &section, const UnicodeString &key) const {
    Place place;
    for (int i = 0; i < lines_.size(); ++i) {
        const std::optional<UnicodeString> name = sectionName(lines_[i]);
        if (!name) {
            if (place.sectionLine < 0 || place.keyLine >= 0) continue;
            const qsizetype eq = lines_[i].indexOf(u'=');
            if (eq >= 0 && sameName(lines_[i].left(eq).trimmed(), key)) place.keyLine = i;
            if (!lines_[i].trimmed().isEmpty()) place.endLine = i + 1;
            continue;
        }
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
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) text = u'$' + text.mid(2);
    return StrToIntDef(text, fallback);
}

bool TIniFile::ReadBool(const UnicodeString &section, const UnicodeString &key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const UnicodeString &section, const UnicodeString &key, const UnicodeString &value) {
    if (unreadable_)
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\": it exists but cannot be read").arg(fileName_));
    const UnicodeString line = key + u'=' + value;
    const Place place = find(section, key);
    if (place.keyLine >= 0) {
        // The key keeps the spelling it has in the file.
        UnicodeString &old = lines_[place.keyLine];
        old = old.left(old.indexOf(u'=')).trimmed() + u'=' + value;
    } else if (place.sectionLine >= 0) {
        lines_.insert(place.endLine, line);
    } else {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
        lines_.append(u'[' + section + u']');
        lines_.append(line);
    }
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
    QByteArray bytes;
    for (const UnicodeString &l : lines_) bytes += l.toUtf8() + "\r\n";
    WriteFileReplacing(fileName_, bytes);
}
