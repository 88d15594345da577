#include "tabs/ProgramWindows.h"

#include <csignal>
#include <cstdio>

#include "platform/files/FileNames.h"
#include "platform/kernel/TerminationSignal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Styles.h"
#include "tabs/CommandLine.h"
#include "tabs/Globals.h"
#include "tabs/HandOver.h"
#include "tabs/TabsFile.h"
#include "toolkit/about/AboutBox.h"

namespace flipdeck {
namespace {
// A later start that hands nothing over says why, on its error output and, when there is a
// display to show it on, in a message box; it ends with a failure code.
int reportNotHandedOver(int argc, char **argv, const UnicodeString &text) {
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

bool g_endRequested = false;
// The window's constructor may run the event loop (a message box), where the request can come:
// the window is closed only once it stands, or its constructor would go on with a closed one.
bool g_constructing = false;
}  // namespace

std::optional<int> EndAsLaterStart(int argc, char **argv) {
    const QStringList arguments = FileNameArguments(argc, argv);
    switch (ClaimOrHandOver(WithAbsoluteMovie(arguments))) {
    case HandOver::Delivered: return 0;
    case HandOver::Refused: return reportNotHandedOver(argc, argv, UnfitNameMessage(*UnfitArgument(arguments)));
    case HandOver::NotTaken:
        // Asked to end while it waited: it ends as asked, and its request was taken back.
        if (EndRequested()) return 128 + SIGTERM;
        return reportNotHandedOver(argc, argv, NotTakenMessage(ParseCommandLine(arguments).instance));
    case HandOver::NoRunningCopy: break;
    }
    return std::nullopt;
}

TForm1 *CreateWindows(const QStringList &arguments, const UnicodeString &programFolder) {
    Application()->SetTitle(QStringLiteral("Flipdeck"));
    TStyleManager::TrySetStyle(QStringLiteral("Lavender Classico"));
    static bool watching = false;
    if (!watching) {
        watching = true;
        CloseOnTerminationSignal(Guarded([] {
            if (Form1 && !g_constructing)
                Form1->EndOnRequest();
            else
                g_endRequested = true;
        }));
    }
    g_endRequested = false;
    g_constructing = true;
    TForm1 *form = nullptr;
    try {
        form = new TForm1(nullptr, arguments, programFolder);
    } catch (...) {
        g_constructing = false;
        throw;
    }
    g_constructing = false;
    if (g_endRequested) {
        form->close();
        delete form;
        return nullptr;
    }
    AboutBox = new TAboutBox(form, AboutProgram::Flipdeck);
    return form;
}

TForm1 *CreateWindows(int argc, char **argv) {
    // Not QCoreApplication::arguments(): it turns a movie's bytes that are not UTF-8 into
    // U+FFFD, and that file could not be found again.
    return CreateWindows(WithAbsoluteMovie(FileNameArguments(argc, argv)), TApplication::ProgramDirectory());
}

void DestroyWindows() {
    delete Form1;
    AboutBox = nullptr;
}

}  // namespace flipdeck
