#include "platform/ui/MessageBoxWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

void FitToTitle(QMessageBox &box) {
    // The box sizes itself to its text and allows the title little more than its own width;
    // but the title bar also holds the window's icon, its buttons and margins, and a title that
    // does not fit is cut down to its first and last letters. Title bars often show it in bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 12;  // a title bar's height, and about a button's width
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 5 * bar;
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    const int room = std::min(wanted, widest) - margins.left() - margins.right();
    if (room <= 0) return;
    // A row of its own that is as wide as the title needs: the box's own sizing then counts it.
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  std::max(1, grid->columnCount()));
}
