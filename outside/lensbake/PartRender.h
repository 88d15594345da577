#pragma once
// The frames of a render made in consecutive parts side by side: each part on a thread of its
// own with its own reader of the source, its own zoom search and scaler, and its own encoder
// in the one writer, which joins the parts in order.
#include <cstdint>

#include "outside/lensbake/Render.h"
#include "platform/codec/VideoReader.h"
#include "platform/codec/VideoWriter.h"

namespace lensbake {

// How many parts a film of so many frames is rendered in on this machine.
int PartsFor(std::int64_t frames);

// Renders every frame of the source into the target in the given number of parts of about
// frames / parts frames each (frames as far as the file's header tells them: the split needs
// no exact length). The target's rate is the header's; where the readers find another, the
// encoders start again with theirs. progress.total becomes the readers' length. False when
// cancelled. Throws CodecError; PartsDisagree where the parts
// could not be joined (one part always can).
bool RenderInParts(const QString &source, std::int64_t frames, const lensfold::KeyPointRows &rows, double normal,
                   const RecodeTarget &target, int parts, RenderProgress &progress);

}  // namespace lensbake
