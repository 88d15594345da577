/*
 * Holds the four effect names as function-local statics, so each is built once on its first call
 * and returned by reference. The modifier choice and both code conversions compare against these
 * same strings. A name in the points table must match one of them exactly to get a code.
 */
#include "zoom/rules/Effects.h"

namespace lensfold {

const UnicodeString &EffectLinear() {
    static const UnicodeString name = QString::fromUtf8("интерполяция");
    return name;
}
const UnicodeString &EffectNormal() {
    static const UnicodeString name = QString::fromUtf8("нормальный");
    return name;
}
const UnicodeString &EffectFast() {
    static const UnicodeString name = QString::fromUtf8("ускоренный");
    return name;
}
const UnicodeString &EffectSlow() {
    static const UnicodeString name = QString::fromUtf8("замедленный");
    return name;
}

UnicodeString EffectForModifiers(Qt::KeyboardModifiers modifiers) {
    UnicodeString effect = EffectLinear();
    if (modifiers & Qt::ControlModifier) effect = EffectNormal();
    if (modifiers & Qt::ShiftModifier) effect = EffectFast();
    if (modifiers & Qt::AltModifier) effect = EffectSlow();
    return effect;
}

namespace {
struct CodedEffect {
    const UnicodeString &(*name)();
    const char *code;
};
// The codes do not follow the menu order: 1 is slow, 3 is fast.
constexpr CodedEffect kCodes[] = {
    {EffectLinear, "0"}, {EffectSlow, "1"}, {EffectNormal, "2"}, {EffectFast, "3"}};
}  // namespace

// A linear scan over four entries; a name that differs only in case gets no code.
UnicodeString EffectCode(const UnicodeString &name) {
    for (const auto &e : kCodes)
        if (e.name() == name) return QString::fromLatin1(e.code);
    return {};
}

UnicodeString EffectFromCode(const UnicodeString &code) {
    for (const auto &e : kCodes)
        if (code == QLatin1String(e.code)) return e.name();
    return {};
}

}  // namespace lensfold
