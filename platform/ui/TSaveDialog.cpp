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
    const QStringList filters = FileDialogFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!FileName.isEmpty()) dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    if (const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter()); chosen >= 0) FilterIndex = int(chosen) + 1;
    return true;
}
