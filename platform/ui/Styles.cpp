/*
 * Keeps the name of the active visual style and applies that style to the application. The plain
 * name clears any style sheet. Each other known name fills one shared style sheet with its own
 * five colours, on top of the Fusion style. The active name lives in a function-local static that
 * starts as the plain name and changes only when TrySetStyle succeeds.
 */
#include "platform/ui/Styles.h"

#include <QApplication>
#include <QStyleFactory>

#include "platform/ui/Dialogs.h"

namespace {
struct NamedStyle {
    const char *name;
    const char *sheet;
};

// The three styles share one sheet with their own colours: window, base, text, accent.
QString sheetFor(const char *window, const char *base, const char *text, const char *accent,
                 const char *button) {
    // The placeholders are %1 window, %2 base, %3 text, %4 accent and %5 button, in the order of
    // the arguments to arg below. Text on accent-coloured selections and on pressed controls is
    // white.
    return QStringLiteral(R"(
QWidget { background: %1; color: %3; }
QAbstractScrollArea, QLineEdit, QListWidget, QTableWidget, QTableView, QPlainTextEdit, QComboBox {
  background: %2; color: %3; selection-background-color: %4; selection-color: #ffffff; }
QHeaderView::section { background: %5; color: %3; border: 1px solid %1; padding: 2px; }
QPushButton { background: %5; border: 1px solid %4; border-radius: 3px; padding: 3px 8px; }
QPushButton:hover { border-color: %3; }
QPushButton:pressed { background: %4; color: #ffffff; }
QGroupBox { border: 1px solid %5; border-radius: 3px; margin-top: 12px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }
QMenuBar, QMenu { background: %1; color: %3; }
QMenuBar::item:selected, QMenu::item:selected { background: %4; color: #ffffff; }
QProgressBar { background: %2; border: 1px solid %5; border-radius: 2px; text-align: center; }
QProgressBar::chunk { background: %4; }
QSlider::groove:horizontal { height: 4px; background: %5; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; background: %4; border-radius: 3px; }
QStatusBar, QStatusBar QLabel { background: %1; color: %3; }
QTabBar::tab { background: %5; color: %3; padding: 3px 8px; border: 1px solid %1; }
QTabBar::tab:selected { background: %4; color: #ffffff; }
QToolTip { background: %2; color: %3; border: 1px solid %4; }
)")
        .arg(QLatin1String(window), QLatin1String(base), QLatin1String(text), QLatin1String(accent),
             QLatin1String(button));
}

QString sheetOf(const QString &name) {
    // Names must match exactly, letter case included. Any other name gives an empty sheet, which
    // TrySetStyle takes as unknown.
    if (name == QLatin1String("Smokey Quartz Kamri"))
        return sheetFor("#3b3d40", "#2d2f31", "#e6e6e6", "#8a7f72", "#4a4d51");
    if (name == QLatin1String("Lavender Classico"))
        return sheetFor("#e7e2f1", "#f7f5fb", "#2a2238", "#7b68ae", "#d5cde8");
    if (name == QLatin1String("Cyan Dusk"))
        return sheetFor("#1f3a44", "#173038", "#dff3f7", "#2aa7c0", "#2b4c57");
    return {};
}

QString &active() {
    static QString name = QStringLiteral("Windows");
    return name;
}
}  // namespace

namespace TStyleManager {
QStringList StyleNames() {
    return {QStringLiteral("Windows"), QStringLiteral("Smokey Quartz Kamri"),
            QStringLiteral("Lavender Classico"), QStringLiteral("Cyan Dusk")};
}

UnicodeString ActiveStyleName() { return active(); }

bool TrySetStyle(const UnicodeString &name, bool showErrorDialog) {
    // Without a QApplication only the active name changes.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (name == QLatin1String("Windows")) {
        if (app) app->setStyleSheet({});
        active() = name;
        return true;
    }
    const QString sheet = sheetOf(name);
    if (sheet.isEmpty()) {
        // An unknown name leaves the current style, sheet and active name as they were.
        if (showErrorDialog) ShowErrorMessage(QStringLiteral("Style '%1' not found.").arg(name));
        return false;
    }
    if (app) {
        // If the factory returns null, the sheet goes onto the current style.
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);
        app->setStyleSheet(sheet);
    }
    active() = name;
    return true;
}
}  // namespace TStyleManager
