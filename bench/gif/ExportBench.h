#pragma once
#include <QString>

namespace bench {

// Episodra's whole GIF export and then its SQLite export of a table of `scenes` scenes of five
// seconds each on the film, through the real windows and Stillpump, timed.
void TimeSceneExport(const QString &film, int scenes);

}  // namespace bench
