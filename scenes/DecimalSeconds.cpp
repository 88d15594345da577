#include "scenes/DecimalSeconds.h"

#include <cmath>
#include <limits>

#include "platform/decoding/FrameNumbers.h"
#include "platform/text/FloatText.h"
#include "toolkit/text/TextFunctions.h"

std::int32_t HundredthsOfMediaTime(std::int64_t mediaTime) {
    return static_cast<std::int32_t>(mediaTime / 100000);
}

UnicodeString DecimalSecondsText(std::int32_t hundredths) {
    return str_replace(QStringLiteral(","), QStringLiteral("."), FloatToStr(hundredths * 0.01));
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

template <typename Int>
Int truncSaturating(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (t >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

}  // namespace

double DecimalSecondsValue(const UnicodeString &text) {
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    int digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) ++j;
            end = j;
        }
    }
    // QString::toDouble reads the C form, independent of the user's locale.
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    if (ok) return value;
    // Out of range, read as the C runtime reads it: a number too large is the infinity of its
    // sign, one too small to be told from zero is zero ("7E-874"). QString::toDouble gives an
    // infinity for the first and 0 for the second.
    const bool negative = text[start] == u'-';
    if (std::isinf(value)) return negative ? -HUGE_VAL : HUGE_VAL;
    return negative ? -0.0 : 0.0;
}

std::int32_t TruncToInt32(double value) { return truncSaturating<std::int32_t>(value); }
std::int64_t TruncToInt64(double value) { return truncSaturating<std::int64_t>(value); }

std::int64_t FrameOfSceneSeconds(double seconds, double rate) {
    constexpr double kHundredth = 0.01;
    const double end = (seconds + kHundredth) * rate;
    // Beyond what frame numbers hold (or not a number) the frame is what truncation gives.
    if (!(rate > 0) || !(std::abs(end) < 0x1p62)) return TruncToInt64(rate * seconds);
    return decoding::FrameOfSteppedSeconds(seconds, kHundredth, rate);
}
