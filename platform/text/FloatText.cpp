/*
 * Formats and reads numbers against one process-wide locale, which starts as the system locale and
 * is replaced by SetUserLocale. FloatToStr writes that locale's decimal separator and
 * TryStrToFloat accepts only that separator, so a written value reads back under the same locale.
 * The throwing and defaulting readers are built on the Try functions.
 */
#include "platform/text/FloatText.h"

#include <cmath>
#include <cstdio>

#include "platform/text/Exceptions.h"

namespace {
QLocale &localeSlot() {
    // Made on first use; SetUserLocale assigns over this same object, so every later UserLocale
    // call sees the replacement.
    static QLocale locale = QLocale::system();
    return locale;
}

QChar decimalSeparator() {
    const QString point = UserLocale().decimalPoint();
    // Only the separator's first character is used; an empty one falls back to '.'.
    return point.isEmpty() ? QChar(u'.') : point[0];
}
}  // namespace

const QLocale &UserLocale() { return localeSlot(); }
void SetUserLocale(const QLocale &locale) { localeSlot() = locale; }

UnicodeString FloatToStr(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits; plain notation from 1E-4 up to below 1E15, otherwise mantissa,
    // "E", the exponent without "+" or leading zeros.
    char buf[64];
    // "%.14e" gives 15 significant digits, so the exponent read after 'e' is that of the value
    // already rounded to them.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    QString sci = QString::fromLatin1(buf);
    const int e = static_cast<int>(sci.indexOf(u'e'));
    const int exponent = sci.mid(e + 1).toInt();
    QString text;
    if (exponent >= -4 && exponent < 15) {
        // 14 - exponent decimals keep 15 significant digits: 123.45 has exponent 2, prints as
        // "123.450000000000" and trims to "123.45".
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exponent), value);
        text = QString::fromLatin1(buf);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
    } else {
        // 1e20 prints "1.00000000000000e+20", whose mantissa trims to "1", giving "1E20"; 1e-5
        // gives "1E-5".
        QString mantissa = sci.left(e);
        while (mantissa.endsWith(u'0')) mantissa.chop(1);
        if (mantissa.endsWith(u'.')) mantissa.chop(1);
        text = mantissa + u'E' + QString::number(exponent);
    }
    text.replace(u'.', decimalSeparator());
    return text;
}

bool TryStrToFloat(const UnicodeString &text, double &value) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const QChar sep = decimalSeparator();
    if (sep != u'.') {
        // Under a decimal comma a point is refused, not read as a separator: "2.5" fails while
        // "2,5" becomes "2.5" for the C-locale parse.
        if (t.contains(u'.')) return false;
        t.replace(sep, u'.');
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) return false;
    value = v;
    return true;
}

double StrToFloat(const UnicodeString &text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool TryStrToInt(const UnicodeString &text, int &value) {
    bool ok = false;
    const QString t = text.trimmed();
    // "$FF" reads as hexadecimal 255 and anything else as decimal; other characters or a value
    // beyond int make ok false.
    int v = t.startsWith(u'$') ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok) return false;
    value = v;
    return true;
}

int StrToInt(const UnicodeString &text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int StrToIntDef(const UnicodeString &text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}
