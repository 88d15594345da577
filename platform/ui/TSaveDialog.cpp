#include "platform/ui/TSaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {
SaveDialogHook &saveDialogHook() {
    static SaveDialogHook hook;
    return hook;
}
}  // namespace

void SetSaveDialogHook(SaveDialogHook hook) { saveDialogHook() = std::move(hook); }

QStringList FileDialogFilters(const UnicodeString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        if (!name.contains(u'(')) name += QStringLiteral(" (%1)").arg(patterns);
        out << name;
    }
    return out;
}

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
