#include "platform/files/FileNames.h"

#include <QDir>
#include <QStringDecoder>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr char16_t kKeptByteBase = 0xDC00;  // + a byte from 0x80 to 0xFF

bool isKeptByte(char16_t u) { return u >= kKeptByteBase + 0x80 && u <= kKeptByteBase + 0xFF; }

// The length of the valid UTF-8 sequence at the start of the bytes, 0 when there is none:
// overlong forms, encoded surrogates and code points past U+10FFFF are not valid.
int validSequenceAt(const unsigned char *p, qsizetype left) {
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return length;
}

void appendUtf8(QByteArray &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
// UTF-8 as text, a byte-order mark included: a name may begin with one (QString::fromUtf8
// drops it there, and so from every sequence decoded on its own).
QString utf8Text(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(bytes);
}
}  // namespace

UnicodeString FileNameFromBytes(const QByteArray &bytes) {
    UnicodeString out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // The valid UTF-8 from here, read at once; then the byte that ends it, kept.
        qsizetype end = i;
        for (int length; end < n && (length = validSequenceAt(p + end, n - end)) > 0;) end += length;
        if (end > i) out += utf8Text(QByteArrayView(p + i, end - i));
        if (end < n) out += QChar(static_cast<char16_t>(kKeptByteBase + p[end++]));
        i = end;
    }
    return out;
}

QByteArray FileNameBytes(const UnicodeString &name) {
    QByteArray out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, name[++i].unicode()));
        } else if (isKeptByte(u)) {
            out += static_cast<char>(u - kKeptByteBase);
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

namespace {
// A low surrogate right after a high one is half of a character, not a kept byte.
bool isKeptByteAt(const UnicodeString &name, qsizetype i) {
    return isKeptByte(name[i].unicode()) && !(i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()));
}
}  // namespace

bool HasForeignBytes(const UnicodeString &name) {
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isKeptByteAt(name, i)) return true;
    return false;
}

UnicodeString EscapedFileName(const UnicodeString &name) {
    UnicodeString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isKeptByteAt(name, i))
            out += QStringLiteral("%%1").arg(name[i].unicode() - kKeptByteBase, 2, 16, QChar(u'0')).toUpper();
        else if (name[i] == u'%')
            out += QStringLiteral("%25");
        else
            out += name[i];
    }
    return out;
}

std::optional<UnicodeString> UnescapedFileName(const UnicodeString &text) {
    const QByteArray utf8 = FileNameBytes(text);
    QByteArray bytes;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        const QByteArray digits = utf8.mid(i + 1, 2);
        bool ok = digits.size() == 2 && std::isxdigit(static_cast<unsigned char>(digits[0])) &&
                  std::isxdigit(static_cast<unsigned char>(digits[1]));
        if (!ok) return std::nullopt;
        bytes += static_cast<char>(digits.toInt(&ok, 16));
        i += 2;
    }
    return FileNameFromBytes(bytes);
}

UnicodeString ShownFileName(const UnicodeString &name) { return utf8Text(FileNameBytes(name)); }

QStringList FileNameArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << FileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

UnicodeString AbsoluteFileName(const UnicodeString &name) {
    if (name.startsWith(u'/')) return name;
    std::vector<char> folder(4096);
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE) return name;
        folder.resize(folder.size() * 2);
    }
    UnicodeString absolute = FileNameFromBytes(QByteArray(folder.data()));
    if (!absolute.endsWith(u'/')) absolute += u'/';
    return absolute + name;
}

UnicodeString CleanFileName(const UnicodeString &name) {
    // Qt works on the text's units and touches only '/' and '.': the lone units that stand for
    // bytes pass through as they are.
    if (name.isEmpty()) return name;
    UnicodeString clean = QDir::cleanPath(name);
    // Qt keeps a ".." above the root; the root's parent is the root.
    while (clean == u"/.." || clean.startsWith(u"/../")) clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean;
}

bool IsExistingFile(const UnicodeString &name) {
    const QByteArray bytes = FileNameBytes(name);
    struct stat st {};
    // A NUL would end the name early: no file has it in its name.
    return !bytes.isEmpty() && !bytes.contains('\0') && ::stat(bytes.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadableFile(const UnicodeString &name) {
    if (!IsExistingFile(name)) return false;
    const int fd = ::open(FileNameBytes(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
