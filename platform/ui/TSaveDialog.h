#pragma once
// The save dialog of a window: asks for a file name to write and keeps it in FileName.
//
// Tests cannot answer a modal dialog: a hook answers it instead (sets FileName and returns
// true, or returns false for a cancelled dialog).
#include <QObject>
#include <functional>

#include "platform/text/UnicodeString.h"

class QWidget;

class TSaveDialog : public QObject {
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *owner);

    // The name the dialog starts with, and the chosen name afterwards.
    UnicodeString FileName;
    // Name filters in the class library's form: "Description|*.ext" pairs joined by "|".
    UnicodeString Filter;

    // Shows the dialog; true when a name was chosen (FileName is then its full path), false when
    // cancelled (FileName keeps its value). An existing file is not asked about.
    bool Execute();

private:
    QWidget *owner_;
};

using SaveDialogHook = std::function<bool(TSaveDialog &dialog)>;
void SetSaveDialogHook(SaveDialogHook hook);

