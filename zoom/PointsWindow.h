#pragma once
// The points window: the table of key points with its edits, the project file's saving and
// opening, and the way on to processing. It docks beside the main window once after start.
#include <QMainWindow>

#include "platform/text/UnicodeString.h"

class QAction;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TOpenDialog;
class TSaveDialog;
class TStatusBar;
class TStringGrid;

namespace lensfold {

class TForm2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    TStringGrid *StringGrid1 = nullptr;  // the key points; row 0 the titles
    QGroupBox *GroupBox1 = nullptr;
    QPlainTextEdit *RichEdit1 = nullptr;  // the legend of the modifier keys
    QPlainTextEdit *Memo1 = nullptr;      // hidden line buffer of the project writer
    QPushButton *BitBtn1 = nullptr;       // "Открыть"
    QPushButton *BitBtn2 = nullptr;       // "Сохранить"
    QPushButton *BitBtn3 = nullptr;       // "Обработать"
    TStatusBar *StatusBar1 = nullptr;
    QMenu *PopupMenu2 = nullptr;  // the table's popup
    TOpenDialog *OpenDialog1 = nullptr;
    TSaveDialog *SaveDialog1 = nullptr;
    QTimer *Timer1 = nullptr;  // docks the window once, a second after start

    // Menu items of the window's main menu.
    QAction *N22 = nullptr, *N24 = nullptr, *N26 = nullptr;
    QAction *N7 = nullptr, *N9 = nullptr, *N10 = nullptr, *N11 = nullptr, *N13 = nullptr;
    QAction *N15 = nullptr, *N18 = nullptr, *N19 = nullptr, *N20 = nullptr;

    // The path of the current project file; empty until a save or an open.
    UnicodeString ProjectName;

    void Addpoint1Click(QObject *Sender);  // the captured point into the table
    void N16Click(QObject *Sender);        // refresh the status
    void N7Click(QObject *Sender);         // clear the table
    void N9Click(QObject *Sender);         // delete the selected rows
    void N10Click(QObject *Sender);        // delete the rows before the current one
    void N11Click(QObject *Sender);        // delete the rows after the current one
    void N13Click(QObject *Sender);        // whole frame
    void N15Click(QObject *Sender);        // effect "интерполяция"
    void N18Click(QObject *Sender);        // effect "нормальный"
    void N19Click(QObject *Sender);        // effect "ускоренный"
    void N20Click(QObject *Sender);        // effect "замедленный"
    void StringGrid1Click(QObject *Sender);
    void StringGrid1DblClick(QObject *Sender);  // seek to the point
    void N22Click(QObject *Sender);  // open project
    void N24Click(QObject *Sender);  // save project
    void N26Click(QObject *Sender);  // process
    void Timer1Timer(QObject *Sender);

    // Writes the project file of the table and the settings (replacing a file of that name).
    // Throws EFCreateError.
    void WriteProject(const UnicodeString &path);

private:
    void buildTable();
    void buildLegendAndButtons(QWidget *client);
    void buildMenus();
};

}  // namespace lensfold
