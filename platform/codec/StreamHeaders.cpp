#include "platform/codec/StreamHeaders.h"

namespace {

// The position of the next 00 00 01 start code at or after from, or size.
int nextStartCode(const unsigned char *data, int size, int from) {
    for (int i = from; i + 2 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    return size;
}

}  // namespace

QByteArray StreamHeaders(VideoCodec codec, const unsigned char *data, int size) {
    QByteArray headers;
    if (codec == VideoCodec::H264) {
        // Annex B: every unit after its start code; type 7 is a sequence, 8 a picture parameter set.
        for (int at = nextStartCode(data, size, 0); at < size;) {
            const int begin = at + 3;
            const int end = nextStartCode(data, size, begin);
            const int type = begin < size ? data[begin] & 0x1f : 0;
            if (type == 7 || type == 8)
                headers.append(reinterpret_cast<const char *>(data + begin), end - begin);
            at = end;
        }
    } else if (codec == VideoCodec::Mpeg4Part2) {
        // Everything before the group of pictures (00 00 01 B3, which holds the time of its first
        // picture) or the first picture itself (00 00 01 B6).
        for (int at = nextStartCode(data, size, 0); at < size; at = nextStartCode(data, size, at + 3))
            if (at + 3 < size && (data[at + 3] == 0xb3 || data[at + 3] == 0xb6))
                return QByteArray(reinterpret_cast<const char *>(data), at);
        headers = QByteArray(reinterpret_cast<const char *>(data), size);
    }
    return headers;
}
