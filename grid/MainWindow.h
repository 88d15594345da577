#pragma once
// Tessaly's main window: the file list, the grid page and the single-view page.
#include <QMainWindow>
#include <functional>

#include "platform/text/UnicodeString.h"

class QAction;
class TAboutBox;
class QActionGroup;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class TProgressBar;
class TStatusBar;

namespace tessaly {

class CellLoop;
class CellRegroup;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Pages.
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    // Page 0: the file list.
    QListWidget *ListBox1;
    QWidget *Panel5;
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7;
    // Page 1: the grid.
    QWidget *Panel1, *Panel2;
    QGroupBox *GroupBox1, *GroupBox2;
    QSlider *TrackBar1, *TrackBar2;
    TProgressBar *ProgressBar1;
    QPushButton *BitBtn1, *BitBtn2;
    // Page 2: the single view.
    QWidget *Panel6, *Panel3, *Panel4;
    QGroupBox *GroupBox3, *GroupBox4;
    QSlider *TrackBar3, *TrackBar4;
    TProgressBar *ProgressBar2;
    QPushButton *BitBtn3, *BitBtn4;

    TStatusBar *StatusBar1;
    QTimer *Timer1;

    // Main menu items.
    QAction *OpenItem, *ClearItem, *Exit1;
    QAction *N2x21, *N3x31, *N4x41, *N5x51, *N6x61;
    QActionGroup *GridSizeGroup;
    QAction *Manual1, *N11, *About1;
    // The command menu (attached to no control) and the bars' preset menus.
    QMenu *PopupMenu1, *PopupMenu2, *PopupMenu3, *PopupMenu4;

    // The file dialog: returns the chosen files, or false when cancelled. Tests replace it.
    std::function<bool(QStringList &files)> OpenDialog1;

    // File list.
    void BitBtn5Click(QObject *Sender);
    void BitBtn6Click(QObject *Sender);
    void BitBtn7Click(QObject *Sender);
    void Filesinfo1Click(QObject *Sender);
    void ListBox1Click(QObject *Sender);
    void ListBox1DblClick(QObject *Sender);

    // Grid.
    void Open2Click(QObject *Sender);
    void Stop1Click(QObject *Sender);
    void Play1Click(QObject *Sender);
    void Pause1Click(QObject *Sender);
    void Rewind1Click(QObject *Sender);
    void Getcoords1Click(QObject *Sender);
    void Setcoords1Click(QObject *Sender);
    void FormResize(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void ProgressBar1MouseDown(Qt::MouseButton button, int x, int y);
    void PageControl1Changing(QObject *Sender, int leavingPage);
    void SetGridSize(int n, QAction *item);
    void N2x21Click(QObject *Sender);
    void N3x31Click(QObject *Sender);
    void N4x41Click(QObject *Sender);
    void N5x51Click(QObject *Sender);
    void N6x61Click(QObject *Sender);
    void Manual1Click(QObject *Sender);
    void N11Click(QObject *Sender);
    void About1Click(QObject *Sender);
    void Exit1Click(QObject *Sender);

    // Single view.
    void Openone1Click(QObject *Sender);
    void Closeone1Click(QObject *Sender);
    void Playone1Click(QObject *Sender);
    void Pauseone1Click(QObject *Sender);
    void Rewindone1Click(QObject *Sender);
    void ProgressBar2MouseDown(Qt::MouseButton button, int x, int y);

    // Volume and speed bars and their presets.
    void TrackBar1Change(QObject *Sender);
    void TrackBar3Change(QObject *Sender);
    void TrackBar2Change(QObject *Sender);
    void TrackBar4Change(QObject *Sender);
    void Mute1Click(QObject *Sender);
    void Middle1Click(QObject *Sender);
    void Maximum1Click(QObject *Sender);
    void Minimum1Click(QObject *Sender);
    void Normal1Click(QObject *Sender);
    void Maximum2Click(QObject *Sender);
    void Minimum2Click(QObject *Sender);
    void Normal2Click(QObject *Sender);
    void Maximum3Click(QObject *Sender);

    // Makes a page active from the program's own code (leaving it pauses nothing).
    void SetActivePage(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFilesPage();
    void buildGridPage();
    void buildVideoPage();
    void buildMenus();
    void connectControls();
    void pollGrid(UnicodeString &text, bool middleButton);
    void jumpToSingleView();
    void pollSingleView(UnicodeString &text);
    void followSystemVolume();

    CellRegroup *regroup_;
    CellLoop *loop_;
    int activePage_ = 0;
    bool pageChangeByCode_ = false;
};

extern TForm1 *Form1;
extern TAboutBox *AboutBox;  // the toolkit's About box

}  // namespace tessaly
