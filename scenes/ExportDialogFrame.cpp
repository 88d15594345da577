/*
 * Sets up an export dialog's common frame: caption, 8 pt form font, fixed size, modality, and a
 * column layout with no bottom margin, so the status bar meets the edge.
 */
#include "scenes/ExportDialogFrame.h"

#include <QDialog>
#include <QVBoxLayout>

#include "platform/ui/WindowLook.h"

namespace episodra {

QVBoxLayout *FrameExportDialog(QDialog *dialog, const QString &caption, QSize clientSize) {
    dialog->setWindowTitle(caption);
    SetWindowFont(dialog, QStringLiteral("Tahoma"), 8);
    dialog->setFixedSize(clientSize);
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(8, 8, 8, 0);
    return column;
}

}  // namespace episodra
