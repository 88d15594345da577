#pragma once
// Episodra's main window: plays the open video inside Panel3, moves through it with the
// navigation buttons, keys and the position bar, sets speed and volume, marks scenes and
// reaches the scene table, the exports and the help from its menus. It owns the playback
// state in scenes/Globals.h, which the other windows read.
#include <QMainWindow>
#include <cstdint>

#include "platform/text/UnicodeString.h"

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class TOpenDialog;
class TProgressBar;
class TStatusBar;

namespace episodra {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Sets CurPath to the program directory; the other windows rely on it.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The video area; the video window is placed inside it.
    QWidget *Panel3 = nullptr;
    // The control strip below the video.
    QWidget *Panel1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;  // "Скорость"
    QGroupBox *GroupBox4 = nullptr;  // "Выделение сцены"
    QGroupBox *GroupBox2 = nullptr;  // "Текущее положение"
    QGroupBox *GroupBox5 = nullptr;  // "Навигация"
    QGroupBox *GroupBox3 = nullptr;  // "Громкость"
    QSlider *TrackBar1 = nullptr;    // speed, -9 .. 10
    QSlider *TrackBar3 = nullptr;    // volume, 0 .. 100
    TProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "Перемотать"
    QPushButton *BitBtn2 = nullptr;   // "< 1 мин"
    QPushButton *BitBtn3 = nullptr;   // "< 1 сек"
    QPushButton *BitBtn4 = nullptr;   // "< 1 кадр"
    QPushButton *BitBtn5 = nullptr;   // ">" paused, "[]" playing
    QPushButton *BitBtn6 = nullptr;   // "1 кадр >"
    QPushButton *BitBtn7 = nullptr;   // "1 сек >"
    QPushButton *BitBtn8 = nullptr;   // "1 мин >"
    QPushButton *BitBtn10 = nullptr;  // "Начало"
    QPushButton *BitBtn11 = nullptr;  // "Конец"
    TStatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;  // status, 100 ms
    QTimer *Timer2 = nullptr;  // aspect fit, 2000 ms after the last restart
    // The video's file: every window takes the open video's path from its FileName.
    TOpenDialog *OpenDialog1 = nullptr;
    QMenu *PopupMenu1 = nullptr;  // playback commands, on no control
    QMenu *PopupMenu2 = nullptr;  // on Panel3

    // Menu items.
    QAction *N3 = nullptr;       // "Открыть"
    QAction *N5 = nullptr;       // "Сохранить"
    QAction *GIF1 = nullptr;     // "Экспорт сцен в GIF"
    QAction *SQLite1 = nullptr;  // "Экспорт сцен в SQLite"
    QAction *N7 = nullptr;       // "Выход"
    QAction *N22 = nullptr;      // "Воспроизведение" / "Пауза"
    QAction *N8 = nullptr;       // "Справка"
    QAction *N10 = nullptr;      // "Сетевая справка (обновляется)"
    QAction *N12 = nullptr;      // "О программе"

    // The path of the video chosen in OpenDialog1.
    UnicodeString OpenDialog1FileName() const;

    // File menu.
    void N3Click(QObject *Sender);  // open: dialog, scene table, playback build
    void N5Click(QObject *Sender);  // save the scene document
    void GIF1Click(QObject *Sender);
    void SQLite1Click(QObject *Sender);
    void N7Click(QObject *Sender);  // quit
    // Help menu.
    void N8Click(QObject *Sender);
    void N10Click(QObject *Sender);
    void N12Click(QObject *Sender);

    // Playback build for OpenDialog1's file, and teardown.
    void Open1Click(QObject *Sender);
    void Stop1Click(QObject *Sender);
    void Close1Click(QObject *Sender);
    void Play1Click(QObject *Sender);
    void Pause1Click(QObject *Sender);
    void BitBtn5Click(QObject *Sender);  // play/pause toggle

    // Seeks.
    void BitBtn1Click(QObject *Sender);  // to the start
    void BitBtn2Click(QObject *Sender);  // back a minute
    void BitBtn3Click(QObject *Sender);  // back a second
    void BitBtn4Click(QObject *Sender);  // back a frame
    void BitBtn6Click(QObject *Sender);  // forward a frame
    void BitBtn7Click(QObject *Sender);  // forward a second
    void BitBtn8Click(QObject *Sender);  // forward a minute
    void ProgressBar1MouseDown(Qt::MouseButton button, int x, int y);
    void ProgressBar1MouseMove(int x, int y);

    // Scene marking: start and end of a scene.
    void BitBtn10Click(QObject *Sender);
    void BitBtn11Click(QObject *Sender);

    void TrackBar1Change(QObject *Sender);  // speed
    void TrackBar3Change(QObject *Sender);  // volume
    void Timer1Timer(QObject *Sender);      // status
    void Timer2Timer(QObject *Sender);      // aspect fit
    void FormResize(QObject *Sender);


protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControlStrip();
    void buildMenus();
    void buildPopupMenus();
    // Releases what a failed build obtained and uninitialises the COM library.
    void releaseGraph();
    // Seeks by an offset from the current position, clamped to the video.
    void seekBy(std::int64_t offset);
    void placeVideoWindow();
    void setVolumeFromBar();
    void readVolume();
    // The second under the pointer at x, -1 for a bar too narrow to have one.
    std::int64_t barSecondAt(int x) const;

};

}  // namespace episodra
