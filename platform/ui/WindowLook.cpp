/*
 * Gives windows a shared look: a font family picked from what is installed and applied through
 * both setFont and the window's style sheet, menu actions with application-wide or window-wide
 * shortcuts, fixed-size buttons without focus, and centring on the primary screen.
 */
#include "platform/ui/WindowLook.h"

#include <QGuiApplication>
#include <QScreen>

#include <QAction>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>

QString InstalledFontFamily(const QString &family) {
    if (QFontDatabase::hasFamily(family)) return family;
    // Fallbacks are tried in this order; the first installed one wins.
    for (const char *fallback : {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(fallback))) return QString::fromLatin1(fallback);
    // When none is installed, the family of a default-constructed QFont is used.
    return QFont().family();
}

namespace {
void setWindowFont(QWidget *window, const QString &family, const QString &size, const QFont &font) {
    window->setFont(font);
    // This replaces any style sheet the window already had.
    window->setStyleSheet(QStringLiteral("QWidget { font-family: \"%1\"; font-size: %2; }").arg(family, size));
}
}  // namespace

void SetWindowFont(QWidget *window, const QString &family, int points) {
    const QString installed = InstalledFontFamily(family);
    QFont font(installed);
    font.setPointSize(points);
    setWindowFont(window, installed, QStringLiteral("%1pt").arg(points), font);
}

void SetWindowFontPixels(QWidget *window, const QString &family, int pixels) {
    const QString installed = InstalledFontFamily(family);
    QFont font(installed);
    font.setPixelSize(pixels);
    setWindowFont(window, installed, QStringLiteral("%1px").arg(pixels), font);
}

QAction *AddMenuItem(QMenu *menu, const QString &caption, const QKeySequence &keys) {
    QAction *action = menu->addAction(caption);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // ApplicationShortcut lets the key fire whichever window of the program is active.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

QAction *AddWindowMenuItem(QWidget *window, QMenu *menu, const QString &caption, const QKeySequence &keys) {
    QAction *action = menu->addAction(caption);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // Adding the action to the window keeps its shortcut live while the menu is not shown.
        window->addAction(action);
    }
    return action;
}

QPushButton *AddFixedButton(QWidget *parent, QBoxLayout *row, const QString &caption, int width, int height) {
    auto *button = new QPushButton(caption, parent);
    // A height of 0 or below fixes only the width, leaving the height to the style.
    if (height > 0)
        button->setFixedSize(width, height);
    else
        button->setFixedWidth(width);
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    return button;
}

void CentreOnScreen(QWidget *window) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // frameGeometry includes the border and title bar, so the whole window is centred, not just
    // its client area.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
