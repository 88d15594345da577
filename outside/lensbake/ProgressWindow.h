#pragma once
// Lensbake's window while it renders, in the middle of the screen: the result's name, a
// progress bar, the frames done of all, the time left, the source's tracks the result cannot
// hold, and a cancel button. Closing the window cancels too. The render runs on a
// thread of its own; the window polls its progress.
#include <QElapsedTimer>
#include <QWidget>
#include <thread>

#include "outside/lensbake/Render.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lensbake {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Starts the render at once; the window closes itself when it ends.
    explicit ProgressWindow(const QString &projectPath, QWidget *parent = nullptr);
    ~ProgressWindow() override;

    const RenderOutcome &Outcome() const { return outcome_; }

    QLabel *Caption = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Frames = nullptr;
    QLabel *TimeLeft = nullptr;
    QLabel *LeftOut = nullptr;  // hidden while every track is kept
    QPushButton *CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void poll();

    QString projectPath_;
    RenderProgress progress_;
    RenderOutcome outcome_;
    std::atomic<bool> finished_{false};
    std::thread worker_;
    QTimer *timer_ = nullptr;
    QElapsedTimer clock_;
};

}  // namespace lensbake
