#include "tabs/ProgramWindows.h"

#include <memory>

#include "platform/kernel/TerminationSignal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Styles.h"
#include "tabs/Globals.h"
#include "tabs/MainWindow.h"

namespace flipdeck {

TForm1 *CreateWindows(const QStringList &arguments, const UnicodeString &programFolder) {
    Application()->SetTitle(QStringLiteral("Flipdeck"));
    TStyleManager::TrySetStyle(QStringLiteral("Lavender Classico"));
    auto form = std::make_unique<TForm1>(nullptr, arguments, programFolder);
    if (form->IsLaterStart()) return nullptr;
    TForm1 *window = form.release();
    CloseOnTerminationSignal(window, Guarded([window] { window->close(); }));
    return window;
}

TForm1 *CreateWindows() {
    return CreateWindows(QCoreApplication::arguments().mid(1), TApplication::ProgramDirectory());
}

void DestroyWindows() { delete Form1; }

}  // namespace flipdeck
