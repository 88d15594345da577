#pragma once
// A main window started the way the program starts it, in a folder of its own, with helpers to
// read its tabs and records.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>
#include <memory>

#include "platform/text/TStringList.h"
#include "tabs/Globals.h"
#include "tabs/TTabControl.h"
#include "tabs/TabsFile.h"
#include "tabs/MainWindow.h"
#include "tabs/ProgramWindows.h"
#include "platform/ui/Styles.h"
#include "tests/support/test_videos.h"

namespace flipdeck_test {

using namespace flipdeck;

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::ScratchDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        instance = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        test::AnswerConfirmations(true);
        test::TakeMessages();
    }
    void TearDown() override {
        form.reset();
        TStyleManager::TrySetStyle(QStringLiteral("Windows"));
        test::TakeMessages();
    }

    // Writes the instance's tabs file before the start.
    void WriteTabsFile(const QStringList &lines) {
        TStringList l;
        for (const QString &s : lines) l.Add(s);
        l.SaveToFile(TabsFileName(folder, instance));
    }
    QStringList ReadTabsFile() {
        TStringList l;
        l.LoadFromFile(TabsFileName(folder, instance));
        return l.lines();
    }

    TForm1 *Start(const QStringList &afterInstance = {}) {
        form.reset(CreateWindows(QStringList{instance} + afterInstance, folder));
        return form.get();
    }

    // A playable movie of its own name in the test's folder.
    QString Movie(const QString &name, double seconds = 20) {
        test::VideoSpec spec;
        spec.seconds = seconds;
        const QString path = folder + "/" + name;
        QFile::copy(test::Video(spec), path);
        return path;
    }

    QStringList GroupTabs() const { return form->TabControl2->Tabs(); }
    QStringList MovieTabs() const { return form->TabControl1->Tabs(); }
    QString SelectedGroup() const { return form->TabControl2->Tab(form->TabControl2->TabIndex()); }
    int GroupIndex(const QString &name) const { return static_cast<int>(GroupTabs().indexOf(name)); }
    // Column 0 and 1 of every record.
    QStringList Records() const {
        QStringList out;
        for (int r = 0; r < ELEMENTS; ++r) out << form->StringGrid1.Cell(0, r) + "|" + form->StringGrid1.Cell(1, r);
        return out;
    }
    QString Cell(int col, int row) const { return form->StringGrid1.Cell(col, row); }
    QString LoadedPath() const { return CURRENT >= 0 ? form->StringGrid1.Cell(1, CURRENT) : QString(); }

    // Selects a group tab as the user does (the change may be refused).
    void ClickGroup(int tab) {
        if (form->TabControl2Changing(form->TabControl2)) {
            form->TabControl2->SetTabIndex(tab);
            form->TabControl2Change(form->TabControl2);
        }
    }
    void ClickMovie(int tab) {
        form->TabControl1->SetTabIndex(tab);
        form->TabControl1Change(form->TabControl1);
    }

    QString folder;
    QString instance;
    std::unique_ptr<TForm1> form;
};

}  // namespace flipdeck_test
