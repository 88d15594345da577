#pragma once
// The scene table: one row of texts per marked scene, loaded from and saved to the video's
// scene document.
#include <QWidget>

class QMenu;
class TStatusBar;
class TStringGrid;

namespace episodra {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    TStatusBar *StatusBar1 = nullptr;
    TStringGrid *StringGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;  // "Save", "Open", "Сортировка записей"
    QMenu *PopupMenu2 = nullptr;  // "Удалить запись", "Очистить таблицу"

    void StringGrid1Click(QObject *Sender);
    void StringGrid1DblClick(QObject *Sender);
    void N10Click(QObject *Sender);  // delete the current row
    void N12Click(QObject *Sender);  // empty the table
    void N13Click(QObject *Sender);  // sort by start
    void Save1Click(QObject *Sender);
    void Open1Click(QObject *Sender);
};

}  // namespace episodra
