/*
 * Turns "Name|patterns" pairs into Qt filter strings: "Text|*.txt;*.*" yields "Text (*.txt *)",
 * and the loop bound drops a trailing name that has no pattern part.
 */
#include "platform/ui/FileFilters.h"

QStringList FileDialogFilters(const UnicodeString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
        }
        QString name = parts[i];
        if (!name.contains(u'(')) name += QStringLiteral(" (%1)").arg(patterns.join(u' '));
        out << name;
    }
    return out;
}
