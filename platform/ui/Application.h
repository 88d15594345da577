#pragma once
// The application object: message loop, and the display of exceptions that reach it from a
// handler or a timer tick (the loop goes on after the message box).
#include <QApplication>
#include <exception>
#include <functional>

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
    void Terminate();

    // The directory of the running program, without a trailing separator.
    static UnicodeString ProgramDirectory();
};

TApplication *Application();

// Runs an event handler and shows what it throws as the application object does. Connections
// to signals call their handlers through it: an exception must not unwind through Qt's own
// frames, which are built without unwinding support (objects there would be left behind).
void CallHandler(const std::function<void()> &handler);

// A slot for connect() that calls the handler through CallHandler.
template <class F>
auto Guarded(F handler) {
    return [handler] { CallHandler(handler); };
}
