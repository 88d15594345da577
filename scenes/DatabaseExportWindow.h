#pragma once
// The SQLite export: every row of the scene table with its scene's GIF into the database
// beside the video. Its first button leads to the GIF export, so the pictures can be made first.
#include <QDialog>

#include "platform/database/SqlQuery.h"

class QLabel;
class QPushButton;
class TStatusBar;

namespace episodra {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    QLabel *Image1 = nullptr;        // the database logo
    QPushButton *BitBtn1 = nullptr;  // "Экспорт изображений"
    QPushButton *BitBtn2 = nullptr;  // "Экспорт в SQLite"
    QPushButton *BitBtn3 = nullptr;  // "Закрыть"
    TStatusBar *StatusBar1 = nullptr;
    TSQLConnection SQLConnection1;
    TSQLQuery SQLQuery1;

    void BitBtn1Click(QObject *Sender);  // the GIF export, modal
    void BitBtn2Click(QObject *Sender);  // the export into the database
    void BitBtn3Click(QObject *Sender);  // close
};

}  // namespace episodra
