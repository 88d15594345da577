#pragma once
// The four transition effects of a key point: their names (as the points table shows them),
// the digit codes of the project file, and the choice by the modifier keys of a capture.
#include <Qt>

#include "platform/text/UnicodeString.h"

namespace lensfold {

const UnicodeString &EffectLinear();       // "интерполяция": linear over the whole segment
const UnicodeString &EffectNormal();       // "нормальный": during the last NORMAL seconds
const UnicodeString &EffectFast();         // "ускоренный": during the last NORMAL / 2 seconds
const UnicodeString &EffectSlow();         // "замедленный": during the last 2 x NORMAL seconds

// None gives the linear effect; Ctrl normal, Shift fast, Alt slow; with several held the later
// in that order wins.
UnicodeString EffectForModifiers(Qt::KeyboardModifiers modifiers);

// "0" linear, "1" slow, "2" normal, "3" fast; an empty text for any other name.
UnicodeString EffectCode(const UnicodeString &name);
// The name of a code; an empty text for any other code.
UnicodeString EffectFromCode(const UnicodeString &code);

}  // namespace lensfold
