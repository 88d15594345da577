#include "scenes/ProgramWindows.h"

#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "scenes/FrameReaderStart.h"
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
    // The frame reader starts where the GIF export window is made, once the main window has
    // set CurPath: start-up waits here for Stillpump.
    StartFrameReader();
    AboutBox = new TAboutBox(Form1, AboutProgram::Episodra);
    return Form1;
}

void DestroyWindows() {
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    AboutBox = nullptr;
}

}  // namespace episodra
