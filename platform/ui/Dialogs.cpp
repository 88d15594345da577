#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxWidth.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace {
MessageHook &messageHook() {
    static MessageHook hook;
    return hook;
}
std::function<void()> &beepHook() {
    static std::function<void()> hook;
    return hook;
}

// Answers without a box when a hook or the log variable is set; false when a box must show.
bool answeredWithoutBox(MessageKind kind, const UnicodeString &text, MessageAnswer &answer) {
    if (messageHook()) {
        answer = messageHook()(kind, text);
        return true;
    }
    const QByteArray log = qgetenv("BUNDLE_MESSAGE_LOG");
    if (log.isEmpty()) return false;
    QFile f(QString::fromLocal8Bit(log));
    if (f.open(QIODevice::Append)) {
        f.write(text.toUtf8());
        f.write("\n\x1e\n");  // record separator: messages may hold line ends themselves
    }
    answer = kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
    return true;
}

QString title() { return Application() ? Application()->Title() : QApplication::applicationName(); }
}  // namespace

void SetMessageHook(MessageHook hook) { messageHook() = std::move(hook); }
void SetBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }

void ShowMessage(const UnicodeString &text) {
    MessageAnswer answer;
    if (answeredWithoutBox(MessageKind::Information, text, answer)) return;
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    FitToTitle(box);
    box.exec();
}

void ShowErrorMessage(const UnicodeString &text) {
    MessageAnswer answer;
    if (answeredWithoutBox(MessageKind::Error, text, answer)) return;
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    FitToTitle(box);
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
    return box.exec() == yes;
}

bool AskYesNo(const UnicodeString &caption, const UnicodeString &text, QWidget *owner) {
    return ask(caption, text, owner, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

bool AskOkCancel(const UnicodeString &caption, const UnicodeString &text, QWidget *owner) {
    return ask(caption, text, owner, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
}

void MessageBeep() {
    if (beepHook()) {
        beepHook()();
        return;
    }
    QApplication::beep();
}
