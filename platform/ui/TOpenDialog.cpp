/*
 * Runs either the test hook or a Qt file dialog and leaves the result in FileName and Files. After
 * success on either path, FileName is the first entry of Files.
 */
#include "platform/ui/TOpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "platform/ui/FileFilters.h"

namespace {
OpenDialogHook &openDialogHook() {
    static OpenDialogHook hook;
    return hook;
}
}  // namespace

void SetOpenDialogHook(OpenDialogHook hook) { openDialogHook() = std::move(hook); }

TOpenDialog::TOpenDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

bool TOpenDialog::Execute() {
    if (openDialogHook()) {
        // Files is cleared before the hook runs, even when the hook then cancels. A hook that sets
        // only FileName gets a one-entry list of it.
        Files.clear();
        if (!openDialogHook()(*this)) return false;
        if (Files.isEmpty()) Files << FileName;
        FileName = Files.first();
        return true;
    }
    QFileDialog dialog(owner_);
    dialog.setFileMode(MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // "Description|*.ext" as the class library writes it; a plain Qt filter is taken as it is.
    if (Filter.contains(u'|'))
        dialog.setNameFilters(FileDialogFilters(Filter));
    else if (!Filter.isEmpty())
        dialog.setNameFilter(Filter);
    // The folder of a set FileName wins over InitialDir.
    if (!FileName.isEmpty())
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
    else if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // Files is replaced only after acceptance, and each entry is made absolute.
    Files.clear();
    for (const QString &f : dialog.selectedFiles()) Files << QFileInfo(f).absoluteFilePath();
    FileName = Files.first();
    return true;
}
