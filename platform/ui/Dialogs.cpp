/*
 * Shows message boxes and questions, or hands them to a test hook or to a log file named by an
 * environment variable before any box is built. Each shown box and each hook call is wrapped in an
 * OpenBox, which keeps a count of open boxes. WhenNoMessageBoxIsOpen queues actions while that
 * count is above zero, and the last box to close posts them to the event loop. The ask helper
 * serves both kinds of question and turns the chosen button into true or false.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxWidth.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {
MessageHook &messageHook() {
    static MessageHook hook;
    return hook;
}
std::function<void()> &beepHook() {
    static std::function<void()> hook;
    return hook;
}

// Nesting depth: a box shown from a handler that runs while another box is open raises it to 2.
int g_openBoxes = 0;
std::vector<std::function<void()>> &afterBoxes() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

// Counts the box as open while it is; the actions waiting for the last one go to the event loop.
class OpenBox {
public:
    OpenBox() { ++g_openBoxes; }
    ~OpenBox() {
        // Only the outermost box runs the queue. With two nested boxes, the inner close drops the
        // count from 2 to 1 and returns, and the outer close drops it to 0.
        if (--g_openBoxes > 0) return;
        // The list is emptied before posting, and each action goes through WhenNoMessageBoxIsOpen
        // again when it runs, so a box opened in the meantime makes it wait once more.
        for (std::function<void()> &action : std::exchange(afterBoxes(), {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [action = std::move(action)] { WhenNoMessageBoxIsOpen(action); });
    }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;
};

// Answers without a box when a hook or the log variable is set; false when a box must show.
bool answeredWithoutBox(MessageKind kind, const UnicodeString &text, MessageAnswer &answer) {
    if (messageHook()) {
        // The hook counts as an open box while it runs, so MessageBoxIsOpen is true inside it.
        const OpenBox open;
        answer = messageHook()(kind, text);
        return true;
    }
    const QByteArray log = qgetenv("BUNDLE_MESSAGE_LOG");
    if (log.isEmpty()) return false;
    QFile f(QString::fromLocal8Bit(log));
    // If the log file cannot be opened the text is lost, but the message is still answered.
    if (f.open(QIODevice::Append)) {
        f.write(text.toUtf8());
        f.write("\n\x1e\n");  // record separator: messages may hold line ends themselves
    }
    // Logged questions are answered Yes, so such runs take the confirming branch.
    answer = kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
    return true;
}

QString title() { return Application() ? Application()->Title() : QApplication::applicationName(); }
}  // namespace

bool MessageBoxIsOpen() { return g_openBoxes > 0; }

void WhenNoMessageBoxIsOpen(std::function<void()> action) {
    if (g_openBoxes > 0)
        afterBoxes().push_back(std::move(action));
    else
        action();
}

void SetMessageHook(MessageHook hook) { messageHook() = std::move(hook); }
void SetBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }

void ShowMessage(const UnicodeString &text) {
    MessageAnswer answer;
    if (answeredWithoutBox(MessageKind::Information, text, answer)) return;
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    FitToTitle(box);
    // The count starts once the box is built and lasts through its modal loop.
    const OpenBox open;
    box.exec();
}

void ShowErrorMessage(const UnicodeString &text) {
    MessageAnswer answer;
    if (answeredWithoutBox(MessageKind::Error, text, answer)) return;
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    FitToTitle(box);
    const OpenBox open;
    box.exec();
}

static bool ask(const UnicodeString &caption, const UnicodeString &text, QWidget *owner,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton yes) {
    MessageAnswer answer;
    if (answeredWithoutBox(MessageKind::Confirmation, text, answer))
        return answer == MessageAnswer::Yes || answer == MessageAnswer::Ok;
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? title() : caption, text, buttons,
                    owner ? owner : QApplication::activeWindow());
    FitToTitle(box);
    const OpenBox open;
    // Any result but the confirming button, closing the box included, gives false.
    return box.exec() == yes;
}

bool AskYesNo(const UnicodeString &caption, const UnicodeString &text, QWidget *owner) {
    return ask(caption, text, owner, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

bool AskOkCancel(const UnicodeString &caption, const UnicodeString &text, QWidget *owner) {
    return ask(caption, text, owner, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
}

void MessageBeep() {
    // A set hook replaces the sound entirely.
    if (beepHook()) {
        beepHook()();
        return;
    }
    QApplication::beep();
}
