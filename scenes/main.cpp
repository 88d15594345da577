// Episodra's entry: the style and title, then the windows in the order their constructors rely
// on (the main window sets CurPath, which the scene dialog and the frame reader read), then the
// message loop.
#include <exception>

#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "scenes/DatabaseExportWindow.h"
#include "scenes/GifExportWindow.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDialog.h"
#include "scenes/SceneTable.h"

using namespace episodra;

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    try {
        TStyleManager::TrySetStyle(QStringLiteral("Smokey Quartz Kamri"));
        application.SetTitle(QStringLiteral("Episodra"));
        Form1 = new TForm1();
        // The other windows belong to the main window: they stay above it, and closing it
        // ends the program.
        Form2 = new TForm2(Form1);
        Form3 = new TForm3(Form1);
        // The GIF export window starts the frame reader: start-up waits here for Stillpump.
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
