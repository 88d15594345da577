#pragma once
// Lensfold's main window: plays one video in Panel2, moves through it with the transport
// buttons and the position bar, sets the volume, and turns clicks on the picture and wheel
// turns into key points of the points window. Its 50 ms tick follows the key points and
// places the preview frame. It reads and writes the settings in the program directory.
#include <QMainWindow>
#include <cstdint>

#include "platform/text/UnicodeString.h"

class QAction;
class QPushButton;
class QSlider;
class QTimer;
class TOpenDialog;
class TProgressBar;
class TStatusBar;

namespace lensfold {

class VideoPanel;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Sets CurPath to the program directory and reads the settings.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    VideoPanel *Panel2 = nullptr;  // the video and its clicks
    QWidget *Panel1 = nullptr;     // volume and transport
    QSlider *TrackBar1 = nullptr;  // volume, 0 .. 10
    QPushButton *BitBtn6 = nullptr;  // "|< В начало"
    QPushButton *BitBtn3 = nullptr;  // "<< 5 сек"
    QPushButton *BitBtn2 = nullptr;  // "< 1 сек"
    QPushButton *BitBtn1 = nullptr;  // play/pause; names the action a click performs
    QPushButton *BitBtn4 = nullptr;  // "1 сек >"
    QPushButton *BitBtn5 = nullptr;  // "5 сек >>"
    TProgressBar *ProgressBar1 = nullptr;  // whole seconds
    TStatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;  // the 50 ms tick
    QTimer *Timer2 = nullptr;  // aspect fit, 2000 ms after the last restart
    QTimer *Timer4 = nullptr;  // row follow, one-shot 1000 ms
    TOpenDialog *OpenDialog1 = nullptr;  // the video; its FileName is what Openfile1Click opens

    // Menu items.
    QAction *N10 = nullptr, *N3 = nullptr, *N5 = nullptr, *N8 = nullptr, *N6 = nullptr;
    QAction *Play1 = nullptr, *Pause1 = nullptr, *Rewind1 = nullptr;
    QAction *N17 = nullptr, *N33 = nullptr;
    QAction *N11 = nullptr, *N13 = nullptr, *N15 = nullptr;

    // Settings files in CurPath: the ini file, then "ffmpeg.path", whose first line wins.
    void ReadSettings();
    void Readinifile1Click(QObject *Sender);
    void Writeinifile1Click(QObject *Sender);

    // File menu.
    void N10Click(QObject *Sender);       // open a video through the dialog
    void Openfile1Click(QObject *Sender);  // open OpenDialog1's file
    void N3Click(QObject *Sender);        // open project
    void N5Click(QObject *Sender);        // save project
    void N8Click(QObject *Sender);        // process
    void N6Click(QObject *Sender);        // quit at once
    // Windows and help menus.
    void N17Click(QObject *Sender);
    void N33Click(QObject *Sender);
    void N11Click(QObject *Sender);
    void N13Click(QObject *Sender);
    void N15Click(QObject *Sender);

    // Transport.
    void Play1Click(QObject *Sender);
    void Pause1Click(QObject *Sender);
    void BitBtn1Click(QObject *Sender);
    void Rewind1Click(QObject *Sender);
    void BitBtn6Click(QObject *Sender);  // to the start
    void BitBtn3Click(QObject *Sender);  // back 5 s
    void BitBtn2Click(QObject *Sender);  // back 1 s
    void BitBtn4Click(QObject *Sender);  // forward 1 s
    void BitBtn5Click(QObject *Sender);  // forward 5 s
    void ProgressBar1MouseDown(Qt::MouseButton button, int x, int y);
    void ProgressBar1MouseMove(int x, int y);
    void TrackBar1Change(QObject *Sender);

    // Key-point capture.
    void Panel2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta);

    // Timers and the preview frame.
    void Timer1Timer(QObject *Sender);
    void Timer2Timer(QObject *Sender);
    void Timer4Timer(QObject *Sender);
    void Showselection1Click(QObject *Sender);
    void FormResize(QObject *Sender);
    // Releases the graph, writes the settings and closes the preview frame.
    void FormCloseQuery(QObject *Sender, bool &CanClose);


protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    void buildMenus();
    void teardown();
    void releaseGraph();
    void setVolumeFromBar();
    // The second under the pointer at x, -1 for a bar without width.
    std::int64_t barSecondAt(int x) const;
    void followRow(int row);
    void pauseAndWait();

};

}  // namespace lensfold
