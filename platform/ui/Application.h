#pragma once
// The application object: message loop, and the display of exceptions that reach it from a
// handler or a timer tick (the loop goes on after the message box).
#include <QApplication>
#include <exception>
#include <functional>
#include <utility>

#include "platform/text/UnicodeString.h"

class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the exception's message in a message box (a non-standard throw shows an empty one).
    void ShowException(const std::exception *e);

    // The program's title, shown on its message boxes. It is not Qt's display name: the
    // platform would append that to every window caption ("Flipdeck - ... — Flipdeck").
    void SetTitle(const UnicodeString &title);
    UnicodeString Title() const;

    // Runs the message loop until the main window closes or Terminate is called.
    int Run();

    // A program's whole run: creates its windows, shows the main window and runs the message
    // loop; then the windows go. An exception from the creation is shown and the program ends
    // (a null main window ends it at once). Returns the program's exit code, 0.
    int RunWindows(const std::function<QWidget *()> &create, const std::function<void()> &destroy);
    void Terminate();

    // The directory of the running program, without a trailing separator.
    static UnicodeString ProgramDirectory();
    // Puts the program's directory elsewhere (tests start the windows in a folder of their own
    // with its own data files); empty: the running program's own again.
    static void SetProgramDirectory(const UnicodeString &directory);
};

TApplication *Application();

// The one rule for every handler: what it throws is shown as the application object shows it,
// and the program goes on. Nothing may unwind through Qt's own frames, which are built without
// unwinding support (objects there would be left behind).
//
// Connections to signals take their handler through Guarded; an override of Qt's virtual
// functions (events, filters) runs its handler through CallHandler.
void CallHandler(const std::function<void()> &handler);

// A slot for connect() that calls the handler through CallHandler, with as many of the
// signal's arguments as the handler takes (connect finds the count through the call's type).
template <class F>
struct GuardedSlot {
    F handler;
    template <class... Args>
    auto operator()(Args &&...args) const -> decltype(std::declval<const F &>()(args...), void()) {
        CallHandler([&] { handler(args...); });
    }
};

template <class F>
GuardedSlot<F> Guarded(F handler) {
    return {std::move(handler)};
}

// The slot for a window's handler of the class library's shape, void Handler(QObject *Sender):
// the sender is the control or menu item the signal came from.
template <class Form>
auto Guarded(Form *form, void (Form::*handler)(QObject *), QObject *sender) {
    return Guarded([form, handler, sender] { (form->*handler)(sender); });
}
