#pragma once
// An ordered list of lines, loaded from and saved to UTF-8 text files.
//
// Files are written with a UTF-8 byte-order mark and CR LF after every line, the last one
// included; they are read with or without the mark, with CR LF, LF or CR line ends. Saving goes
// through a temporary file in the same folder and a rename, so a failed write never leaves a
// half-written file in place of the old one.
#include <QStringList>

#include "platform/text/UnicodeString.h"

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    const UnicodeString &operator[](int i) const { return lines_.at(i); }
    UnicodeString &operator[](int i) { return lines_[i]; }
    const UnicodeString &Strings(int i) const { return lines_.at(i); }

    int Add(const UnicodeString &line);
    void Insert(int index, const UnicodeString &line) { lines_.insert(index, line); }
    void Delete(int index) { lines_.removeAt(index); }
    void Clear() { lines_.clear(); }
    int IndexOf(const UnicodeString &line) const { return static_cast<int>(lines_.indexOf(line)); }
    // Ordinal sort by UTF-16 code units.
    void Sort() { lines_.sort(Qt::CaseSensitive); }

    // Every line followed by CR LF.
    UnicodeString Text() const;
    // Replaces the lines by the lines of the text (CR, LF or CR LF end a line; a line end
    // after the last line adds no empty line).
    void SetText(const UnicodeString &text);

    // Throws EFOpenError when the file cannot be read.
    void LoadFromFile(const UnicodeString &path);
    // Throws EFCreateError when the file cannot be written; the old file is then unchanged.
    void SaveToFile(const UnicodeString &path) const;

    const QStringList &lines() const { return lines_; }

private:
    QStringList lines_;
};

// The lines of a text as TStringList reads them (CR, LF or CR LF).
QStringList SplitTextLines(const UnicodeString &text);
