#pragma once
// The GIF export: one animated GIF per row of the scene table, made from the frames Stillpump
// reads, into the picture folder beside the video. The export runs in timer ticks, one scene a
// tick, so that the window's "Отмена" is heard between scenes.
#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class TStatusBar;

namespace episodra {

extern bool BUSY2;           // a tick is working; later ticks return at once
extern std::int32_t SCENE;   // the scene-table row exported next, from 1

class TForm4 : public QDialog {
    Q_OBJECT
public:
    // Builds the window, then creates the frame reader FR and starts Stillpump (start-up waits
    // for it up to about 5 s). Needs CurPath.
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    QGroupBox *RadioGroup1 = nullptr;  // "Существующие изображения": "Оставлять", "Перезаписывать"
    QButtonGroup *RadioGroup1Items = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr;  // "Создать GIF анимации сцен"
    QPushButton *BitBtn3 = nullptr;  // "Отмена"
    TStatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;  // attached to no control
    QAction *Finish1 = nullptr;   // "Finish"

    // 0 keeps an existing GIF, 1 writes it again.
    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int index);

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);  // open the video in Stillpump and start the ticks
    void Timer1Timer(QObject *Sender);   // the scene of row SCENE
    void BitBtn3Click(QObject *Sender);  // finish when running, else close
    void Finish1Click(QObject *Sender);  // stop, report, close

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};

}  // namespace episodra
