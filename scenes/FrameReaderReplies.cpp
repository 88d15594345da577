/*
 * Reads the fixed-size reply block that the frame reader fills in. EchoesCommand checks that the
 * block starts with the command that was sent. ReplyAnswer takes the text after that echo,
 * skipping commandLength + 1 bytes, so it relies on the echo having been checked with the same
 * length. ReadOpenAnswer turns an open answer into video facts, and FrameBlockBytes sizes a frame
 * buffer from them. The functions share no state.
 */
#include "scenes/FrameReaderReplies.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <limits>

namespace episodra {

bool EchoesCommand(const std::uint8_t *block, const QByteArray &command) {
    const std::size_t length = std::size_t(command.size());
    // Reading block[length] needs a command shorter than kReplyBlockBytes. For example, "open"
    // matches "open\n640 …" and "open\0" but not "opened".
    return std::memcmp(block, command.constData(), length) == 0 && (block[length] == '\n' || block[length] == 0);
}

UnicodeString ReplyAnswer(const std::uint8_t *block, std::size_t commandLength) {
    // A zero right after the echo means the reply carried no answer.
    if (block[commandLength] == 0)
        return {};
    const char *answer = reinterpret_cast<const char *>(block) + commandLength + 1;
    // The answer may fill the rest of the block with no closing zero. memchr is therefore bounded
    // by room, and the whole rest is taken when no zero turns up; a 4-byte command leaves 1000 - 5
    // = 995 bytes.
    const std::size_t room = kReplyBlockBytes - commandLength - 1;
    const void *end = std::memchr(answer, 0, room);
    return QString::fromLocal8Bit(answer, end ? static_cast<const char *>(end) - answer : qsizetype(room));
}

void ReadOpenAnswer(const UnicodeString &answer, OpenedVideo &video) {
    const QStringList values = answer.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto take = [&values](int i, auto &field, auto convert) {
        bool ok = false;
        // An index past the list yields the field itself with ok still false, so the field keeps
        // its value.
        const auto value = i < values.size() ? convert(values[i], &ok) : field;
        if (ok)
            field = value;
    };
    take(0, video.width, [](const QString &t, bool *ok) { return t.toInt(ok); });
    take(1, video.height, [](const QString &t, bool *ok) { return t.toInt(ok); });
    take(2, video.frameCount, [](const QString &t, bool *ok) { return t.toLongLong(ok); });
    // QString reads numbers with a dot whatever the user's locale.
    take(3, video.frameRate, [](const QString &t, bool *ok) { return t.toDouble(ok); });
}

std::int32_t FrameBlockBytes(std::int64_t frames, std::int64_t width, std::int64_t height) {
    if (frames < 0 || width < 0 || height < 0)
        return 0;
    // The product is checked in double first so the 64-bit multiply cannot overflow. 1920x1080x3 =
    // 6,220,800 per frame: 100 frames give 622,080,000, which fits, while 400 frames give
    // 2,488,320,000 and return 0.
    const double estimate = double(frames) * double(width) * double(height) * 3;
    if (estimate > double(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return std::int32_t(frames * width * height * 3);
}

}  // namespace episodra
