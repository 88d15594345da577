#include "zoom/ProgramWindows.h"

#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/PreviewFrame.h"
#include "toolkit/about/AboutBox.h"

namespace lensfold {

TForm1 *CreateWindows() {
    Form1 = new TForm1();
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    AboutBox = new TAboutBox(Form1, AboutProgram::Lensfold);
    return Form1;
}

void DestroyWindows() {
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    AboutBox = nullptr;
}

}  // namespace lensfold
