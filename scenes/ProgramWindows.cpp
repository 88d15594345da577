/*
 * Sets the style and title, then builds the windows with Form1 first, since each later window
 * takes it as parent. DestroyWindows deletes only Form1, so Qt's parent ownership removes the
 * others, and then clears every global pointer so none is left dangling.
 */
#include "scenes/ProgramWindows.h"

#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDialog.h"
#include "scenes/SceneTable.h"
#include "toolkit/about/AboutBox.h"

namespace episodra {

TForm1 *CreateWindows() {
    TStyleManager::TrySetStyle(QStringLiteral("Smokey Quartz Kamri"));
    Application()->SetTitle(QStringLiteral("Episodra"));
    Form1 = new TForm1();
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    // The GIF export window starts the frame reader: start-up waits here for Stillpump.
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    AboutBox = new TAboutBox(Form1, AboutProgram::Episodra);
    return Form1;
}

void DestroyWindows() {
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    AboutBox = nullptr;
}

}  // namespace episodra
