#include "platform/decoding/FrameRate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/decoding/FilmOpening.h"

namespace decoding {
namespace {
// No film is shot at a thousand pictures a second: such a rate is a time base of whole
// milliseconds or finer.
constexpr double kLeastTimeBaseRate = 1000;
// Packets read for a rate from their time stamps: two seconds and more of any common rate.
constexpr int kRatePackets = 60;
// The rates films are made at; a rate measured on rounded time stamps within this share of
// one of them is that one.
constexpr AVRational kCommonRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {48, 1},
                                       {50, 1},       {60000, 1001}, {60, 1}, {15, 1}, {12, 1}, {10, 1},
                                       {120, 1},      {100, 1}};
constexpr double kCommonRateShare = 0.002;
}  // namespace

bool PlausibleRate(double rate) { return rate > 0 && rate < kLeastTimeBaseRate && std::isfinite(rate); }

AVRational StatedRate(const AVStream *stream) {
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0 && PlausibleRate(av_q2d(rate))) return rate;
    return {0, 1};
}

AVRational RateOfPictures(AVFormatContext *format, int stream) {
    std::vector<std::int64_t> stamps;
    AVPacket *packet = av_packet_alloc();
    if (!packet) return {0, 1};
    while (int(stamps.size()) < kRatePackets && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) stamps.push_back(packet->pts);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (stamps.size() < 3) return {0, 1};
    // Presentation order; the mean step over the whole run evens out the rounding of each stamp.
    std::sort(stamps.begin(), stamps.end());
    const double step = double(stamps.back() - stamps.front()) / double(stamps.size() - 1);
    const double rate = 1 / (step * av_q2d(format->streams[stream]->time_base));
    if (!PlausibleRate(rate)) return {0, 1};
    const AVRational *nearest = std::min_element(std::begin(kCommonRates), std::end(kCommonRates),
                                                 [&](AVRational a, AVRational b) {
                                                     return std::abs(rate / av_q2d(a) - 1) < std::abs(rate / av_q2d(b) - 1);
                                                 });
    if (std::abs(rate / av_q2d(*nearest) - 1) <= kCommonRateShare) return *nearest;
    return av_d2q(rate, 1 << 16);
}

double FilmRate(const std::string &path) {
    AVFormatContext *format = OpenFilm(path, nullptr);
    if (!format) return 0;
    double rate = 0;
    const int stream = PictureStream(format);
    if (stream >= 0) {
        AVRational stated = StatedRate(format->streams[stream]);
        if (stated.num == 0) stated = RateOfPictures(format, stream);
        rate = stated.num > 0 ? av_q2d(stated) : 0;
    }
    avformat_close_input(&format);
    return rate;
}

}  // namespace decoding
