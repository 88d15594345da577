#pragma once
// The letter keys of the player are told by their place on the keyboard, whatever letter the
// keyboard layout puts there.

namespace flipdeck {

// 'N', 'P', 'R' or 'O' for a key press on one of those keys, else 0. The native scan code
// (the X keyboard's key code: the kernel's key number + 8) decides; events without one (made
// up by a program) fall back to the key.
int LetterOfKey(unsigned nativeScanCode, int qtKey);

}  // namespace flipdeck
