#include "platform/ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <clocale>

#include "platform/text/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace {
TApplication *g_application = nullptr;
UnicodeString g_title;
UnicodeString g_programDirectory;
}

TApplication *Application() { return g_application; }

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    g_application = this;
    // The playback engine needs the C numeric locale; the programs' own number texts go
    // through the locale-aware conversions of platform/text, never the C library's.
    std::setlocale(LC_NUMERIC, "C");
    setQuitOnLastWindowClosed(true);
    // The programs speak Russian whatever the session's language, so the toolkit's own dialogs
    // (file dialogs, standard buttons) do too.
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(&e);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TApplication::ShowException(const std::exception *e) {
    UnicodeString text;
    if (const auto *ex = dynamic_cast<const Exception *>(e))
        text = ex->Message;
    else if (e)
        text = QString::fromUtf8(e->what());
    ShowErrorMessage(text);
}

void TApplication::SetTitle(const UnicodeString &title) { g_title = title; }

UnicodeString TApplication::Title() const { return g_title.isEmpty() ? applicationName() : g_title; }

int TApplication::Run() {
    try {
        return exec();
    } catch (const std::exception &e) {
        ShowException(&e);
    } catch (...) {
        ShowException(nullptr);
    }
    return 0;
}

int TApplication::RunWindows(const std::function<QWidget *()> &create, const std::function<void()> &destroy) {
    try {
        if (QWidget *main = create()) {
            main->show();
            Run();
        }
    } catch (const std::exception &e) {
        ShowException(&e);
    } catch (...) {
        ShowException(nullptr);
    }
    destroy();
    return 0;
}

// Ends the message loop without asking the windows to close: their close handlers do not run,
// as with the class library's Terminate. (quit() would close every window first.)
void TApplication::Terminate() { exit(0); }

void CallHandler(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        if (g_application) g_application->ShowException(&e);
    } catch (...) {
        if (g_application) g_application->ShowException(nullptr);
    }
}

UnicodeString TApplication::ProgramDirectory() {
    return g_programDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : g_programDirectory;
}

void TApplication::SetProgramDirectory(const UnicodeString &directory) { g_programDirectory = directory; }
