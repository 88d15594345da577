#include "tabs/HandOver.h"

#include <cstring>

#include "tabs/CommandLine.h"
#include "toolkit/text/TextFunctions.h"

namespace flipdeck {

UnicodeString BuildRequestText(const QStringList &arguments) {
    UnicodeString text = arguments.size() >= 2 ? arguments.at(1) : UnicodeString();
    for (int i = 2; i < arguments.size(); ++i) text += u'\t' + arguments.at(i);
    if (text.size() > kMaxRequestUnits) text.truncate(kMaxRequestUnits);
    return text;
}

void WriteRequest(unsigned char *view, const UnicodeString &text) {
    const int n = static_cast<int>(std::min<qsizetype>(text.size(), kMaxRequestUnits));
    for (int i = 0; i <= n; ++i) {
        const char16_t u = i < n ? text[i].unicode() : 0;
        view[2 * i] = static_cast<unsigned char>(u & 0xFF);
        view[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
}

UnicodeString TakeRequest(unsigned char *view) {
    UnicodeString text;
    for (std::size_t i = 0; i < kHandOverBytes / 2; ++i) {
        const char16_t u = static_cast<char16_t>(view[2 * i] | (view[2 * i + 1] << 8));
        if (u == 0) break;
        text += QChar(u);
    }
    view[0] = view[1] = 0;
    return text;
}

HandOverRequest ParseRequest(const UnicodeString &text) {
    HandOverRequest r;
    UnicodeString *fields[] = {&r.group, &r.path, &r.speed, &r.volume, &r.position};
    for (int i = 0; i < 5; ++i) {
        const UnicodeString f = getFieldFromString(i, text, QStringLiteral("\t"));
        if (!f.isEmpty()) *fields[i] = f;
    }
    if (r.group == u"-") r.group = kUngroupedName;
    return r;
}

UnicodeString MutexName(const UnicodeString &instance) { return QStringLiteral("FLIPDECK_") + instance; }
UnicodeString BlockName(const UnicodeString &instance) { return QStringLiteral("FLIPDECK_DATA_") + instance; }

bool HandOverToRunningCopy(const UnicodeString &instance, const QStringList &arguments) {
    HANDLE block = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, BlockName(instance));
    if (!block) return false;
    auto *view = static_cast<unsigned char *>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, kHandOverBytes));
    if (!view) {
        CloseHandle(block);
        return false;
    }
    WriteRequest(view, BuildRequestText(arguments));
    UnmapViewOfFile(view);
    CloseHandle(block);
    return true;
}

bool HandOverIfRunning(const QStringList &arguments) {
    const UnicodeString instance = ParseCommandLine(arguments).instance;
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, false, MutexName(instance));
    if (!mutex) return false;
    HandOverToRunningCopy(instance, arguments);
    CloseHandle(mutex);
    return true;
}

UnicodeString TakeHandedOverRequest(const UnicodeString &instance) {
    HANDLE block = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, BlockName(instance));
    if (!block) return {};
    UnicodeString text;
    if (auto *view = static_cast<unsigned char *>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, kHandOverBytes))) {
        text = TakeRequest(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(block);
    return text;
}

}  // namespace flipdeck
