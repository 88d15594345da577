#pragma once
// One scene's animated GIF from the frames Stillpump reads: a frame per second of the scene,
// the top-left square of the smaller side scaled to 200 x 200.
#include "platform/text/UnicodeString.h"

namespace episodra {

class STILLPUMP;

enum class SceneGifResult { Written, GetDataError };

// The frames that the times t = start, start + 1, ... below start + length name (see
// FrameOfSceneSeconds: the picture shown where "Начало" took the start), each
// looped without end and shown for 25 hundredths. Frames outside the film (before its first
// or past its last, as the reader counts them) are not asked for: a scene that lies wholly
// outside the film gets a GIF without frames. GetDataError, with nothing written, when the
// data block cannot be read. Writing the file throws the platform's EFCreateError.
SceneGifResult MakeSceneGif(STILLPUMP &reader, double start, double length, const UnicodeString &path);

}  // namespace episodra
