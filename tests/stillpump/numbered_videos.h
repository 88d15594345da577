#pragma once
// Small generated videos whose frames show their own number (see test::FrameNumberIn).
#include "tests/support/test_videos.h"

namespace test {

// 320 x 240, 8 seconds, no sound.
inline VideoSpec NumberedVideo(QString container, QString codec, int bFrames, QString rate = {}, int keyframes = 25) {
    VideoSpec s;
    s.width = 320;
    s.height = 240;
    s.seconds = 8;
    s.keyframeInterval = keyframes;
    s.container = container;
    s.videoCodec = codec;
    s.audioCodec = "";
    s.numbered = true;
    s.rate = rate;
    s.bFrames = bFrames;
    return s;
}

}  // namespace test
