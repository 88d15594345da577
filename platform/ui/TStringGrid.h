#pragma once
// A grid of text cells with the class library's addressing: Cell(col, row), row 0 the fixed
// title row (shown as the column header), optional fixed first column, RowCount counting the
// title row, and a current row that is always a body row.
#include <QTableWidget>

#include "platform/text/UnicodeString.h"

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    // Rows including the title row; never below 2 (one body row).
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);

    UnicodeString Cell(int col, int row) const;
    void SetCell(int col, int row, const UnicodeString &text);

    // The current body row (1 to RowCount - 1) and column.
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    // The selected rectangle in grid coordinates (rows counted with the title row).
    TGridRect Selection() const;
    void SetSelection(const TGridRect &rect);

    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    void SetDefaultRowHeight(int height);

    // Point in the viewport to grid cell (col, row); -1 where there is none.
    void MouseToCell(const QPoint &viewportPos, int &col, int &row) const;

signals:
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QTableWidgetItem *itemAt(int col, int row, bool create);
    void styleFixedColumn(int row);
    int fixedCols_ = 0;
    int defaultRowHeight_ = 18;
    int currentBeforePress_ = -1;
};
