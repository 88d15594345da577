/*
 * Opens a file for the muxer's output with plain POSIX calls and wraps its descriptor in an
 * AVIOContext whose write and seek callbacks act on it. OpenOutputFile makes the descriptor, a
 * heap Output that holds it and a 64 KiB buffer, and undoes all of them if any step fails.
 * CloseOutputFile flushes, then closes the descriptor, deletes the Output and frees the buffer and
 * context in turn.
 */
#include "platform/codec/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {
// 1 << 16 = 65536 bytes, the buffer the context gathers output in before handing it to writeBytes.
constexpr int kBufferBytes = 1 << 16;

// Passed as the context's opaque pointer so both callbacks reach the descriptor; deleted only in
// CloseOutputFile or on a failed open.
struct Output {
    int fd = -1;
};

// (The library of this release passes the bytes as not const.)
int writeBytes(void *opaque, uint8_t *data, int size) {
    const int fd = static_cast<Output *>(opaque)->fd;
    int done = 0;
    // A short write is continued from where it stopped, so the callback returns either size or an
    // error.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        // A write cut short by a signal is tried again rather than reported.
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would loop forever, so it is reported as EIO; errno values
        // become the library's negative AVERROR codes.
        if (n <= 0) return AVERROR(n < 0 ? errno : EIO);
        done += static_cast<int>(n);
    }
    return done;
}

int64_t seekTo(void *opaque, int64_t offset, int whence) {
    const int fd = static_cast<Output *>(opaque)->fd;
    // AVSEEK_SIZE asks for the file's size, not a move; fstat gives it without touching the
    // position.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a flag bit; with it stripped, whence is the plain SEEK_SET, SEEK_CUR or
    // SEEK_END that lseek takes.
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}
}  // namespace

AVIOContext *OpenOutputFile(const QByteArray &path, int &error) {
    // O_NOFOLLOW makes the open fail when the name is a symbolic link; O_TRUNC empties an existing
    // file; the process umask narrows 0666.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = AVERROR(errno);
        return nullptr;
    }
    auto *output = new Output{fd};
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
    // write_flag 1 makes a writing context; no read callback is given.
    AVIOContext *pb = buffer ? avio_alloc_context(buffer, kBufferBytes, 1, output, nullptr, writeBytes, seekTo) : nullptr;
    if (!pb) {
        av_free(buffer);
        ::close(fd);
        delete output;
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    error = 0;
    return pb;
}

int CloseOutputFile(AVIOContext **pb) {
    if (!pb || !*pb) return 0;
    // Pushes out what is still buffered, so a failed write lands in the error field read next.
    avio_flush(*pb);
    int error = (*pb)->error;
    auto *output = static_cast<Output *>((*pb)->opaque);
    // A close failure is reported only when no write failed before it, keeping the first error.
    if (::close(output->fd) != 0 && error == 0) error = AVERROR(errno);
    delete output;
    // Freed through the context's own field, which holds whatever buffer the context uses now.
    av_freep(&(*pb)->buffer);
    avio_context_free(pb);
    return error;
}
