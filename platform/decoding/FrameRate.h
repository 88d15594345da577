#pragma once
// A film's frame rate: the one its container states, unless it states none or states its own
// time base (a Matroska or WebM film without a default frame duration reads as 1000 a second);
// then the one its pictures' own time stamps keep.
extern "C" {
#include <libavutil/rational.h>
}
#include <string>

struct AVFormatContext;
struct AVStream;

namespace decoding {

// The rate the stream states, {0, 1} when it states none that can be a film's.
AVRational StatedRate(const AVStream *stream);
// Whether a rate in pictures a second can be a film's, not a time base.
bool PlausibleRate(double rate);
// The rate the stream's pictures keep, read from the time stamps of its packets from where
// the file stands (which it leaves further on); {0, 1} where they tell none.
AVRational RateOfPictures(AVFormatContext *format, int stream);
// The film's rate as the decoding service finds it, for a reader that is not the service's
// own (libmpv's): 0 when the file cannot be read or has no picture.
double FilmRate(const std::string &path);

}  // namespace decoding
