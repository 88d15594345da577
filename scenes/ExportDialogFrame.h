#pragma once
// The frame both export dialogs share: a modal dialog of fixed size in the form font, its
// controls in one column with the status bar at the bottom edge.
#include <QSize>
#include <QString>

class QDialog;
class QVBoxLayout;

namespace episodra {

// Sets the caption, font, size and modality; returns the column for the controls.
QVBoxLayout *FrameExportDialog(QDialog *dialog, const QString &caption, QSize clientSize);

}  // namespace episodra
