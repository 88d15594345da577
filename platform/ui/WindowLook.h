#pragma once
// The look every program's windows share: the form font, menu items with keys, fixed-size
// buttons. One way for all, so a window written later looks like its siblings.
#include <QKeySequence>
#include <QString>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QWidget;

// The family itself when installed, otherwise the closest in width that is (Tahoma is seldom
// installed here), otherwise the application's own.
QString InstalledFontFamily(const QString &family);

// Gives the window and every control in it the form font, in points or, where a window names
// its text height, in pixels. The named styles are style sheets, and a sheet's rule decides a
// control's font over the one set with setFont: the window's own sheet carries the font, so it
// reaches every control under every style.
void SetWindowFont(QWidget *window, const QString &family, int points);
void SetWindowFontPixels(QWidget *window, const QString &family, int pixels);

// Puts the window, frame and all, in the middle of the primary screen's free area.
void CentreOnScreen(QWidget *window);

// A menu item whose key works in every window of the program (the programs' other windows are
// normally in front while the main menu's keys drive the video).
QAction *AddMenuItem(QMenu *menu, const QString &caption, const QKeySequence &keys = {});
// A menu item whose key works while the window is active, also when the menu is a context menu
// that is not shown.
QAction *AddWindowMenuItem(QWidget *window, QMenu *menu, const QString &caption, const QKeySequence &keys = {});

// A push button of fixed width (and height, when given) added to the row. It takes no focus:
// the keys belong to the menu's shortcuts.
QPushButton *AddFixedButton(QWidget *parent, QBoxLayout *row, const QString &caption, int width,
                            int height = 0);
