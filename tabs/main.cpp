// Flipdeck, the tabbed player: one running copy per instance name.
#include <cstdio>

#include "platform/kernel/TerminationSignal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Styles.h"
#include "tabs/CommandLine.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/MainWindow.h"

namespace {
// A later start whose request the running copy did not take says so, on its error output and,
// when there is a display to show it on, in a message box; it ends with a failure code.
int reportNotTaken(int argc, char **argv, const QStringList &arguments) {
    const UnicodeString text = flipdeck::NotTakenMessage(flipdeck::ParseCommandLine(arguments).instance);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsSet("BUNDLE_MESSAGE_LOG") || QCoreApplication::instance()) {
        ShowMessage(text);
    } else if (display) {
        TApplication app(argc, argv);
        app.SetTitle(QStringLiteral("Flipdeck"));
        ShowMessage(text);
    }
    return 1;
}
}  // namespace

int main(int argc, char **argv) {
    // A later start of a running instance only hands its request over: it needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    switch (flipdeck::HandOverIfRunning(arguments)) {
    case flipdeck::HandOver::Delivered: return 0;
    case flipdeck::HandOver::NotTaken: return reportNotTaken(argc, argv, arguments);
    case flipdeck::HandOver::NoRunningCopy: break;
    }

    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Flipdeck"));
    TStyleManager::TrySetStyle(QStringLiteral("Lavender Classico"));
    // Asked to end by the session (or a plain kill): close the window as the user would, so
    // the tabs are saved and the instance's objects go. A request that comes while the window
    // is still being made is kept until it stands.
    std::unique_ptr<flipdeck::TForm1> form;
    bool endRequested = false;
    CloseOnTerminationSignal(Guarded([&form, &endRequested] {
        if (form)
            form->close();
        else
            endRequested = true;
    }));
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
    if (form->IsLaterStart())
        return form->HandOverResult() == flipdeck::HandOver::NotTaken ? reportNotTaken(argc, argv, arguments) : 0;
    if (endRequested) {
        form->close();
        return 0;
    }
    form->show();
    app.Run();
    return 0;
}
