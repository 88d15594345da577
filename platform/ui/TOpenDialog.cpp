#include "platform/ui/TOpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {
OpenDialogHook &openDialogHook() {
    static OpenDialogHook hook;
    return hook;
}
}  // namespace

void SetOpenDialogHook(OpenDialogHook hook) { openDialogHook() = std::move(hook); }

TOpenDialog::TOpenDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

bool TOpenDialog::Execute() {
    if (openDialogHook()) return openDialogHook()(*this);
    QFileDialog dialog(owner_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!Filter.isEmpty()) dialog.setNameFilter(Filter);
    if (!FileName.isEmpty())
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
    else if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    return true;
}
