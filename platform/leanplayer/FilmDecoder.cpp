/*
 * Opens a film for a grid cell and turns its sound into stereo float samples on the shared
 * SoundQueue while the pictures come from the wrapped reader. Sound packets reach DecodeSound
 * through the reader's callback as it reads, so sound is decoded in step with picture reading. A
 * seek sets soundTarget_ only while the reader seeks; the flush it triggers copies that target
 * into soundFrom_, and the next sound decoded drops what lies before it. Each picture decoded
 * updates the stream's width and height.
 */
#include "platform/leanplayer/FilmDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <vector>

#include "platform/files/FileNames.h"
#include "platform/leanplayer/SoundMixer.h"

namespace media {
namespace {
// Packets of pictures read ahead while the sound is read on (its packets may lie further on
// in the file than the pictures of the same moment).
constexpr std::size_t kPicturesAhead = 400;
}  // namespace

FilmDecoder::FilmDecoder(std::shared_ptr<SoundQueue> sound) : sound_(std::move(sound)) {}

FilmDecoder::~FilmDecoder() {
    av_frame_free(&samples_);
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerIn_.layout);
    avcodec_free_context(&audio_);
}

bool FilmDecoder::Open(const QString &path, std::chrono::milliseconds patience) {
    decoding::DecoderOptions options;
    options.patience = patience;
    // Dozens of players decode side by side: one thread each is the least work.
    options.threads = 1;
    options.smallPictures = true;
    options.sound = true;
    // The reader calls these while it reads and seeks, so they run on whatever thread calls Next,
    // SeekTo or ReadPacket.
    options.onSound = [this](AVPacket *packet) { DecodeSound(packet); };
    options.onFlush = [this] { FlushSound(); };
    if (!film_.Open(FileNameBytes(path).toStdString(), Deadline::clock::now() + patience, std::move(options)))
        return false;
    if (film_.HasSound()) audio_ = decoding::OpenStreamDecoder(film_.Format()->streams[film_.SoundStream()], 1);
    samples_ = av_frame_alloc();
    // Fails when the film has neither pictures nor a sound decoder, or the sample frame could not
    // be allocated.
    if ((!film_.HasPicture() && !audio_) || !samples_) return false;
    info_.hasVideo = film_.HasPicture();
    info_.hasAudio = audio_ != nullptr;
    info_.width = film_.Width();
    info_.height = film_.Height();
    info_.fps = film_.FramesPerSecond();
    if (audio_) sound_->SetRate(audio_->sample_rate);
    info_.duration = std::llround(film_.DurationSeconds() * 1e7);
    info_.frames = film_.SharedDeliverableFrames();  // the player seeks to its first picture next
    return true;
}

void FilmDecoder::FlushSound() {
    if (audio_) avcodec_flush_buffers(audio_);
    if (resampler_) swr_init(resampler_);  // drops what it held back
    sound_->Clear();
    // soundTarget_ is -1 outside SeekTo and SeekSoundTo, so a flush at any other time trims
    // nothing.
    soundFrom_ = soundTarget_;
}

void FilmDecoder::DecodeSound(AVPacket *packet) {
    if (!audio_) return;
    const int stream = film_.SoundStream();
    // A packet ending before the target is dropped undecoded: with soundFrom_ 5.0, pts at 4.9 s
    // and duration 0.05 s, it ends at 4.95 and is dropped.
    if (soundFrom_ >= 0 && packet->pts != AV_NOPTS_VALUE &&
        film_.SecondsOf(packet->pts + std::max<std::int64_t>(packet->duration, 0), stream) < soundFrom_)
        return;  // before a seek's target: nobody hears it
    if (avcodec_send_packet(audio_, packet) < 0) return;
    while (avcodec_receive_frame(audio_, samples_) == 0) {
        const int rate = sound_->Rate();
        // The resampler is rebuilt whenever the decoded rate, format or layout changes; if that
        // fails, the frame is dropped.
        if (!resampler_ || samples_->sample_rate != resamplerIn_.rate || samples_->format != resamplerIn_.format ||
            av_channel_layout_compare(&samples_->ch_layout, &resamplerIn_.layout) != 0) {
            swr_free(&resampler_);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, rate, &samples_->ch_layout,
                                    AVSampleFormat(samples_->format), samples_->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler_) < 0) {
                swr_free(&resampler_);
                continue;
            }
            resamplerIn_.rate = samples_->sample_rate;
            resamplerIn_.format = samples_->format;
            av_channel_layout_uninit(&resamplerIn_.layout);
            av_channel_layout_copy(&resamplerIn_.layout, &samples_->ch_layout);
        }
        const std::int64_t stamp = samples_->best_effort_timestamp;
        // Without a timestamp the samples are placed right after what is already queued.
        double seconds = stamp != AV_NOPTS_VALUE ? film_.SecondsOf(stamp, stream) : sound_->QueuedUntil();
        const int room = swr_get_out_samples(resampler_, samples_->nb_samples);
        if (room <= 0) continue;
        // Two floats per output frame: interleaved stereo.
        converted_.resize(std::size_t(room) * 2);
        auto *out = reinterpret_cast<std::uint8_t *>(converted_.data());
        const int frames = swr_convert(resampler_, &out, room, const_cast<const std::uint8_t **>(samples_->extended_data),
                                       samples_->nb_samples);
        if (frames <= 0) continue;
        int skip = 0;
        // The part before the target is cut: at rate 48000, samples from 4.99 s with target 5.0
        // skip 480 frames and are pushed at 5.0.
        if (soundFrom_ >= 0 && seconds < soundFrom_) skip = std::min(frames, int((soundFrom_ - seconds) * rate));
        // Trimming applies only to the first converted frame after a flush.
        soundFrom_ = -1;
        sound_->Push(converted_.data() + std::size_t(skip) * 2, frames - skip, seconds + double(skip) / rate);
    }
}

bool FilmDecoder::NextPicture(Picture &out, double unseenBefore) {
    if (!film_.Next(out, unseenBefore)) return false;
    info_.width = out.frame->width;
    info_.height = out.frame->height;
    return true;
}

bool FilmDecoder::SeekTo(double seconds, Picture &out) {
    // Set only for the seek's duration, so the flush inside it aims the sound at the target.
    soundTarget_ = seconds;
    const bool found = film_.SeekTo(seconds, out);
    soundTarget_ = -1;
    if (found) {
        info_.width = out.frame->width;
        info_.height = out.frame->height;
    }
    return found;
}

void FilmDecoder::SeekSoundTo(double seconds) {
    soundTarget_ = seconds;
    // For a film with sound only: moves the reading without decoding a picture.
    film_.Reposition(seconds);
    soundTarget_ = -1;
}

bool FilmDecoder::SkipToKeyFrame(double seconds, KeyFrame which) {
    return film_.SkipToKeyFrame(seconds, which, kPicturesAhead);
}

double FilmDecoder::KeyFrameBefore(double seconds) { return film_.KeyFrameBefore(seconds, kPicturesAhead); }

void FilmDecoder::ReadSoundUntil(double seconds) {
    if (!audio_) return;
    // Reads until the sound is queued far enough, the pictures held ahead reach kPicturesAhead, or
    // nothing is left to read.
    while (sound_->QueuedUntil() < seconds && film_.PicturesAhead() < kPicturesAhead && film_.ReadPacket()) {
    }
}

}  // namespace media
