#include "tests/support/window_manager.h"

#include <QProcess>
#include <QWidget>

#include "tests/support/test_videos.h"

namespace test {

QProcess *StartWindowManager() {
    // A window that asks for no place goes to the top-left corner of the free space, as many
    // desktops put it (openbox's own setting centres it).
    const QString config = ScratchDir("window-manager") + "/rc.xml";
    WriteBytes(config, "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                       "<placement><policy>Smart</policy><center>no</center></placement></openbox_config>\n");
    auto *manager = new QProcess;
    manager->start("openbox", {"--sm-disable", "--config-file", config});
    if (!manager->waitForStarted(10000)) {
        delete manager;
        return nullptr;
    }
    // It frames the windows mapped once it runs: a probe window is shown until it is framed.
    QWidget probe;
    probe.resize(100, 100);
    for (int i = 0; i < 30; ++i) {
        probe.show();
        const bool framed = WaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, std::chrono::seconds(1));
        probe.hide();
        if (framed) return manager;
    }
    StopWindowManager(manager);
    return nullptr;
}

void StopWindowManager(QProcess *manager) {
    if (!manager) return;
    manager->terminate();
    manager->waitForFinished(10000);
    delete manager;
}

}  // namespace test
