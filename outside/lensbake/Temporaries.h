#pragma once
// The file a render writes before it is renamed to the result is hidden beside the result and
// carries the render's process id. A run that is killed leaves it behind; the next run in the
// same folder removes those of runs that are gone, and only those.
#include <QString>

namespace lensbake {

// Removes from the folder the temporaries of this program's runs whose process no longer runs
// it. Files of other programs and of runs still at work stay.
void RemoveLeftovers(const QString &folder);

}  // namespace lensbake
