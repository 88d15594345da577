// Lensfold's entry: the windows in the order their constructors rely on (the main window sets
// CurPath and reads the settings), then the message loop.
#include <exception>

#include "platform/ui/Application.h"
#include "zoom/Globals.h"
#include "zoom/MainWindow.h"
#include "zoom/PointsWindow.h"
#include "zoom/PreviewFrame.h"
#include "zoom/RenderDialog.h"
#include "zoom/SettingsDialog.h"

using namespace lensfold;

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    try {
        Form1 = new TForm1();
        // The other windows belong to the main window: closing it ends the program.
        Form2 = new TForm2(Form1);
        Form3 = new TForm3(Form1);
        Form4 = new TForm4(Form1);
        Form5 = new TForm5(Form1);
        Form1->show();
        application.Run();
    } catch (const std::exception &e) {
        application.ShowException(&e);
    } catch (...) {
        application.ShowException(nullptr);
    }
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    return 0;
}
