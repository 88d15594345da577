#pragma once
#include <QString>

namespace bench {

// Our GIF encoding of a 10-frame scene beside ffmpeg's palettegen + paletteuse on the same
// 200 x 200 frames: time and PSNR, printed with their ratios.
void CompareEncoding(const QString &film);

}  // namespace bench
