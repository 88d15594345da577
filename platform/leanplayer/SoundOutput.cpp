/*
 * Opens the process's sound output. It is a PulseAudio simple playback stream of stereo
 * native-endian floats. Where BUNDLE_AUDIO is "null" or the stream cannot be opened, a silent
 * output instead sleeps as long as the frames would take to play. Both report the latency the
 * mixer adds to its play time.
 */
#include "platform/leanplayer/SoundOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QByteArray>
#include <thread>

namespace media {
namespace {

// The sound server's own buffer: short enough that a pause or a seek is heard at once, long
// enough that a busy machine does not starve it.
constexpr int kServerBufferMs = 100;

class ServerOutput final : public SoundOutput {
public:
    explicit ServerOutput(pa_simple *stream) : stream_(stream) {}
    ~ServerOutput() override {
        // Draining first lets the last written sound play out before the stream is freed.
        pa_simple_drain(stream_, nullptr);
        pa_simple_free(stream_);
    }
    void Write(const float *samples, int frames) override {
        pa_simple_write(stream_, samples, std::size_t(frames) * 2 * sizeof(float), nullptr);
    }
    std::chrono::microseconds Latency() override {
        int error = 0;
        const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        // A failed latency query returns -1, taken as no latency.
        return std::chrono::microseconds(latency == pa_usec_t(-1) ? 0 : latency);
    }

private:
    pa_simple *stream_;
};

class SilentOutput final : public SoundOutput {
public:
    explicit SilentOutput(int rate) : rate_(rate), next_(std::chrono::steady_clock::now()) {}
    void Write(const float *, int frames) override {
        // Taken at the pace a sound card plays it.
        next_ += std::chrono::microseconds(std::int64_t(frames) * 1000000 / rate_);
        const auto now = std::chrono::steady_clock::now();
        if (next_ < now - std::chrono::milliseconds(200)) next_ = now;  // the machine stalled
        std::this_thread::sleep_until(next_);
    }
    // Nothing is buffered, so sound is due the moment it is written.
    std::chrono::microseconds Latency() override { return {}; }

private:
    int rate_;
    std::chrono::steady_clock::time_point next_;
};

pa_simple *OpenServerStream(int rate) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = std::uint32_t(rate);
    spec.channels = 2;
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    // Target buffer length in bytes: 100 ms of stereo floats at 48000 Hz is 38400 bytes. The
    // fields set to -1 take the server's defaults.
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kServerBufferMs * 1000, &spec));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    // Without a QCoreApplication the stream is named "video".
    const QByteArray name =
        QCoreApplication::instance() ? QCoreApplication::applicationName().toUtf8() : QByteArray("video");
    int error = 0;
    // A null result, when no server answers, sends OpenSoundOutput to the silent output.
    return pa_simple_new(nullptr, name.constData(), PA_STREAM_PLAYBACK, nullptr, "video", &spec, nullptr, &buffer,
                         &error);
}
}  // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(int rate) {
    if (qEnvironmentVariable("BUNDLE_AUDIO") != QLatin1String("null"))
        if (pa_simple *stream = OpenServerStream(rate)) return std::make_unique<ServerOutput>(stream);
    return std::make_unique<SilentOutput>(rate);
}

}  // namespace media
