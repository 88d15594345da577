#pragma once
// A Windows profile (ini) file: "[Section]" lines, each followed by its "Key=Value" lines; the
// value runs to the end of its line (read without the spaces around it and without a pair of
// quotes that encloses it). Section and key names compare without regard to case.
//
// The file is read once, when the object is made (a missing file reads as empty), and every
// write goes straight to disk through a temporary file and a rename, so a failed write leaves
// the previous file whole. Lines the reader does not understand (comments, blank lines, other
// sections) are kept as they stand, byte for byte: a file in another encoding than UTF-8 keeps
// its bytes wherever no key changed, and its byte-order mark and line ends stay as they were.
// Changed and new lines are written in UTF-8, new lines with the file's line end (CR LF for a
// new file). The file is read with or without a byte-order mark and with any line end.
#include <QStringList>

#include "platform/text/UnicodeString.h"

class TIniFile {
public:
    explicit TIniFile(const UnicodeString &fileName);

    const UnicodeString &FileName() const { return fileName_; }

    bool SectionExists(const UnicodeString &section) const;
    bool ValueExists(const UnicodeString &section, const UnicodeString &key) const;

    UnicodeString ReadString(const UnicodeString &section, const UnicodeString &key,
                             const UnicodeString &fallback) const;
    // A missing key, an empty value or a text that is not a number in the user's locale gives
    // the fallback.
    double ReadFloat(const UnicodeString &section, const UnicodeString &key, double fallback) const;
    int ReadInteger(const UnicodeString &section, const UnicodeString &key, int fallback) const;
    bool ReadBool(const UnicodeString &section, const UnicodeString &key, bool fallback) const;

    // Each write replaces the key's value in place, or adds the key at the end of its section
    // (the section at the end of the file), and saves the file. Throws EFCreateError.
    void WriteString(const UnicodeString &section, const UnicodeString &key, const UnicodeString &value);
    // The user's locale, general form (2,5 under a decimal comma).
    void WriteFloat(const UnicodeString &section, const UnicodeString &key, double value);
    void WriteInteger(const UnicodeString &section, const UnicodeString &key, int value);
    void WriteBool(const UnicodeString &section, const UnicodeString &key, bool value);

    // Writes are saved at once; this is for callers that flush explicitly.
    void UpdateFile() {}

private:
    struct Place {
        int sectionLine = -1;  // the "[Section]" line, -1 when there is none
        int keyLine = -1;      // the key's line, -1 when the section has no such key
        int endLine = -1;      // where a new key of the section goes
    };
    Place find(const UnicodeString &section, const UnicodeString &key) const;
    void save() const;

    void load(const QByteArray &bytes);
    void setLine(int index, const UnicodeString &text);
    void insertLine(int index, const UnicodeString &text);

    UnicodeString fileName_;
    QStringList lines_;         // the lines as text
    QList<QByteArray> raw_;     // each line's bytes as read, empty once the line is changed
    QList<QByteArray> ends_;    // each line's line end as read ("" after the file's last line)
    QByteArray newLineEnd_ = "\r\n";
    bool byteOrderMark_ = false;
    bool unreadable_ = false;  // the file exists but could not be read: never overwrite it
};
