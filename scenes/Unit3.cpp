/*
 * Sets up the scene table window: Qt::Window makes it a top-level window even when it has a
 * parent, holding a 13-column grid and two context menus.
 */
#include "scenes/Unit3.h"

#include <QMenu>

#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/Globals.h"

namespace episodra {

TForm3::TForm3(QWidget *parent) : QWidget(parent, Qt::Window) {
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetColCount(13);
    // Column 0, the number column, is the fixed one.
    StringGrid1->SetFixedCols(1);
    PopupMenu1 = new QMenu(this);
    PopupMenu2 = new QMenu(this);
}

TForm3::~TForm3() = default;

void TForm3::StringGrid1Click(QObject *) {}
void TForm3::StringGrid1DblClick(QObject *) {}
void TForm3::N10Click(QObject *) {}
void TForm3::N12Click(QObject *) {}
void TForm3::N13Click(QObject *) {}
void TForm3::Save1Click(QObject *) {}
void TForm3::Open1Click(QObject *) {}

}  // namespace episodra
