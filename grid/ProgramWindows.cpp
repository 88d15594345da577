/*
 * Applies the style and title, then builds the main window with an about box parented to it;
 * teardown deletes the window held in Form1 and clears AboutBox.
 */
#include "grid/ProgramWindows.h"

#include "grid/MainWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "toolkit/about/AboutBox.h"

namespace tessaly {

TForm1 *CreateWindows() {
    TStyleManager::TrySetStyle(QStringLiteral("Cyan Dusk"));
    Application()->SetTitle(QStringLiteral("Tessaly"));
    auto *form = new TForm1();
    AboutBox = new TAboutBox(form, AboutProgram::Tessaly);
    return form;
}

void DestroyWindows() {
    delete Form1;
    AboutBox = nullptr;
}

}  // namespace tessaly
