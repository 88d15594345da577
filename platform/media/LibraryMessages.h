#pragma once
// The FFmpeg libraries' messages (a decoder's complaint about a damaged frame, a scaler's
// notice) stay out of the error output: the engines report what went wrong themselves.

namespace media {

// Under libmpv they go through libmpv to the engine that was started first, which prints
// nothing ("terminal" is off); once that engine is gone they reach the error output, of every
// level. They are dropped instead, as the engines' own messages are: set after every start
// and every end of an engine, since libmpv sets up its own forwarding again at either.
void SilenceLibraryMessages();

}  // namespace media
