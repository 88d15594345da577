/*
 * Carries a source's audio and subtitle streams into an output file beside separately written
 * video. The constructor walks the source streams once: each audio stream goes to an AudioPass,
 * each subtitle stream the container takes gets a copied stream in the target, the rest are listed
 * as left out or discarded from reading. WriteUntil reads the source in file order and holds one
 * packet in next_ until its time passes the given limit, so calls with rising times interleave
 * these tracks with the video. Finish writes the remainder and lets each AudioPass finish.
 */
#include "platform/codec/SideTracks.h"

#include <cmath>
#include <limits>

#include "platform/codec/AudioPass.h"
#include "platform/codec/CodecTypes.h"
#include "platform/codec/FfmpegHelpers.h"

namespace {

// avformat_query_codec returns 1 only for a codec the muxer accepts at normal compliance.
bool holdsSubtitles(const AVFormatContext *target, const QString &container, AVCodecID id) {
    // The program stream muxer lists no codecs: it carries DVD subpictures.
    if (container == QLatin1String("mpg")) return id == AV_CODEC_ID_DVD_SUBTITLE;
    return avformat_query_codec(target->oformat, id, FF_COMPLIANCE_NORMAL) == 1;
}

// The tags by which a player tells the tracks apart.
void copyNames(const AVStream *from, AVStream *to) {
    // Only language and title are copied, and only where the source has them; the disposition
    // flags go over whole.
    for (const char *key : {"language", "title"})
        if (const AVDictionaryEntry *e = av_dict_get(from->metadata, key, nullptr, 0))
            av_dict_set(&to->metadata, key, e->value, 0);
    to->disposition = from->disposition;
}

// The record of a track not carried: its kind, its number among tracks of that kind counting from
// 1, codec name and language if tagged.
LeftOutTrack leftOut(const AVStream *s, LeftOutTrack::Kind kind, int number) {
    LeftOutTrack t;
    t.kind = kind;
    t.number = number;
    t.codec = QString::fromUtf8(avcodec_get_name(s->codecpar->codec_id));
    if (const AVDictionaryEntry *e = av_dict_get(s->metadata, "language", nullptr, 0))
        t.language = QString::fromUtf8(e->value);
    return t;
}

}  // namespace

SideTracks::SideTracks(AVFormatContext *source, AVFormatContext *target, const QString &container, double zero,
                       double videoLate)
    : source_(source), target_(target), origin_(std::llround(zero * AV_TIME_BASE)) {
    // One slot per source stream, so a packet's stream index finds its track directly; slots stay
    // null for streams not carried.
    tracks_.resize(source->nb_streams);
    int sounds = 0, subtitles = 0;
    try {
        for (unsigned i = 0; i < source->nb_streams; ++i) {
            AVStream *s = source->streams[i];
            // Each stream starts discarded and is enabled again only once it has a track, so the
            // demuxer skips the rest.
            s->discard = AVDISCARD_ALL;
            const AVMediaType type = s->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_AUDIO) {
                // Counted before any early exit, so the numbers in errors and the left-out list
                // follow the source's order of sound tracks.
                ++sounds;
                auto track = std::make_unique<Track>();
                try {
                    track->sound = AudioPass::Make(s, target, container, origin_, videoLate);
                } catch (const CodecError &e) {
                    // Only a failure to read the source track is reworded to name the track; other
                    // kinds pass through as thrown.
                    if (e.kind() != CodecError::Kind::OpenSource) throw;
                    throw CodecError(e.kind(), QStringLiteral("sound track %1 (%2)").arg(sounds).arg(e.what()));
                }
                // A null AudioPass means the track cannot go into this container: it is listed and
                // stays discarded.
                if (!track->sound) {
                    leftOut_.push_back(leftOut(s, LeftOutTrack::Kind::Sound, sounds));
                    continue;
                }
                copyNames(s, track->sound->Stream());
                tracks_[i] = std::move(track);
            } else if (type == AVMEDIA_TYPE_SUBTITLE) {
                ++subtitles;
                if (!holdsSubtitles(target, container, s->codecpar->codec_id)) {
                    leftOut_.push_back(leftOut(s, LeftOutTrack::Kind::Subtitles, subtitles));
                    continue;
                }
                auto track = std::make_unique<Track>();
                track->copy = avformat_new_stream(target, nullptr);
                avcodec_parameters_copy(track->copy->codecpar, s->codecpar);
                // The source container's tag may mean nothing in the target, so it is cleared and
                // the muxer picks its own.
                track->copy->codecpar->codec_tag = 0;
                // The muxer may settle on another time base when the header is written, which is
                // why write rescales to copy->time_base.
                track->copy->time_base = s->time_base;
                copyNames(s, track->copy);
                tracks_[i] = std::move(track);
            } else {
                continue;
            }
            s->discard = AVDISCARD_DEFAULT;
        }
    } catch (...) {
        avformat_close_input(&source_);
        throw;
    }
}

SideTracks::~SideTracks() {
    av_packet_free(&next_);
    // The tracks go before the source whose streams they were made from is closed.
    tracks_.clear();
    avformat_close_input(&source_);
}

void SideTracks::write(Track &track, AVPacket *packet) {
    if (track.sound) {
        track.sound->Write(packet);
        return;
    }
    const AVStream *from = source_->streams[packet->stream_index];
    // The target's 0 in the packet's time base: origin_ 2000000 (2 s) in a 1/1000 base is 2000,
    // taken off pts and dts.
    const std::int64_t origin = av_rescale_q(origin_, AV_TIME_BASE_Q, from->time_base);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
    av_packet_rescale_ts(packet, from->time_base, track.copy->time_base);
    KeepTimesRising(packet, track.lastDts);
    packet->stream_index = track.copy->index;
    // -1 marks the byte position unknown, as the source's offset means nothing in the target.
    packet->pos = -1;
    // Interleaved writing lets the muxer order packets across streams by time.
    const int r = av_interleaved_write_frame(target_, packet);
    if (r < 0) throw CodecError(CodecError::Kind::Failed, ErrorText(r));
}

void SideTracks::WriteUntil(double seconds) {
    // Once the source runs out end_ stays set and later calls return at once.
    while (!end_) {
        // next_ is the one packet read but not yet due; it is kept between calls so nothing is
        // read twice or lost.
        if (!next_) {
            next_ = av_packet_alloc();
            for (;;) {
                // A read error ends the tracks; the video's own reader tells of a damaged file.
                if (av_read_frame(source_, next_) < 0) {
                    end_ = true;
                    av_packet_free(&next_);
                    return;
                }
                const unsigned i = unsigned(next_->stream_index);
                // Packets of streams without a track are dropped; the index is checked against the
                // slots before use.
                if (i < tracks_.size() && tracks_[i]) break;
                av_packet_unref(next_);
            }
        }
        const AVStream *from = source_->streams[next_->stream_index];
        // Decode time is used when known, pts otherwise.
        const std::int64_t ts = next_->dts != AV_NOPTS_VALUE ? next_->dts : next_->pts;
        // Time on the target's clock: dts 45000 in 1/90000 is 0.5 s, minus an origin of 0.2 s
        // gives 0.3 s; with seconds 0.25 the packet waits for a later call. A packet with no time
        // is written at once.
        if (ts != AV_NOPTS_VALUE &&
            double(ts) * av_q2d(from->time_base) - double(origin_) / AV_TIME_BASE > seconds)
            return;
        write(*tracks_[std::size_t(next_->stream_index)], next_);
        av_packet_free(&next_);
    }
}

void SideTracks::Finish() {
    // Infinity lets every remaining packet pass the time test, so reading runs to the source's
    // end.
    WriteUntil(std::numeric_limits<double>::infinity());
    for (auto &t : tracks_)
        if (t && t->sound) t->sound->Finish();
}
