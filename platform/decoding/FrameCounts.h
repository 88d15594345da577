#pragma once
// A film's frame count (see PictureDecoder::DeliverableFrames) once for each state of its
// file in the process. Every reader of one film needs it as it opens, and counting costs a
// seek to the film's end and the reading of its last seconds: a grid's cells, which open the
// same film all at once, and the single view opened on it beside them share one count.
#include <cstdint>
#include <functional>
#include <string>

namespace decoding {

// The count for the file at `path` as it stands now (the same file, length and time of
// change), counted by `count` where none is known: a reader that asks while another counts
// waits for that count. A count below 0 (the reading gave up) is not kept, nor given to those
// who waited: they count again.
std::int64_t CountedOnce(const std::string &path, const std::function<std::int64_t()> &count);

}  // namespace decoding
