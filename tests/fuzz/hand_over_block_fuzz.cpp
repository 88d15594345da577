// Feeds arbitrary bytes to the running Flipdeck as the content of its 2000-byte hand-over
// block (a later start of any program can write there): taking the request must read no more
// than the block, leave it empty, and give a request whose fields hold no separator; writing
// what was taken and taking it again gives the same text, cut to what a request can hold.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "tabs/HandOver.h"

using namespace flipdeck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The block exactly, so that a read past it shows as an overflow.
    auto *block = new unsigned char[kHandOverBytes];
    std::memset(block, 0, kHandOverBytes);
    std::memcpy(block, data, std::min(size, kHandOverBytes));
    const UnicodeString text = TakeRequest(block);
    if (text.size() > qsizetype(kHandOverBytes / 2) || text.contains(QChar(0))) std::abort();
    if (block[0] != 0 || block[1] != 0) std::abort();

    const HandOverRequest request = ParseRequest(text);
    // Every field but the path has a default that stands for an empty one.
    for (const UnicodeString *field : {&request.group, &request.speed, &request.volume, &request.position})
        if (field->isEmpty()) std::abort();
    for (const UnicodeString *field : {&request.group, &request.path, &request.speed, &request.volume, &request.position})
        if (field->contains(u'\t')) std::abort();
    if (request.group == u"-") std::abort();

    WriteRequest(block, text);
    if (TakeRequest(block) != text.left(kMaxRequestUnits)) std::abort();
    delete[] block;
    return 0;
}
