#pragma once
// The parameter sets a coded picture carries in front of itself, where the container keeps no
// global header: an H.264 picture's sequence and picture parameter sets, an MPEG-4 Part 2
// picture's headers before its group of pictures or picture start code. Motion JPEG pictures stand alone: nothing.
#include <QByteArray>

#include "platform/codec/CodecTypes.h"

QByteArray StreamHeaders(VideoCodec codec, const unsigned char *data, int size);
