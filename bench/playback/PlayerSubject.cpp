/*
 * Runs mpv as a child process and drives it over its JSON IPC socket. Start launches a fresh
 * process, connects, and subscribes to time-pos. Each timed command first settles, draining
 * earlier reports, then sends and waits. WaitFor parses newline-ended messages from buffer_ until
 * a test passes. buffer_ and position_ carry over between waits and are reset by Start.
 */
#include "bench/playback/PlayerSubject.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <stdexcept>

#include "bench/playback/Measure.h"
#include "platform/media/MpvEngine.h"

namespace bench {

PlayerSubject::PlayerSubject() {
    // The process id in the name keeps runs that overlap from sharing a socket.
    socketPath_ = QDir::tempPath() + QStringLiteral("/playback-bench-%1.sock").arg(QCoreApplication::applicationPid());
}

void PlayerSubject::Start() {
    // Each start gets a new process; Quit does nothing when none runs.
    Quit();
    // The graph's own engine options (one graph: the decoder chooses its threads), but no video
    // output, the player having none a program could draw from; no sound output on either side.
    QStringList options;
    for (const auto &[name, value] : media::EngineOptions(0, 100))
        if (name != "vo") options << QStringLiteral("--%1=%2").arg(QString::fromLatin1(name), QString::fromLatin1(value));
    options << "--vo=null" << "--ao=null" << "--input-ipc-server=" + socketPath_;
    player_.start("mpv", options);
    if (!player_.waitForStarted(5000)) throw std::runtime_error("mpv does not start");
    QElapsedTimer t;
    t.start();
    // The socket appears only once mpv listens, so connecting is retried until 5 s have passed.
    while (socket_.state() != QLocalSocket::ConnectedState && t.elapsed() < 5000) {
        socket_.connectToServer(socketPath_);
        if (!socket_.waitForConnected(100)) QThread::msleep(20);
    }
    if (socket_.state() != QLocalSocket::ConnectedState) throw std::runtime_error("no IPC socket");
    buffer_.clear();
    // With -1, the first reported position always counts as a change.
    position_ = -1;
    // Subscription 1 makes mpv send a property-change event each time time-pos changes.
    Send({"observe_property", 1, "time-pos"});
    Settle();
}

void PlayerSubject::Quit() {
    if (player_.state() == QProcess::NotRunning) return;
    Send({"quit"});
    if (!player_.waitForFinished(3000)) player_.kill();
    socket_.abort();
    QFile::remove(socketPath_);
}

PlayerSubject::~PlayerSubject() { Quit(); }

void PlayerSubject::Send(const QJsonArray &command) {
    // mpv takes one JSON command per line, hence the compact form and the trailing newline.
    socket_.write(QJsonDocument(QJsonObject{{"command", command}}).toJson(QJsonDocument::Compact) + "\n");
    socket_.flush();
}

bool PlayerSubject::WaitFor(const std::function<bool(const QJsonObject &)> &test, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        int end;
        // Only complete lines are parsed; a partial one stays in buffer_ for the next read.
        while ((end = buffer_.indexOf('\n')) >= 0) {
            const QJsonObject message = QJsonDocument::fromJson(buffer_.left(end)).object();
            buffer_.remove(0, end + 1);
            // A position becomes a {"new-position": x} message only when it differs from the last
            // one. After 7.0, a report of 7.04 passes, but a second 7.04 does not. Other messages
            // reach the test unchanged.
            if (message.value("event") == "property-change" && message.value("name") == "time-pos" &&
                message.value("data").isDouble()) {
                const double now = message.value("data").toDouble();
                const bool changed = now != position_;
                position_ = now;
                if (changed && test(QJsonObject{{"new-position", now}})) return true;
                continue;
            }
            if (test(message)) return true;
        }
        // Counted from the one deadline, so repeated short reads cannot stretch the wait past
        // timeoutMs.
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0) return false;
        if (socket_.bytesAvailable() == 0) socket_.waitForReadyRead(left);
        buffer_ += socket_.readAll();
    }
}

bool PlayerSubject::WaitForEvent(const QString &name, int timeoutMs) {
    return WaitFor([&](const QJsonObject &m) { return m.value("event") == name; }, timeoutMs);
}

bool PlayerSubject::WaitForNewPosition(int timeoutMs) {
    return WaitFor([](const QJsonObject &m) { return m.contains("new-position"); }, timeoutMs);
}

// The test never passes, so this always lasts kSettleMs, discarding messages and keeping position_
// current.
void PlayerSubject::Settle() {
    // Reports of the previous command still on their way must not end the next one's wait.
    WaitFor([](const QJsonObject &) { return false; }, kSettleMs);
}

double PlayerSubject::Timed(const QJsonArray &command, Done done, const char *failure) {
    // Settling comes before the timer starts, so it is not timed.
    Settle();
    QElapsedTimer t;
    t.start();
    Send(command);
    // Loads and seeks end at playback-restart, frame steps at a changed position.
    const bool ok = done == Done::Restarted ? WaitForEvent("playback-restart", 10000) : WaitForNewPosition(10000);
    if (!ok) throw std::runtime_error(failure);
    return ElapsedMs(t);
}

double PlayerSubject::Open(const QString &path) {
    // A fresh player for every open, as a program makes a fresh graph for every file.
    Start();
    return Reopen(path);
}

double PlayerSubject::Reopen(const QString &path) {
    return Timed({"loadfile", path}, Done::Restarted, "mpv does not load the file");
}

double PlayerSubject::Seek(double seconds) {
    return Timed({"seek", seconds, "absolute+exact"}, Done::Restarted, "mpv seek never ended");
}

double PlayerSubject::StepForward() { return Timed({"frame-step"}, Done::NewPosition, "mpv step never ended"); }

double PlayerSubject::StepBack() {
    return Timed({"frame-back-step"}, Done::NewPosition, "mpv back step never ended");
}

double PlayerSubject::CpuPerSecond(double seconds) {
    Send({"set_property", "pause", false});
    Idle(500);
    // Measures the mpv process's CPU by its pid, not this process's.
    const double cpu = CpuSeconds(player_.processId());
    QElapsedTimer t;
    t.start();
    Idle(int(seconds * 1000));
    const double used = (CpuSeconds(player_.processId()) - cpu) / (ElapsedMs(t) / 1000);
    Send({"set_property", "pause", true});
    // Discards the reports of the pause for 200 ms.
    WaitFor([](const QJsonObject &) { return false; }, 200);
    return used;
}

}  // namespace bench
