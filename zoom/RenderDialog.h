#pragma once
// The render dialog ("Результат"): the result's size and FOURCC, then the result file; "Запуск"
// rewrites the project with them and starts the renderer Lensbake on it, without waiting.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TSaveDialog;

namespace lensfold {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;  // width
    QLineEdit *Edit2 = nullptr;  // height
    QLineEdit *Edit3 = nullptr;  // video bit rate, shown only
    QLineEdit *Edit4 = nullptr;  // audio bit rate, shown only
    QLineEdit *Edit6 = nullptr;  // transition time, shown only
    QLabel *Label1 = nullptr;    // "Ширина"
    QLabel *Label2 = nullptr;    // "Высота"
    QComboBox *ComboBox1 = nullptr;  // FOURCC
    QPushButton *BitBtn1 = nullptr;  // "Запуск"
    QPushButton *BitBtn2 = nullptr;  // "Отмена"
    QMenu *PopupMenu1 = nullptr;     // the size presets
    TSaveDialog *SaveDialog1 = nullptr;

    void FormShow(QObject *Sender);
    void Edit1Exit(QObject *Sender);
    void Edit2Exit(QObject *Sender);
    void ComboBox1Change(QObject *Sender);
    void BitBtn1Click(QObject *Sender);  // render
    void BitBtn2Click(QObject *Sender);  // close
    void N320x2401Click(QObject *Sender);
    void N640x4801Click(QObject *Sender);
    void N800x6001Click(QObject *Sender);
    void N1024x7681Click(QObject *Sender);
    void N1280x9601Click(QObject *Sender);
    void N1280x7201Click(QObject *Sender);
    void N1920x10801Click(QObject *Sender);
    void N3840x21601Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *buildSizes();
    QGroupBox *buildRates();
    QGroupBox *buildCodec();
    QGroupBox *buildTime();
    void buildPresets();
    void preset(int width, int height);
};

// The text of a size box as a size: 1280 for a text that is no whole number, then held to
// 100 to 4000.
int ResultSize(const QString &text);
// The result name by the chosen filter (1 to 5: avi, mp4, mov, mpg, mkv): the filter's
// extension appended unless the name already ends with it (in any case).
QString ResultFileName(const QString &chosen, int filterIndex);

}  // namespace lensfold
