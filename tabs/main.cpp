// Flipdeck, the tabbed player: one running copy per instance name.
#include "platform/kernel/TerminationSignal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/MainWindow.h"

int main(int argc, char **argv) {
    // A later start of a running instance only hands its request over: it needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (flipdeck::HandOverIfRunning(arguments)) return 0;

    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Flipdeck"));
    TStyleManager::TrySetStyle(QStringLiteral("Lavender Classico"));
    std::unique_ptr<flipdeck::TForm1> form;
    try {
        form = std::make_unique<flipdeck::TForm1>(nullptr, QCoreApplication::arguments().mid(1),
                                                  TApplication::ProgramDirectory());
    } catch (const std::exception &e) {
        app.ShowException(&e);
        return 0;
    } catch (...) {
        app.ShowException(nullptr);
        return 0;
    }
    if (form->IsLaterStart()) return 0;
    // Asked to end by the session (or a plain kill): close the window as the user would, so
    // the tabs are saved.
    CloseOnTerminationSignal(Guarded([&form] { form->close(); }));
    form->show();
    app.Run();
    return 0;
}
