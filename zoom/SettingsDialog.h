#pragma once
// The settings dialog ("Настройки"): the path of the ffmpeg program, kept in "ffmpeg.path" and
// the ini file for the renderer. There is no cancel button: the close box stores nothing.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TOpenDialog;

namespace lensfold {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;  // "FFMPEG"
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;     // the path
    QPushButton *BitBtn1 = nullptr;  // "Выбрать"
    QPushButton *BitBtn2 = nullptr;  // "Загрузить"
    QPushButton *Button1 = nullptr;  // "OK"
    TOpenDialog *OpenDialog1 = nullptr;

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);  // choose the program
    void BitBtn2Click(QObject *Sender);  // the page that offers builds
    void Button1Click(QObject *Sender);  // store and close

protected:
    void showEvent(QShowEvent *event) override;
};

// Where "Загрузить" leads.
extern const char *const kFfmpegBuildsPage;

}  // namespace lensfold
