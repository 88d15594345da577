/*
 * Maps a key press to one of four player letters by the key's position on the keyboard.
 */
#include "tabs/KeyPositions.h"

#include <Qt>

namespace flipdeck {

int LetterOfKey(unsigned nativeScanCode, int qtKey) {
    // A nonzero code that is not in the table gives 0; it does not fall back to the Qt key.
    if (nativeScanCode != 0) {
        switch (nativeScanCode) {
        case 57: return 'N';
        case 33: return 'P';
        case 27: return 'R';
        case 32: return 'O';
        default: return 0;
        }
    }
    switch (qtKey) {
    case Qt::Key_N: return 'N';
    case Qt::Key_P: return 'P';
    case Qt::Key_R: return 'R';
    case Qt::Key_O: return 'O';
    default: return 0;
    }
}

}  // namespace flipdeck
