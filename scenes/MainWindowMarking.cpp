// The main window's two scene-marking commands, "Начало" and "Конец".
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/media/PlaybackHelpers.h"
#include "platform/ui/Dialogs.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/Globals.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneDialog.h"

namespace episodra {

namespace {

// Also leaves the position in the global pos, the same variable the status timer writes, before
// turning it into hundredths of a second.
std::int32_t currentHundredths() {
    pos = media::CurrentPosition(g_pSeek);
    return HundredthsOfMediaTime(pos);
}

}  // namespace

// Starts a new scene at the current position. It blanks every other field and the two lower type
// lists and sets the add caption, so the dialog's confirm button appends a row instead of
// overwriting the table's current one.
void TForm1::BitBtn10Click(QObject *) {
    if (!OPENED) return;
    Form2->Edit1->setText(DecimalSecondsText(currentHundredths()));
    for (QLineEdit *edit : {Form2->Edit2, Form2->Edit8, Form2->Edit9, Form2->Edit3, Form2->Edit4,
                            Form2->Edit5, Form2->Edit6, Form2->Edit7})
        edit->clear();
    Form2->ListBox2->clear();
    Form2->ListBox1->clearSelection();
    Form2->BitBtn1->setText(QString::fromUtf16(kAddSceneCaption));
    Form2->ShowDialog();
}

void TForm1::BitBtn11Click(QObject *) {
    if (!OPENED) return;
    // Pausing first keeps the end from drifting while the length is worked out.
    Pause1Click(this);
    const std::int32_t end = currentHundredths();
    const double start = DecimalSecondsValue(Form2->Edit1->text());
    // The start text in seconds is scaled to hundredths. For example, an end of 1250 and a start
    // of "10.5" give 1250 - 1050 = 200. An end before the start only beeps and leaves the length
    // field as it was.
    const std::int32_t length = TruncToInt32(end + start * (-100.0));
    if (length < 0) {
        MessageBeep();
        return;
    }
    Form2->Edit2->setText(DecimalSecondsText(length));
    Form2->ShowDialog();
}

}  // namespace episodra
