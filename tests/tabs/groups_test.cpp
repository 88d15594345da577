// Group tabs, movie tabs and the movie table: start-up, the group and movie commands, opening
// files and dragging a movie onto a group.
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"
#include "platform/text/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileFilters.h"
#include "platform/ui/TOpenDialog.h"
#include "tabs/HandOver.h"

using namespace flipdeck_test;

namespace {
const QString kUngrouped = QStringLiteral("Без разделения");

// Three groups: A with /a1 /a2 /a3 (missing files), B with /b1, records interleaved.
QStringList threeGroupFile() {
    return {"3", "1", kUngrouped + "\t0", "A\t1", "B\t0",
            "A\t/m/a1\t1\t10\t50", "B\t/m/b1\t2\t10\t50", "A\t/m/a2\t3\t10\t50", "A\t/m/a3\t4\t10\t50"};
}
}  // namespace

TEST_F(FormTest, FirstStartHasTheDefaultGroups) {
    Start();
    const QStringList expected{kUngrouped, "Боевики", "Приключения", "Арт-хаус", "Биографические", "Детские",
                               "Комедии", "Криминальные", "Детективы", "Драмы", "Эротические", "Семейные",
                               "Фантастика", "Исторические", "Ужасы", "Мелодрамы", "Музыкальные", "Мистические",
                               "Нуар", "Пародии", "Романтические", "Короткометражные", "Спортивные", "Повести",
                               "Триллеры", "Военные", "Вестерны"};
    EXPECT_EQ(GroupTabs(), expected);
    EXPECT_EQ(form->TabControl2->TabIndex(), 0);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->centralWidget()->size(), QSize(985, 512));
    EXPECT_EQ(form->windowTitle(), "Flipdeck");
    const QRect first = form->TabControl2->TabRect(0), last = form->TabControl2->TabRect(26);
    EXPECT_GT(last.top(), first.top()) << "the group tabs wrap into several rows";
    EXPECT_LE(last.bottom(), form->TabControl2->height());
    EXPECT_EQ(ELEMENTS, 0);
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(FormTest, StartShowsTheSavedGroupAndItsSelectedMovie) {
    WriteTabsFile(threeGroupFile());
    Start();
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "A", "B"}));
    EXPECT_EQ(SelectedGroup(), "A");
    EXPECT_EQ(MovieTabs(), (QStringList{"a1", "a2", "a3"}));
    EXPECT_EQ(form->TabControl1->TabIndex(), 1);
    EXPECT_EQ(CURRENT, 2) << "the second movie of A is record 2";
    EXPECT_EQ(test::TakeMessages(), QStringList{"Файл не найден: /m/a2"});
}

TEST_F(FormTest, CommandLineGroupAndMovie) {
    WriteTabsFile(threeGroupFile());
    // The group matches without regard to case; the path too, and takes the new letter case;
    // values not given become the defaults and the duration is forgotten.
    Start({"b", "/M/A2"});
    EXPECT_EQ(SelectedGroup(), "B");
    EXPECT_EQ(GroupTabs().size(), 3);
    EXPECT_EQ(Records(), (QStringList{"A|/m/a1", "B|/m/b1", "B|/M/A2", "A|/m/a3"}));
    EXPECT_EQ(Cell(5, 2), "0");
    EXPECT_EQ(Cell(6, 2), "10");
    EXPECT_EQ(Cell(7, 2), "50");
    EXPECT_EQ(MovieTabs(), (QStringList{"b1", "A2"}));
    EXPECT_EQ(form->TabControl1->TabIndex(), 1);
    EXPECT_EQ(LoadedPath(), "/M/A2");
}

TEST_F(FormTest, CommandLineNewGroupAndUngroupedDash) {
    WriteTabsFile(threeGroupFile());
    Start({"Новая", "/m/new", "15", "70", "12"});
    EXPECT_EQ(GroupTabs().last(), "Новая");
    EXPECT_EQ(SelectedGroup(), "Новая");
    ASSERT_EQ(ELEMENTS, 5);
    EXPECT_EQ(form->StringGrid1.Record(4),
              (MovieRecord{"Новая", "/m/new", "", "", "", "12", "15", "70"}));
    form->close();  // frees the instance for the next start
    form.reset();
    Start({"-"});
    EXPECT_EQ(form->TabControl2->TabIndex(), 0);
}

TEST_F(FormTest, NewTabNamesAndRename) {
    Start();
    const int before = static_cast<int>(GroupTabs().size());
    form->Add1Click(nullptr);
    EXPECT_EQ(GroupTabs().last(), "Новая вкладка");
    EXPECT_EQ(form->TabControl2->TabIndex(), before);
    ASSERT_TRUE(form->Edit1->isVisibleTo(form.get())) << "the new tab is being renamed";
    EXPECT_EQ(form->Edit1->text(), "Новая вкладка");
    form->Edit1KeyDown(Qt::Key_Return);  // keep the name
    EXPECT_FALSE(form->Edit1->isVisibleTo(form.get()));

    form->Add1Click(nullptr);
    EXPECT_EQ(GroupTabs().last(), "Новая вкладка 2");
    form->Edit1->setText("Сериалы");
    form->Edit1KeyDown(Qt::Key_Enter);
    EXPECT_EQ(GroupTabs().last(), "Сериалы");

    // With the first name free again it is taken first.
    ClickGroup(before);
    form->Rename1Click(nullptr);
    form->Edit1->setText("Старые");
    form->Edit1KeyDown(Qt::Key_Return);
    form->Add1Click(nullptr);
    EXPECT_EQ(GroupTabs().last(), "Новая вкладка");
    form->Edit1KeyDown(Qt::Key_Escape);

    AddNewGroup();
    EXPECT_EQ(GroupTabs().last(), "New tab");
    form->Edit1KeyDown(Qt::Key_Escape);
    EXPECT_TRUE(test::TakeMessages().isEmpty());
}

TEST_F(FormTest, RenameRefusalsKeepTheBoxOpen) {
    WriteTabsFile(threeGroupFile());
    Start();
    test::TakeMessages();
    ClickGroup(0);
    form->Rename1Click(nullptr);
    EXPECT_EQ(test::TakeMessages(), QStringList{"Вкладка [Без разделения] не может быть переименована!"});
    EXPECT_FALSE(form->Edit1->isVisibleTo(form.get()));

    ClickGroup(1);
    test::TakeMessages();
    form->Rename1Click(nullptr);
    const struct {
        QString text, message;
    } refused[] = {{"", "Пустая строка!"}, {"B", "Вкладка с таким название уже существует!"},
                   {kUngrouped, "Вкладка с таким название уже существует!"},
                   {"A\r\nB", UnfitNameMessage("A\r\nB")}, {"A\tB", UnfitNameMessage("A\tB")}};
    for (const auto &c : refused) {
        form->Edit1->setText(c.text);
        form->Edit1KeyDown(Qt::Key_Return);
        EXPECT_EQ(test::TakeMessages(), QStringList{c.message});
        EXPECT_TRUE(form->Edit1->isVisibleTo(form.get())) << c.text.toStdString();
    }
    // While the box is shown the group cannot change.
    ClickGroup(2);
    EXPECT_EQ(SelectedGroup(), "A");

    form->Edit1->setText("Other");
    form->Edit1KeyDown(Qt::Key_Escape);  // restores the name, then commits
    EXPECT_FALSE(form->Edit1->isVisibleTo(form.get()));
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "A", "B"}));

    form->Rename1Click(nullptr);
    form->Edit1->setText("A");  // its own name is accepted
    form->Edit1KeyDown(Qt::Key_Return);
    EXPECT_FALSE(form->Edit1->isVisibleTo(form.get()));

    form->Rename1Click(nullptr);
    form->Edit1->setText("Action");
    form->Edit1KeyDown(Qt::Key_Return);
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "Action", "B"}));
    EXPECT_EQ(Records(), (QStringList{"Action|/m/a1", "B|/m/b1", "Action|/m/a2", "Action|/m/a3"}));
}

TEST_F(FormTest, ClosingGroups) {
    WriteTabsFile({"4", "2", kUngrouped + "\t0", "A\t0", "B\t5", "C\t7", "A\t/a", "B\t/b", "C\t/c", "-\t/u"});
    Start();
    ClickGroup(1);

    test::AnswerConfirmations(false);
    form->Delete1Click(nullptr);
    EXPECT_EQ(GroupTabs().size(), 4) << "No changes nothing";

    test::AnswerConfirmations(true);
    test::TakeMessages();
    form->Delete1Click(nullptr);  // a middle tab: the next one takes its place and is selected
    EXPECT_EQ(test::TakeMessages().first(), "Закрыть вкладку и все файлы находящиеся в ней?");
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "B", "C"}));
    EXPECT_EQ(SelectedGroup(), "B");
    EXPECT_EQ(CURRENTS[2], 7) << "the selected-movie indices move with their tabs";
    EXPECT_EQ(Records(), (QStringList{"B|/b", "C|/c", "-|/u"}));

    ClickGroup(2);
    form->Delete1Click(nullptr);  // the last tab: the new last one is selected
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "B"}));
    EXPECT_EQ(SelectedGroup(), "B");

    ClickGroup(0);
    test::TakeMessages();
    form->Delete1Click(nullptr);
    EXPECT_EQ(test::TakeMessages(), (QStringList{"Закрыть вкладку и все файлы находящиеся в ней?",
                                                 "Вкладка [Без разделения] не может быть закрыта!"}));
    EXPECT_EQ(GroupTabs().size(), 2);
    EXPECT_TRUE(MovieTabs().isEmpty()) << "the view stays cleared";
}

TEST_F(FormTest, ClosingTabsToTheRightAllAndDefaults) {
    WriteTabsFile({"4", "1", kUngrouped + "\t0", "A\t0", "B\t0", "C\t0", "C\t/c", "A\t/a", "B\t/b"});
    Start();
    form->Closetabstotheright2Click(nullptr);
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "A"}));
    EXPECT_EQ(Records(), QStringList{"A|/a"});
    form->Closetabstotheright2Click(nullptr);  // on the last tab: nothing
    EXPECT_EQ(GroupTabs().size(), 2);

    form->Deleteall1Click(nullptr);
    EXPECT_EQ(GroupTabs(), QStringList{kUngrouped});
    EXPECT_EQ(ELEMENTS, 0);

    form->Add1Click(nullptr);
    form->Edit1KeyDown(Qt::Key_Return);
    form->Init2Click(nullptr);
    EXPECT_EQ(GroupTabs().size(), 27);
    EXPECT_EQ(form->TabControl2->TabIndex(), 0);
    EXPECT_EQ(ELEMENTS, 0);
}

TEST_F(FormTest, NoMoreThanAThousandGroupTabs) {
    QStringList lines{"1000", "0", kUngrouped + "\t0"};
    for (int i = 1; i < 1000; ++i) lines << QStringLiteral("g%1\t0").arg(i, 4, 10, QChar('0'));
    WriteTabsFile(lines);
    Start();
    ASSERT_EQ(GroupTabs().size(), 1000);
    test::TakeMessages();
    form->Add1Click(nullptr);
    EXPECT_EQ(test::TakeMessages(), QStringList{"Слишком много вкладок!"});
    EXPECT_EQ(GroupTabs().size(), 1000);
}

TEST_F(FormTest, OpeningFiles) {
    const QString a = Movie("a.mp4"), b = Movie("b.mp4");
    WriteTabsFile({"3", "1", kUngrouped + "\t0", "A\t0", "B\t0", "B\t" + a + "\t7\t15\t70", "A\t/m/x\t0\t10\t50"});
    Start();
    ClickGroup(1);
    EXPECT_TRUE(form->OpenDialog1->MultiSelect);
    const QString filters = FileDialogFilters(form->OpenDialog1->Filter).join(";;");
    EXPECT_TRUE(filters.startsWith(
        "Video files (*.avi *.mpg *.mpeg *.vob *.mp4 *.mkv *.mov *.flv *.ogv *.webm);;All files (*);;AVI (*.avi);;"
        "Mpeg (*.mpg *.mpeg *.vob);;"));
    EXPECT_TRUE(filters.endsWith(";;WebM (*.webm)"));
    SetOpenDialogHook([](TOpenDialog &) { return false; });
    form->Open1Click(nullptr);
    EXPECT_EQ(ELEMENTS, 2) << "a cancelled dialog changes nothing";

    SetOpenDialogHook([&](TOpenDialog &d) {
        d.Files = QStringList{b, a};
        return true;
    });
    form->Open1Click(nullptr);
    SetOpenDialogHook({});
    // a moves into A with its values and keeps its place; b is appended; a, the last chosen,
    // plays although it is not the last tab.
    EXPECT_EQ(Records(), (QStringList{"A|" + a, "A|/m/x", "A|" + b}));
    EXPECT_EQ(form->StringGrid1.Record(0)[5], "7");
    EXPECT_EQ(form->StringGrid1.Record(0)[6], "15");
    EXPECT_EQ(form->StringGrid1.Record(2), (MovieRecord{"A", b, "", "", "", "0", "10", "50"}));
    EXPECT_EQ(MovieTabs(), (QStringList{"a.mp4", "x", "b.mp4"}));
    EXPECT_EQ(form->TabControl1->TabIndex(), 0);
    EXPECT_TRUE(OPENED);
    EXPECT_EQ(LoadedPath(), a);
}

TEST_F(FormTest, MovieCommands) {
    const QString m1 = Movie("m1.mp4"), m2 = Movie("m2.mp4"), m3 = Movie("m3.mp4"), o = Movie("o.mp4");
    WriteTabsFile({"2", "1", kUngrouped + "\t0", "A\t1", "A\t" + m1, kUngrouped + "\t" + o, "A\t" + m2, "A\t" + m3});
    Start();
    ASSERT_TRUE(OPENED);
    ASSERT_EQ(LoadedPath(), m2);

    form->Closetabstotheright1Click(nullptr);  // m3 goes, m2 plays on
    EXPECT_TRUE(OPENED);
    EXPECT_EQ(MovieTabs(), (QStringList{"m1.mp4", "m2.mp4"}));
    EXPECT_EQ(Records(), (QStringList{"A|" + m1, kUngrouped + "|" + o, "A|" + m2}));
    EXPECT_EQ(LoadedPath(), m2);

    ClickMovie(0);
    form->Close2Click(nullptr);  // m1 goes; the movie that followed plays
    EXPECT_EQ(MovieTabs(), QStringList{"m2.mp4"});
    EXPECT_EQ(LoadedPath(), m2);
    EXPECT_TRUE(OPENED);

    form->Closeall2Click(nullptr);
    EXPECT_TRUE(MovieTabs().isEmpty());
    EXPECT_EQ(Records(), QStringList{kUngrouped + "|" + o});
    EXPECT_FALSE(OPENED);
    EXPECT_FALSE(form->Panel1->isVisibleTo(form.get()));

    // Without an open movie the commands do nothing.
    ClickGroup(0);
    form->Stop1Click(nullptr);
    form->Closeallatalltabs1Click(nullptr);
    form->Close2Click(nullptr);
    EXPECT_EQ(ELEMENTS, 1);
    form->Play2Click(nullptr);
    form->Closeallatalltabs1Click(nullptr);
    EXPECT_EQ(ELEMENTS, 0);
    EXPECT_EQ(GroupTabs().size(), 2);
}

TEST_F(FormTest, DroppingAMovieOnAGroupTab) {
    const QString m1 = Movie("m1.mp4"), m2 = Movie("m2.mp4"), b = Movie("b.mp4");
    WriteTabsFile({"3", "1", kUngrouped + "\t0", "A\t0", "B\t0", "A\t" + m1, "A\t" + m2, "B\t" + b});
    Start();
    ASSERT_EQ(LoadedPath(), m1);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    form->TabControl2DragDrop(QPoint(-50, -50));  // beside the tabs
    EXPECT_EQ(Records(), (QStringList{"A|" + m1, "A|" + m2, "B|" + b}));

    form->TabControl2DragDrop(form->TabControl2->TabRect(2).center());
    EXPECT_EQ(Records(), (QStringList{"A|" + m2, "B|" + b, "B|" + m1}));
    EXPECT_EQ(CURRENTS[2], 1) << "the moved movie is B's selected, last movie";
    EXPECT_EQ(SelectedGroup(), "A");
    EXPECT_EQ(LoadedPath(), m2) << "the movie that followed plays";

    ClickGroup(2);
    EXPECT_EQ(LoadedPath(), m1);
    form->TabControl2DragDrop(form->TabControl2->TabRect(2).center());  // onto its own group
    EXPECT_EQ(Records(), (QStringList{"A|" + m2, "B|" + b, "B|" + m1}));
    EXPECT_EQ(LoadedPath(), m1);
}

TEST_F(FormTest, CloseWritesTheTabsFileAndFreesTheInstance) {
    WriteTabsFile(threeGroupFile());
    Start({"Триллеры"});
    form->close();
    const QStringList saved = ReadTabsFile();
    EXPECT_EQ(saved.mid(0, 6), (QStringList{"4", "3", kUngrouped + "\t0", "A\t1", "B\t0", "Триллеры\t0"}));
    EXPECT_EQ(saved.mid(6), threeGroupFile().mid(5));
    EXPECT_TRUE(test::ReadBytes(TabsFileName(folder, instance)).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, "FLIPDECK_" + instance), nullptr);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, false, "FLIPDECK_DATA_" + instance), nullptr)
        << "the block goes with the window, before the mutex";
}

TEST_F(FormTest, ATabsFileThatCannotBeWrittenDoesNotKeepTheWindowOpen) {
    Start();
    form->show();
    const QString file = TabsFileName(folder, instance);
    QDir().mkpath(file + "/in-the-way");  // a folder where the file should go
    test::TakeMessages();
    EXPECT_TRUE(form->close());
    const QStringList messages = test::TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFileInfo(file).isDir()) << "nothing was put in its place";
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, "FLIPDECK_" + instance), nullptr);
}

TEST_F(FormTest, ThePlayingMovieKeepsItsRecordWhenEarlierRecordsGo) {
    const QString a = Movie("a.mp4");
    WriteTabsFile({"3", "1", kUngrouped + "\t0", "A\t0", "B\t0", "B\t/b1", "B\t/b2", "A\t" + a + "\t4\t10\t50"});
    Start();
    ASSERT_TRUE(OPENED);
    ASSERT_EQ(CURRENT, 2);
    form->Closetabstotheright2Click(nullptr);
    EXPECT_EQ(Records(), QStringList{"A|" + a});
    EXPECT_TRUE(OPENED) << "the playing movie is not touched";
    form->Info1Click(nullptr);
    EXPECT_EQ(LoadedPath(), a);
    EXPECT_GE(Cell(5, 0).toInt(), 4) << "the refresh writes into the movie's own record";
}

TEST_F(FormTest, AHandlerThatThrowsIsShownAndTheWindowGoesOn) {
    Start();
    SetOpenDialogHook([](TOpenDialog &) -> bool { throw Exception(QStringLiteral("no dialog today")); });
    test::TakeMessages();
    // Through the menu item's signal and through the letter key's deferred command.
    form->Open1->trigger();
    form->ApplicationEvents1ShortCut('O');
    test::Pump(std::chrono::milliseconds(50));
    SetOpenDialogHook({});
    EXPECT_EQ(test::TakeMessages(), (QStringList{"no dialog today", "no dialog today"}));
    EXPECT_EQ(ELEMENTS, 0);
    EXPECT_EQ(GroupTabs().size(), 27);
}

// A confirmation runs the event loop; a hand-over that selects another group meanwhile must not
// turn the answer into one for that group.
TEST_F(FormTest, AConfirmationOutlivedByAHandOverChangesNothing) {
    const QString m = Movie("m.mp4");
    const struct {
        void (TForm1::*command)(QObject *);
        QString handedGroup;
        QString recordGroup;
    } cases[] = {{&TForm1::Delete1Click, "B", "B"}, {&TForm1::Closetabstotheright2Click, "-", kUngrouped}};
    for (const auto &c : cases) {
        WriteTabsFile({"3", "1", kUngrouped + "\t0", "A\t0", "B\t0", "A\t/a", "B\t/b"});
        Start();
        SetMessageHook([&](MessageKind kind, const QString &) {
            HandOverToRunningCopy(instance, QStringList{instance, c.handedGroup, m});
            form->Timer2Timer(nullptr);
            return kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
        });
        (form.get()->*c.command)(nullptr);
        test::InstallMessageRecorder();
        EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "A", "B"})) << c.handedGroup.toStdString();
        EXPECT_EQ(Records(), (QStringList{"A|/a", "B|/b", c.recordGroup + "|" + m}));
        EXPECT_EQ(LoadedPath(), m);
        form.reset();
    }
}

// Keys and clicks as the user gives them. A click on a tab control takes the focus from the
// rename box, which commits first: a good name lets the click select its group, a refused one
// keeps the box, its focus and the group.
TEST_F(FormTest, ClickingAGroupTabCommitsTheRename) {
    WriteTabsFile(threeGroupFile());
    Start();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto clickGroupTab = [&](int tab) {
        QTest::mouseClick(form->TabControl2, Qt::LeftButton, {}, form->TabControl2->TabRect(tab).center());
        test::Pump(std::chrono::milliseconds(50));
    };
    test::TakeMessages();
    form->Rename1Click(nullptr);
    ASSERT_TRUE(form->Edit1->hasFocus());
    form->Edit1->clear();
    QTest::keyClick(form->Edit1, Qt::Key_Return);  // a real key press is handled once
    EXPECT_EQ(test::TakeMessages(), QStringList{"Пустая строка!"});
    form->Edit1->setText("B");
    clickGroupTab(2);
    EXPECT_EQ(test::TakeMessages(), QStringList{"Вкладка с таким название уже существует!"});
    EXPECT_TRUE(form->Edit1->isVisible());
    EXPECT_TRUE(form->Edit1->hasFocus());
    EXPECT_EQ(SelectedGroup(), "A");

    form->Edit1->setText("Action");
    clickGroupTab(0);  // the tabs after the renamed one move with its new width
    EXPECT_FALSE(form->Edit1->isVisible());
    EXPECT_EQ(GroupTabs(), (QStringList{kUngrouped, "Action", "B"}));
    EXPECT_EQ(SelectedGroup(), kUngrouped);
}

// Group names and file names with a line end or a TAB (a later start may send any) would break
// the tabs file's lines and fields: they are refused with a message, and the file reads back
// as it was written.
TEST_F(FormTest, NamesTheTabsFileCannotHoldAreRefused) {
    const QString m = Movie("a.mp4");
    const QString lineFeed = folder + "/line\nfeed.mp4";
    ASSERT_TRUE(QFile::copy(m, lineFeed));
    Start({"Группа\r\nвторая", m});
    EXPECT_EQ(test::TakeMessages(), QStringList{UnfitNameMessage("Группа\r\nвторая")});
    EXPECT_EQ(GroupIndex("Группа\r\nвторая"), -1);
    EXPECT_EQ(ELEMENTS, 0);

    const QStringList requests[] = {{"g", lineFeed}, {"a\rb", m}, {"g", m}};
    for (const QStringList &r : requests) {
        ASSERT_TRUE(HandOverToRunningCopy(instance, QStringList{instance} + r));
        form->Timer2Timer(nullptr);
    }
    EXPECT_EQ(test::TakeMessages(), (QStringList{UnfitNameMessage(lineFeed), UnfitNameMessage("a\rb")}));
    EXPECT_EQ(Records(), QStringList{"g|" + m});

    form->close();
    const TabsData data = ReadTabsLines(ReadTabsFile());
    ASSERT_EQ(data.records.size(), 1);
    EXPECT_EQ(data.records[0][1], m);
    EXPECT_TRUE(data.groups.contains("g"));
    EXPECT_EQ(data.groups.size(), 28);
}

// The values after the movie go to the tabs file as they are given: one with a TAB or a line
// end would move the record's fields, and is refused like a name.
TEST_F(FormTest, AStartsValuesTheTabsFileCannotHoldAreRefused) {
    const QString m = Movie("a.mp4");
    Start({"g", m, "10", "5\t0", "0"});
    EXPECT_EQ(test::TakeMessages(), QStringList{UnfitNameMessage("5\t0")});
    EXPECT_EQ(ELEMENTS, 0);
}

// Many movies in a small window: the two strips of tabs leave the video panel most of the
// window, and the last movie tab can be brought into sight.
TEST_F(FormTest, ManyMovieTabsLeaveTheVideoItsRoom) {
    for (const int movies : {62, 5000}) {
        SCOPED_TRACE(movies);
        QStringList lines{"2", "1", kUngrouped + "\t0", "Много\t0"};
        for (int i = 0; i < movies; ++i) lines << QStringLiteral("Много\t/films/movie-%1.mp4\t0\t10\t50").arg(i);
        WriteTabsFile(lines);
        Start();
        form->resize(500, 300);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        const QRect page = form->TabControl1->Page()->geometry();
        EXPECT_GE(page.height(), form->TabControl2->height() / 2) << "the video's area";
        EXPECT_EQ(MovieTabs().size(), movies);
        form->TabControl1->SetTabIndex(movies - 1);
        EXPECT_FALSE(form->TabControl1->TabRect(movies - 1).isEmpty());
        form.reset();
        test::TakeMessages();
    }
}
