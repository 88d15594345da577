/*
 * Either runs the test hook, which alone then decides FileName and the result, or runs a Qt save
 * dialog. That dialog starts on FileName and, when accepted, stores the chosen path made absolute.
 */
#include "platform/ui/TSaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "platform/ui/FileFilters.h"

namespace {
SaveDialogHook &saveDialogHook() {
    static SaveDialogHook hook;
    return hook;
}
}  // namespace

void SetSaveDialogHook(SaveDialogHook hook) { saveDialogHook() = std::move(hook); }

TSaveDialog::TSaveDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

bool TSaveDialog::Execute() {
    if (saveDialogHook()) return saveDialogHook()(*this);
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller decides what replaces a file (the class library's dialog does not ask).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The filter is always read in the class library's "Name|patterns" form.
    if (!Filter.isEmpty()) dialog.setNameFilters(FileDialogFilters(Filter));
    if (!FileName.isEmpty()) dialog.selectFile(FileName);
    // Cancelling, or accepting with nothing selected, leaves FileName untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    return true;
}
