#pragma once
// A film's frame rate, the one every reader of it uses: the one its container states where it
// states one constant rate, else the one its pictures' own time stamps keep (a Matroska or
// WebM film without a default frame duration reads as 1000 a second; an MP4 of uneven stamps
// states only their mean, and the libraries' count of packets takes every repeated stamp of a
// WebM's alternate reference frames for a picture).
extern "C" {
#include <libavutil/rational.h>
}
#include <string>

struct AVFormatContext;

namespace decoding {

// Whether a rate in pictures a second can be a film's, not a time base.
bool PlausibleRate(double rate);
// The rate the stream's pictures keep, read from the time stamps of its packets from where
// the file stands (which it leaves further on): a stamp repeated or missing does not count,
// nor does a picture missing, and stamps rounded or jittered to whole milliseconds give the
// rate they were rounded from. {0, 1} where they tell none.
AVRational RateOfPictures(AVFormatContext *format, int stream);
// The film's rate: the stated one, else that of its pictures, or a rate the libraries guessed
// that agrees with it; {0, 1} where none can be told. Where the pictures' stamps are read,
// `readOn` is set: the file then stands further on.
AVRational RateOfFilm(AVFormatContext *format, int stream, bool &readOn);
// The film's rate as the decoding service finds it, for a reader that is not the service's
// own (libmpv's): 0 when the file cannot be read or has no picture.
double FilmRate(const std::string &path);

}  // namespace decoding
