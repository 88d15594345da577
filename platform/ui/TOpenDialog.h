#pragma once
// The open dialog of a window: shows a file dialog owned by the window and keeps the chosen
// file's path in FileName for everyone who reads it afterwards.
//
// Tests cannot answer a modal dialog: a hook answers it instead (sets FileName and returns
// true, or returns false for a cancelled dialog).
#include <QObject>
#include <QStringList>
#include <functional>

#include "platform/text/UnicodeString.h"

class QWidget;

class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget *owner);

    UnicodeString FileName;
    // The folder the dialog starts in (empty: the current folder).
    UnicodeString InitialDir;
    // Name filters in the file dialog's form ("Videos (*.mp4 *.mkv)") or in the class library's
    // ("Videos|*.mp4;*.mkv"); empty: every file.
    UnicodeString Filter;
    // Several files may be chosen; Files then lists them in the dialog's order (FileName is the
    // first). Without it Files holds the one chosen file.
    bool MultiSelect = false;
    QStringList Files;

    // Shows the dialog; true when a file was chosen (FileName is then its full path), false
    // when cancelled (FileName keeps its value).
    bool Execute();

    QWidget *Owner() const { return owner_; }

private:
    QWidget *owner_;
};

using OpenDialogHook = std::function<bool(TOpenDialog &dialog)>;
void SetOpenDialogHook(OpenDialogHook hook);
