#pragma once
// The scene dialog: start and length of a marked scene, its three-level type chosen from the
// scene-type list, five description fields and a map position. It writes the scene as one row
// of the scene table.
#include <QDialog>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace episodra {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Loads the scene-type list from CurPath + "/Episodra.txt" (throws EFOpenError).
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    QLineEdit *Edit1 = nullptr;  // start, decimal seconds
    QLineEdit *Edit2 = nullptr;  // length, decimal seconds
    QLineEdit *Edit3 = nullptr;  // title
    QLineEdit *Edit4 = nullptr;  // persons
    QLineEdit *Edit5 = nullptr;  // place
    QLineEdit *Edit6 = nullptr;  // time
    QLineEdit *Edit7 = nullptr;  // comment
    QLineEdit *Edit8 = nullptr;  // latitude
    QLineEdit *Edit9 = nullptr;  // longitude
    QListWidget *ListBox1 = nullptr;  // types
    QListWidget *ListBox2 = nullptr;  // subtypes of the selected type
    QListWidget *ListBox3 = nullptr;  // third-level types of the selected subtype
    QComboBox *ComboBox1 = nullptr;   // map service
    QPushButton *BitBtn1 = nullptr;   // "Добавить сцену" / "Сохранить изменения"
    QPushButton *BitBtn2 = nullptr;   // "Указать"
    QPushButton *BitBtn3 = nullptr;   // "Очистить"
    QPushButton *BitBtn4 = nullptr;   // "Закрыть"
    QPushButton *BitBtn5 = nullptr;   // "Вставить"
    // The lines of the scene-type list, loaded once.
    TStringList Memo1;

    void ListBox1Click(QObject *Sender);
    void ListBox2Click(QObject *Sender);
    void BitBtn1Click(QObject *Sender);
    void BitBtn2Click(QObject *Sender);
    void BitBtn3Click(QObject *Sender);
    void BitBtn4Click(QObject *Sender);
    void BitBtn5Click(QObject *Sender);
};

}  // namespace episodra
