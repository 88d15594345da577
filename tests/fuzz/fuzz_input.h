#pragma once
// What the fuzz targets share: the input as bytes or as text, and a file holding it for the
// readers that take a path.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

QByteArray BytesOf(const std::uint8_t *data, std::size_t size);
// The input read as UTF-8, as the text readers read their files.
QString TextOf(const std::uint8_t *data, std::size_t size);

// A folder of this process's own, made once and the same for every input.
const QString &InputFolder();
// The bytes written to the file `name` in InputFolder(), replacing what it held; its path.
QString WriteInputFile(const QString &name, const QByteArray &bytes);

}  // namespace fuzzing
