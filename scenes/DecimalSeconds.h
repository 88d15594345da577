#pragma once
// Scene starts and lengths as texts: whole hundredths of a second written with a dot whatever
// the user's locale, and read back by their leading number.
#include <cstdint>

#include "platform/text/UnicodeString.h"

// Media time (100 ns units) to whole hundredths of a second, truncated toward zero.
std::int32_t HundredthsOfMediaTime(std::int64_t mediaTime);

// The shortest general number text of hundredths * 0.01, with a dot: 1234 -> "12.34",
// 1250 -> "12.5", 700 -> "7".
UnicodeString DecimalSecondsText(std::int32_t hundredths);

// The leading number of the text, dot as decimal point (leading white space and a sign
// allowed, an exponent too); 0 when the text does not begin with a number. Out of range, as the
// C runtime: an infinity for a number too large, 0 for one too small.
double DecimalSecondsValue(const UnicodeString &text);

// Truncation toward zero that saturates at the type's limits instead of overflowing.
std::int32_t TruncToInt32(double value);
std::int64_t TruncToInt64(double value);

// The frame of a film at that rate that a scene's time names: the time keeps only the hundredths
// of the position it was taken at, so a frame that starts within that hundredth is the one
// (see decoding::FrameOfSteppedSeconds). Saturates as TruncToInt64; a rate that is not above
// 0 gives trunc(rate x seconds).
std::int64_t FrameOfSceneSeconds(double seconds, double rate);
