#pragma once
// Message boxes and beeps.
//
// Tests and end-to-end runs cannot answer a modal box: a hook (or the environment variable
// BUNDLE_MESSAGE_LOG naming a file to append to) takes the text instead, and a box that asks
// takes the hook's answer.
#include <functional>

#include "platform/text/UnicodeString.h"

class QWidget;

enum class MessageKind { Information, Error, Confirmation };

// The button a confirmation was answered with.
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Plain message box with an OK button.
void ShowMessage(const UnicodeString &text);
// The application object's box for an exception.
void ShowErrorMessage(const UnicodeString &text);
// A question with Yes and No; true for Yes.
bool AskYesNo(const UnicodeString &title, const UnicodeString &text, QWidget *owner = nullptr);
// A question with OK and Cancel; true for OK.
bool AskOkCancel(const UnicodeString &title, const UnicodeString &text, QWidget *owner = nullptr);

// True while a message box of the calls above (or the hook standing in for one) is open.
bool MessageBoxIsOpen();
// Runs the action at once when no message box is open, else once the last one has closed and
// its caller has gone on (from the event loop), so that what the box interrupted is finished.
void WhenNoMessageBoxIsOpen(std::function<void()> action);

// The default-sound beep.
void MessageBeep();

// Replaces every message box: the hook gets the kind and text and returns the answer.
using MessageHook = std::function<MessageAnswer(MessageKind, const UnicodeString &)>;
void SetMessageHook(MessageHook hook);
// Called on every beep when set (tests count beeps).
void SetBeepHook(std::function<void()> hook);
