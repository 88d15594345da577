/*
 * Builds the program's windows into globals and tears them down. The main window comes first,
 * because the others take it or its Panel2 as parent. DestroyWindows deletes only Form1 and then
 * clears every pointer.
 */
#include "zoom/ProgramWindows.h"

#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "toolkit/about/AboutBox.h"
#include "zoom/PreviewFrame.h"
#include "zoom/RenderDialog.h"
#include "zoom/SettingsDialog.h"
#include "zoom/VideoPanel.h"

namespace lensfold {

TForm1 *CreateWindows() {
    Form1 = new TForm1();
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1->Panel2);
    AboutBox = new TAboutBox(Form1, AboutProgram::Lensfold);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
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

}  // namespace lensfold
