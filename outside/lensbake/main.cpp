// Lensbake's entry: the one argument is the project file; the window shows the render and
// closes when it ends. The exit code says how it ended (0 done, 1 failed, 2 cancelled).
#include <QLocale>
#include <clocale>

#include "outside/lensbake/ProgressWindow.h"
#include "platform/ui/Application.h"

using namespace lensbake;

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Lensbake"));
    const QStringList args = application.arguments();
    ProgressWindow window(args.size() > 1 ? args[1] : QString());
    window.show();
    application.Run();
    switch (window.Outcome().status) {
    case RenderOutcome::Status::Done: return 0;
    case RenderOutcome::Status::Failed: return 1;
    case RenderOutcome::Status::Cancelled: return 2;
    }
    return 1;
}
