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
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void Filesinfo1Click();
    void ListBox1Click();
    void ListBox1DblClick();

    // Grid.
    void Open2Click();
    void Stop1Click();
    void Play1Click();
    void Pause1Click();
    void Rewind1Click();
    void Getcoords1Click();
    void Setcoords1Click();
    void FormResize();
    void Timer1Timer();
    void ProgressBar1MouseDown(int x);
    void PageControl1Changing(int leavingPage);
    void SetGridSize(int n, QAction *item);
    void N2x21Click();
    void N3x31Click();
    void N4x41Click();
    void N5x51Click();
    void N6x61Click();
    void Manual1Click();
    void N11Click();
    void About1Click();
    void Exit1Click();

    // Single view.
    void Openone1Click();
    void Closeone1Click();
    void Playone1Click();
    void Pauseone1Click();
    void Rewindone1Click();
    void ProgressBar2MouseDown(int x);

    // Volume and speed bars and their presets.
    void TrackBar1Change();
    void TrackBar3Change();
    void TrackBar2Change();
    void TrackBar4Change();
    void Mute1Click();
    void Middle1Click();
    void Maximum1Click();
    void Minimum1Click();
    void Normal1Click();
    void Maximum2Click();
    void Minimum2Click();
    void Normal2Click();
    void Maximum3Click();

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
