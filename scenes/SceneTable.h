#pragma once
// The scene table: one row of texts per marked scene (13 columns: number, start, length, three
// type levels, title, persons, place, time, comment, latitude, longitude), loaded from and saved
// to the open video's scene document.
#include <QDomDocument>
#include <QWidget>
#include <vector>

#include "scenes/SceneDocument.h"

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
    // The last scene document read.
    QDomDocument XMLDocument1;
    QMenu *PopupMenu1 = nullptr;  // "Save", "Open", "Сортировка записей"
    QMenu *PopupMenu2 = nullptr;  // "Удалить запись", "Очистить таблицу"

    void StringGrid1Click(QObject *Sender);     // the current row into the scene dialog
    void StringGrid1DblClick(QObject *Sender);  // seek the video to the current row's start
    void N10Click(QObject *Sender);             // delete the current row
    void N12Click(QObject *Sender);             // empty the table
    void N13Click(QObject *Sender);             // sort by start
    void Save1Click(QObject *Sender);           // write the open video's scene document
    void Open1Click(QObject *Sender);           // read the chosen video's scene document

    // Two rows and no number in row 1.
    bool IsEmptyTable() const;
    // Columns 1 to 12 of every body row.
    std::vector<SceneFields> Scenes() const;
    // Replaces the rows (numbered from 1); no scenes gives the empty table.
    void SetScenes(const std::vector<SceneFields> &scenes);

private:
    void showContextMenu(const QPoint &where);
};

}  // namespace episodra
