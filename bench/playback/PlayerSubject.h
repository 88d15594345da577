#pragma once
// The mpv command-line player as a benchmark subject, driven through its JSON IPC socket.
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <functional>

#include "bench/playback/Subject.h"

namespace bench {

class PlayerSubject : public Subject {
public:
    PlayerSubject();
    ~PlayerSubject() override;

    QString Name() const override { return QStringLiteral("mpv"); }
    double Open(const QString &path) override;
    double Reopen(const QString &path) override;
    double Seek(double seconds) override;
    double StepForward() override;
    double StepBack() override;
    double CpuPerSecond(double seconds) override;

private:
    void Send(const QJsonArray &command);
    enum class Done { Restarted, NewPosition };
    // Milliseconds from sending the command until the engine reports it done.
    double Timed(const QJsonArray &command, Done done, const char *failure);
    // Waits for a message that satisfies the test; messages before it are dropped.
    bool WaitFor(const std::function<bool(const QJsonObject &)> &test, int timeoutMs);
    bool WaitForEvent(const QString &name, int timeoutMs);
    bool WaitForNewPosition(int timeoutMs);
    void Settle();
    void Start();
    void Quit();

    QString socketPath_;
    QProcess player_;
    QLocalSocket socket_;
    QByteArray buffer_;
    double position_ = -1;
};

}  // namespace bench
