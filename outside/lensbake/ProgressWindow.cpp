#include "outside/lensbake/ProgressWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowLook.h"

namespace lensbake {

namespace {
QString clock(std::int64_t seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

ProgressWindow::ProgressWindow(const QString &projectPath, QWidget *parent)
    : QWidget(parent), projectPath_(projectPath) {
    // The render starts before the window is built: its widgets, fonts and styles take some
    // tens of milliseconds to set up. It touches only the progress and the outcome; the window
    // hears of its end in the event loop.
    clock_.start();
    worker_ = std::thread([this] {
        outcome_ = RenderProject(projectPath_, progress_);
        finished_ = true;
        // The window closes now, not at its next look at the progress.
        QMetaObject::invokeMethod(this, [this] { poll(); }, Qt::QueuedConnection);
    });
    setWindowTitle(QStringLiteral("Lensbake - обработка видео"));
    auto *column = new QVBoxLayout(this);
    Caption = new QLabel(QStringLiteral("Проект: %1").arg(QFileInfo(projectPath).fileName()), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    Frames = new QLabel(QStringLiteral("Кадры: 0 из 0"), this);
    TimeLeft = new QLabel(QStringLiteral("Осталось: --:--:--"), this);
    LeftOut = new QLabel(this);
    LeftOut->setWordWrap(true);
    LeftOut->hide();
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setFixedWidth(100);
    column->addWidget(Caption);
    column->addWidget(ProgressBar1);
    auto *row = new QHBoxLayout();
    row->addWidget(Frames, 1);
    row->addWidget(TimeLeft, 1);
    column->addLayout(row);
    column->addWidget(LeftOut);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    setFixedSize(420, sizeHint().height());
    CentreOnScreen(this);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        progress_.cancel = true;
        CancelButton->setEnabled(false);
    });
    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_->start();
}

ProgressWindow::~ProgressWindow() {
    progress_.cancel = true;
    if (worker_.joinable()) worker_.join();
}

void ProgressWindow::poll() {
    const std::int64_t done = progress_.done, total = std::max<std::int64_t>(progress_.total, done);
    Frames->setText(QStringLiteral("Кадры: %1 из %2").arg(done).arg(total));
    if (total > 0) ProgressBar1->setValue(int(done * 1000 / total));
    if (done > 0 && total > done)
        TimeLeft->setText(QStringLiteral("Осталось: ") + clock(clock_.elapsed() * (total - done) / done / 1000));
    const QString leftOut = progress_.LeftOut();
    if (!leftOut.isEmpty() && LeftOut->isHidden()) {
        // The window grows by the lines of the text, its top where it stands.
        LeftOut->setText(leftOut);
        LeftOut->show();
        setFixedSize(width(), std::max(heightForWidth(width()), sizeHint().height()));
    }
    if (!finished_ || !worker_.joinable()) return;  // running, or its end already seen
    timer_->stop();
    worker_.join();
    if (outcome_.status == RenderOutcome::Status::Failed) ShowMessage(outcome_.message);
    // The window is gone in a moment: what the result lacks is told once more.
    else if (outcome_.status == RenderOutcome::Status::Done && !leftOut.isEmpty()) ShowMessage(leftOut);
    close();
}

void ProgressWindow::closeEvent(QCloseEvent *event) {
    if (!finished_) {
        // The render stops at its next frame and removes what it wrote; the window then closes.
        progress_.cancel = true;
        CancelButton->setEnabled(false);
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace lensbake
