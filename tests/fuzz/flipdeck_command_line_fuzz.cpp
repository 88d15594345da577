// Feeds arbitrary arguments (the input's NUL-separated parts, any bytes) to Flipdeck's command
// line: the start that becomes the running copy reads them with ParseCommandLine, a later start
// hands them over as one text through the instance's block, and the running copy reads that
// with ParseRequest. Both ways must come to the same movie.
#include <QStringList>
#include <array>
#include <cstdlib>

#include "platform/files/FileNames.h"
#include "tabs/CommandLine.h"
#include "tabs/HandOver.h"
#include "tests/fuzz/fuzz_input.h"

using namespace flipdeck;

namespace {

// A field the hand-over would give as the default when the argument is empty: both agree only
// on the arguments that say something.
void sameWhenGiven(const UnicodeString &argument, const UnicodeString &fromCommandLine, const UnicodeString &handedOver) {
    if (!argument.isEmpty() && fromCommandLine != handedOver) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Read as the program reads its command line: bytes that are not UTF-8 kept.
    QStringList arguments;
    for (const QByteArray &part : fuzzing::BytesOf(data, size).split('\0')) arguments << FileNameFromBytes(part);
    const StartRequest start = ParseCommandLine(arguments);
    if (start.hasGroup != (arguments.size() >= 2) || start.hasMovie != (arguments.size() >= 3)) std::abort();

    std::array<unsigned char, kHandOverBytes> block{};
    const UnicodeString text = BuildRequestText(arguments);
    if (text.size() > kMaxRequestUnits) std::abort();
    WriteRequest(block.data(), text);
    const UnicodeString taken = TakeRequest(block.data());
    if (taken != text) std::abort();
    if (block[0] != 0 || block[1] != 0) std::abort();
    const HandOverRequest handed = ParseRequest(taken);

    // Only arguments without TABs that fit the block whole reach the running copy as they were
    // given.
    const bool whole = arguments.size() >= 3 && text.size() < kMaxRequestUnits &&
                       text.count(u'\t') == arguments.size() - 2;
    if (!whole) return 0;
    sameWhenGiven(arguments[1], start.group, handed.group);
    // The running copy keeps the movie's name clean, as a later start sends it.
    sameWhenGiven(arguments[2], CleanFileName(start.movie), handed.path);
    if (arguments.size() >= 4) sameWhenGiven(arguments[3], start.speed, handed.speed);
    if (arguments.size() >= 5) sameWhenGiven(arguments[4], start.volume, handed.volume);
    if (arguments.size() >= 6) sameWhenGiven(arguments[5], start.position, handed.position);
    return 0;
}
