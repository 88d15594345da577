// Tessaly, the grid player: one film played as N x N simultaneous segments.
#include "grid/MainWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"

int main(int argc, char **argv) {
    TApplication app(argc, argv);
    TStyleManager::TrySetStyle(QStringLiteral("Cyan Dusk"));
    app.SetTitle(QStringLiteral("Tessaly"));
    int result = 0;
    try {
        tessaly::TForm1 form;
        form.show();
        result = app.Run();
    } catch (const std::exception &e) {
        app.ShowException(&e);
    } catch (...) {
        app.ShowException(nullptr);
    }
    return result;
}
