#pragma once
// The muxer's output on a file this layer opens itself: the library's own file opening follows
// a link planted under the name (in a folder others may write to, it would write into the file
// the link points to). Here a link at the name is refused.
extern "C" {
#include <libavformat/avio.h>
}
#include <QByteArray>

// The file (created with the usual mode, or emptied) behind an output context; null with
// error set (an AVERROR) when it cannot be opened.
AVIOContext *OpenOutputFile(const QByteArray &path, int &error);
// Writes out what is buffered and closes the file; frees the context and nulls *pb. The
// first error met (an AVERROR), or 0.
int CloseOutputFile(AVIOContext **pb);
