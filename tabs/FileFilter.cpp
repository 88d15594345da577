/*
 * Turns a pipe-separated open-dialog filter into Qt's name-filter string.
 */
#include "tabs/FileFilter.h"

#include <QStringList>

namespace flipdeck {

UnicodeString PipeFilterToNameFilters(const UnicodeString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Takes name and pattern pairs, so a trailing unpaired name is dropped; "All|*.*;*.avi" gives
    // "All (* *.avi)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << (p.trimmed() == u"*.*" ? QStringLiteral("*") : p.trimmed());
        filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace flipdeck
