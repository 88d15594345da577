/*
 * Turns FFmpeg logging off by setting the quiet level and a callback that drops every message.
 */
#include "platform/media/LibraryMessages.h"

extern "C" {
#include <libavutil/log.h>
}

namespace media {
namespace {
void DropLibraryMessage(void *, int, const char *, va_list) {}
}  // namespace

void SilenceLibraryMessages() {
    av_log_set_level(AV_LOG_QUIET);
    av_log_set_callback(DropLibraryMessage);
}

}  // namespace media
