#pragma once
// Number texts in the user's locale: the general floating-point form (shortest text with at
// most 15 significant digits, the user's decimal separator), and its reading back.
#include <QLocale>

#include "platform/text/UnicodeString.h"

// The locale of the running session; tests may replace it.
const QLocale &UserLocale();
void SetUserLocale(const QLocale &locale);

UnicodeString FloatToStr(double value);
// Throws EConvertError when the text is not a number in the user's locale.
double StrToFloat(const UnicodeString &text);
bool TryStrToFloat(const UnicodeString &text, double &value);
// Whole numbers as the class library reads them ("%i"-style): throws EConvertError.
int StrToInt(const UnicodeString &text);
int StrToIntDef(const UnicodeString &text, int fallback);
bool TryStrToInt(const UnicodeString &text, int &value);
