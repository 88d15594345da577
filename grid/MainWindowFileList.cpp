// The file list page: adding, deleting and clearing files, and playing one in the grid.
#include <QListWidget>

#include "grid/Globals.h"
#include "grid/MainWindow.h"
#include "platform/ui/TStatusBar.h"

namespace tessaly {

// If OpenDialog1 is unset or the dialog is cancelled, the list is left unchanged. Otherwise the
// files are appended, the first row is selected when none is current, and the counter is
// refreshed.
void TForm1::BitBtn5Click(QObject *) {
    QStringList files;
    if (!OpenDialog1 || !OpenDialog1(files)) return;
    for (const QString &f : files) ListBox1->addItem(f);
    if (ListBox1->count() > 0 && ListBox1->currentRow() < 0) ListBox1->setCurrentRow(0);
    Filesinfo1Click(this);
    SetActivePage(0);
}

void TForm1::BitBtn6Click(QObject *) {
    // Walks from the end, so each takeItem leaves the indexes of the items still to check
    // unchanged.
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (ListBox1->item(i)->isSelected()) delete ListBox1->takeItem(i);
    Filesinfo1Click(this);
    SetActivePage(0);
}

void TForm1::BitBtn7Click(QObject *) {
    ListBox1->clear();
    Filesinfo1Click(this);
    SetActivePage(0);
}

void TForm1::Filesinfo1Click(QObject *) {
    // Example: the second of five files reads "Файлы: 2 / 5". With no current row it reads "0 /
    // 5".
    if (ListBox1->count() > 0)
        StatusBar1->SetPanelText(0, QStringLiteral("Файлы: %1 / %2").arg(ListBox1->currentRow() + 1).arg(ListBox1->count()));
    else
        StatusBar1->SetPanelText(0, {});
}

void TForm1::ListBox1Click(QObject *) { Filesinfo1Click(this); }

void TForm1::ListBox1DblClick(QObject *) {
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item) return;
    // PlayFile is set before the page switch and Open2Click; the switch is made by code, so it
    // pauses nothing.
    PlayFile = item->text();
    SetActivePage(1);
    Open2Click(this);
}

}  // namespace tessaly
