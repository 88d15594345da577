#pragma once
// The scene dialog: start and length of a marked scene, its three-level type chosen from the
// scene-type list, five description fields and a map position. It writes the scene as one row
// of the scene table. Shown modeless; playback goes on while it is open.
#include <QDialog>

#include "platform/text/TStringList.h"
#include "platform/text/UnicodeString.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace episodra {

// The caption of BitBtn1 in add mode; any other caption is edit mode.
inline const char16_t *const kAddSceneCaption = u"Добавить сцену";
inline const char16_t *const kSaveChangesCaption = u"Сохранить изменения";

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Loads the scene-type list from the program directory (CurPath) and fills ListBox1.
    // Throws EFOpenError when the list cannot be read.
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
    // The lines of the scene-type list, loaded once and only read afterwards.
    TStringList Memo1;

    void ListBox1Click(QObject *Sender);  // subtypes of the selected type
    void ListBox2Click(QObject *Sender);  // third-level types of the selected subtype
    void BitBtn1Click(QObject *Sender);   // write the scene into the table
    void BitBtn2Click(QObject *Sender);   // open the map service
    void BitBtn3Click(QObject *Sender);   // clear description, map and types
    void BitBtn4Click(QObject *Sender);   // close
    void BitBtn5Click(QObject *Sender);   // coordinates from the clipboard's map link

    // Shows the dialog modeless, centred on the main window the first time, and brings it to
    // the front.
    void ShowDialog();
    // Selects the first item equal to the text; false (and no selection) when there is none.
    static bool SelectItem(QListWidget *list, const UnicodeString &text);
    // The selected item's text, or "" when none is selected.
    static UnicodeString SelectedItem(const QListWidget *list);

private:
    void buildControls();
    bool placed_ = false;
};

}  // namespace episodra
