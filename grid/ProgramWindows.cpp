#include "grid/ProgramWindows.h"

#include "grid/MainWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"

namespace tessaly {

TForm1 *CreateWindows() {
    TStyleManager::TrySetStyle(QStringLiteral("Cyan Dusk"));
    Application()->SetTitle(QStringLiteral("Tessaly"));
    return new TForm1();
}

void DestroyWindows() { delete Form1; }

}  // namespace tessaly
