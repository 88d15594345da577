/*
 * Answers polls of the middle button by combining the live button state with a latch. An
 * application-wide event filter sets the latch on any middle press or double-click, and each poll
 * clears it.
 */
#include "platform/ui/MouseState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {
// Remembers middle-button presses between two queries.
class MiddlePressLatch : public QObject {
public:
    bool pressed = false;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) pressed = true;
        }
        // Events pass on unchanged; the filter only watches them.
        return QObject::eventFilter(watched, event);
    }
};

MiddlePressLatch *latch() {
    // The latch is made on the first poll, so presses before it are not seen. Without an
    // application object the filter is never installed and only the live state counts.
    static MiddlePressLatch *instance = [] {
        auto *l = new MiddlePressLatch;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            l->setParent(app);
            app->installEventFilter(l);
        }
        return l;
    }();
    return instance;
}
}  // namespace

bool MiddleButtonDownOrPressed() {
    MiddlePressLatch *l = latch();
    const bool result = l->pressed || (QGuiApplication::mouseButtons() & Qt::MiddleButton);
    l->pressed = false;
    return result;
}

QPoint CursorScreenPosition() { return QCursor::pos(); }
