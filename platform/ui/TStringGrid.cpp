/*
 * Adapts a QTableWidget to grid addressing in which grid row 0 is the horizontal header item and
 * grid row r is table row r - 1, so public row numbers shift by one on the way in and out. itemAt
 * is the one place that maps (col, row) to an item, creating it on demand for writes; Cell,
 * SetCell and styleFixedColumn go through it. Fixed columns are styled per item, so SetRowCount
 * and SetFixedCols restyle rows after either changes. Mouse release and navigation key release
 * emit Click; a double click emits DblClick.
 */
#include "platform/ui/TStringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

TStringGrid::TStringGrid(QWidget *parent) : QTableWidget(parent) {
    setColumnCount(5);
    setRowCount(1);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    // Goes through SetDefaultRowHeight so the header's minimum section size is set together with
    // the default.
    SetDefaultRowHeight(defaultRowHeight_);
    // Starting with a current cell makes Row() report body row 1 and Col() column 0 rather than
    // their fallbacks.
    setCurrentCell(0, 0);
}

void TStringGrid::SetColCount(int count) {
    const int old = columnCount();
    setColumnCount(count);
    // New columns get an empty header item, so the title row reads as empty text; the second loop
    // also fills any header slot still null.
    for (int c = old; c < count; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem());
    for (int c = 0; c < count; ++c)
        if (!horizontalHeaderItem(c)) setHorizontalHeaderItem(c, new QTableWidgetItem());
}

void TStringGrid::SetRowCount(int count) {
    const int old = rowCount();
    // count includes the title row: SetRowCount(5) keeps 4 table rows, and any count below 2 still
    // keeps one body row, so RowCount never drops below 2.
    setRowCount(std::max(1, count - 1));
    // Only newly added table rows are styled; r + 1 turns table row r into the grid row
    // styleFixedColumn expects.
    for (int r = old; r < rowCount(); ++r) styleFixedColumn(r + 1);
    // When no cell is current, one is set in the first table row, with the column clamped into
    // range.
    if (currentRow() < 0) setCurrentCell(0, std::max(0, std::min(Col(), columnCount() - 1)));
}

void TStringGrid::SetFixedCols(int count) {
    fixedCols_ = count;
    // Starts at grid row 1, so the title row's header items are not restyled.
    for (int r = 1; r < RowCount(); ++r) styleFixedColumn(r);
}

void TStringGrid::styleFixedColumn(int row) {
    for (int c = 0; c < fixedCols_ && c < columnCount(); ++c) {
        QTableWidgetItem *it = itemAt(c, row, true);
        // Only enabled, so fixed cells can be neither selected nor edited.
        it->setFlags(Qt::ItemIsEnabled);
        it->setBackground(palette().button());
        // A style sheet may give the body a light text colour: keep the pair readable.
        it->setForeground(palette().buttonText());
    }
}

QTableWidgetItem *TStringGrid::itemAt(int col, int row, bool create) {
    // Out-of-range coordinates give nullptr, which SetCell treats as a no-op and Cell as empty
    // text.
    if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return nullptr;
    if (row == 0) {
        QTableWidgetItem *h = horizontalHeaderItem(col);
        if (!h && create) {
            h = new QTableWidgetItem();
            setHorizontalHeaderItem(col, h);
        }
        return h;
    }
    // Body items made here are selectable but never editable, in line with the NoEditTriggers set
    // in the constructor.
    QTableWidgetItem *it = item(row - 1, col);
    if (!it && create) {
        it = new QTableWidgetItem();
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row - 1, col, it);
    }
    return it;
}

UnicodeString TStringGrid::Cell(int col, int row) const {
    // The cast only lets Cell reuse itemAt; with create false no item is added.
    auto *self = const_cast<TStringGrid *>(this);
    QTableWidgetItem *it = self->itemAt(col, row, false);
    return it ? it->text() : UnicodeString();
}

void TStringGrid::SetCell(int col, int row, const UnicodeString &text) {
    if (QTableWidgetItem *it = itemAt(col, row, true)) it->setText(text);
}

// Without a current cell the first body row is reported, so Row() is never 0.
int TStringGrid::Row() const { return currentRow() < 0 ? 1 : currentRow() + 1; }

void TStringGrid::SetRow(int row) {
    // Rejects row 0 and rows past the last, so the current row stays a body row.
    if (row < 1 || row >= RowCount()) return;
    setCurrentCell(row - 1, std::max(0, currentColumn()));
}

int TStringGrid::Col() const { return currentColumn() < 0 ? fixedCols_ : currentColumn(); }

void TStringGrid::SetCol(int col) {
    if (col < 0 || col >= columnCount()) return;
    setCurrentCell(std::max(0, currentRow()), col);
}

TGridRect TStringGrid::Selection() const {
    const auto ranges = selectedRanges();
    // With nothing selected the current cell becomes a one-cell rectangle.
    if (ranges.isEmpty()) return {Col(), Row(), Col(), Row()};
    // Bounding box of every selected range with rows shifted to grid numbering: a range over table
    // rows 0 to 2 and columns 1 to 3 gives Left 1, Top 1, Right 3, Bottom 3.
    TGridRect r{ranges[0].leftColumn(), ranges[0].topRow() + 1, ranges[0].rightColumn(),
                ranges[0].bottomRow() + 1};
    for (const auto &range : ranges) {
        r.Left = std::min(r.Left, range.leftColumn());
        r.Right = std::max(r.Right, range.rightColumn());
        r.Top = std::min(r.Top, range.topRow() + 1);
        r.Bottom = std::max(r.Bottom, range.bottomRow() + 1);
    }
    return r;
}

void TStringGrid::SetSelection(const TGridRect &rect) {
    clearSelection();
    // NoUpdate moves the current cell without selecting it, so the range set next is the whole
    // selection.
    setCurrentCell(rect.Top - 1, rect.Left, QItemSelectionModel::NoUpdate);
    setRangeSelected(QTableWidgetSelectionRange(rect.Top - 1, rect.Left, rect.Bottom - 1, rect.Right), true);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    // Keeps the minimum section size at or below the default: 18 gives a minimum of 10, 6 gives 6.
    verticalHeader()->setMinimumSectionSize(std::min(height, 10));
    verticalHeader()->setDefaultSectionSize(height);
}

void TStringGrid::MouseToCell(const QPoint &pos, int &col, int &row) const {
    col = columnAt(pos.x());
    const int r = rowAt(pos.y());
    // The header lies outside the viewport, so a point gives a body row of 1 or more, or -1.
    row = r < 0 ? -1 : r + 1;
}

void TStringGrid::mousePressEvent(QMouseEvent *event) {
    // A table row index, not a grid row, or -1 when no cell is current.
    currentBeforePress_ = currentRow();
    QTableWidget::mousePressEvent(event);
}

// The click event follows a left-button selection of a cell, as the class library's grid does.
void TStringGrid::mouseReleaseEvent(QMouseEvent *event) {
    QTableWidget::mouseReleaseEvent(event);
    // Click waits until the base class has moved the current cell, and fires only when the release
    // lands on a cell.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit Click();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    QTableWidget::mouseDoubleClickEvent(event);
    // Emitted after the base handling, wherever the double click falls.
    if (event->button() == Qt::LeftButton) emit DblClick();
}

// Moving the current cell with the keyboard is a click too.
void TStringGrid::keyReleaseEvent(QKeyEvent *event) {
    QTableWidget::keyReleaseEvent(event);
    // Emitted even when the key did not move the current cell, for instance at the grid's edge.
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
        emit Click();
        break;
    default:
        break;
    }
}
