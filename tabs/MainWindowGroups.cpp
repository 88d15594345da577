// Group tabs, movie tabs and the movie table behind them.
#include <QLineEdit>
#include <QTimer>

#include "platform/files/FileNames.h"
#include "platform/text/FloatText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TOpenDialog.h"
#include "tabs/Globals.h"
#include "tabs/TTabControl.h"
#include "tabs/TabsFile.h"
#include "tabs/MainWindow.h"
#include "toolkit/files/PathTexts.h"

namespace flipdeck {

namespace {
// Caption of the yes/no questions asked by Delete1Click, Closetabstotheright2Click,
// Deleteall1Click and Init2Click.
const UnicodeString kConfirmCaption = QStringLiteral("Подтвердите действие");

// Group names that Defaulttabs1Click adds, in this order. The first one becomes tab 0, which
// Rename1Click and Delete1Click refuse to change.
const char16_t *const kDefaultGroups[] = {
    u"Без разделения", u"Боевики", u"Приключения", u"Арт-хаус", u"Биографические", u"Детские",
    u"Комедии", u"Криминальные", u"Детективы", u"Драмы", u"Эротические", u"Семейные",
    u"Фантастика", u"Исторические", u"Ужасы", u"Мелодрамы", u"Музыкальные", u"Мистические",
    u"Нуар", u"Пародии", u"Романтические", u"Короткометражные", u"Спортивные", u"Повести",
    u"Триллеры", u"Военные", u"Вестерны"};
}  // namespace

// Gives the position of row r's movie among the movie tabs of its group. It counts the earlier
// rows whose column 0 equals row r's, because Fillfileslist1Click adds the tabs in row order.
// Example: groups A, B, A, A with r = 3 give 2.
int GetTabNumber(int r) {
    const MovieTable &t = Form1->StringGrid1;
    int n = 0;
    for (int i = 0; i < r; ++i)
        if (t.Cell(0, i) == t.Cell(0, r)) ++n;
    return n;
}

// Moves the loaded record to the last row, so its movie becomes the last tab of its group. It does
// nothing with fewer than two records, with nothing loaded, or when that record is already last.
void MoveToEnd() {
    if (ELEMENTS < 2 || CURRENT < 0 || CURRENT >= ELEMENTS - 1) return;
    Form1->StringGrid1.MoveToEnd(CURRENT);
}

// Returns the row holding path; Open1Click treats a negative result as not in the table.
int GetRecordNumber(const UnicodeString &path) { return Form1->StringGrid1.FindPath(path); }

// Uses its own base name, which differs from the one Add1Click passes.
void AddNewGroup() { Form1->AddGroupTab(QStringLiteral("New tab")); }

// Returns an empty name while no group tab is selected (index -1).
UnicodeString TForm1::selectedGroup() const {
    const int g = TabControl2->TabIndex();
    return g >= 0 ? TabControl2->Tab(g) : UnicodeString();
}

// Returns the first tab with that name, or -1. With ignoreCase both sides are upper-cased in the
// user locale. Delete1Click and Closetabstotheright2Click depend on getting the first match to
// tell whether a tab is the first of its name.
int TForm1::findGroupTab(const UnicodeString &name, bool ignoreCase) const {
    const UnicodeString wanted = ignoreCase ? UserLocale().toUpper(name) : name;
    for (int i = 0; i < TabControl2->Count(); ++i) {
        const UnicodeString tab = ignoreCase ? UserLocale().toUpper(TabControl2->Tab(i)) : TabControl2->Tab(i);
        if (tab == wanted) return i;
    }
    return -1;
}

// The CURRENTS entry is reset before the tab exists, so a value left at that index by a deleted
// tab is not taken over.
int TForm1::appendGroupTab(const UnicodeString &name) {
    const int n = TabControl2->Count();
    if (n >= kMaxGroupTabs) return -1;
    CURRENTS[n] = 0;
    TabControl2->AddTab(name);
    return n;
}

// Every loop over the records runs up to ELEMENTS, so this must follow every change in the table's
// row count.
void TForm1::syncElements() { ELEMENTS = StringGrid1.Count(); }

// Example: with CURRENT = 5, removing row 2 leaves CURRENT = 4; removing row 5 sets it to -1
// (nothing loaded).
void TForm1::removeRecord(int row) {
    StringGrid1.Remove(row);
    syncElements();
    // The loaded record keeps its identity while records before it go.
    if (row < CURRENT)
        --CURRENT;
    else if (row == CURRENT)
        CURRENT = -1;
}

// RemoveGroup receives the loaded row and returns where that record now is.
void TForm1::removeRecordsOfGroup(const UnicodeString &group) {
    // The loaded record keeps its identity while records before it go.
    CURRENT = StringGrid1.RemoveGroup(group, CURRENT);
    syncElements();
}

// Only the tabs are replaced. The records and CURRENTS stay as they were, so Init2Click resets
// CURRENTS afterwards.
void TForm1::Defaulttabs1Click(QObject *) {
    TabControl2->ClearTabs();
    for (const char16_t *name : kDefaultGroups) TabControl2->AddTab(QString::fromUtf16(name));
}

// Rebuilds the movie tabs from the selected group's rows in row order, then pulls the group's
// remembered tab into range. Example: 3 tabs with CURRENTS[g] = 7 give 2; no tabs give 0 and no
// selection. It ends by scheduling a save and playing the selected movie.
void TForm1::Fillfileslist1Click(QObject *) {
    TabControl1->ClearTabs();
    const int g = TabControl2->TabIndex();
    const UnicodeString group = selectedGroup();
    for (int r = 0; r < ELEMENTS; ++r)
        if (StringGrid1.Cell(0, r) == group) TabControl1->AddTab(ShownFileName(get_file_name(StringGrid1.Cell(1, r))));
    const int n = TabControl1->Count();
    if (g >= 0) {
        if (n == 0 || CURRENTS[g] < 0)
            CURRENTS[g] = 0;
        else if (CURRENTS[g] >= n)
            CURRENTS[g] = n - 1;
        TabControl1->SetTabIndex(n ? CURRENTS[g] : -1);
    }
    TabsChanged();
    Play2Click(this);
}

// Stops first so the old playback is torn down, then remembers the new movie tab for the group and
// plays it.
void TForm1::TabControl1Change(QObject *) {
    Stop1Click(this);
    CURRENTS[TabControl2->TabIndex()] = TabControl1->TabIndex();
    Play2Click(this);
}

// Stores the movie tab of the group being left. It refuses the change while the rename box is
// shown.
bool TForm1::TabControl2Changing(QObject *) {
    CURRENTS[TabControl2->TabIndex()] = TabControl1->TabIndex();
    return Edit1->isHidden();
}

// Stops playback, clears the view, then refills the movie tabs; the refill starts playback.
void TForm1::TabControl2Change(QObject *) {
    Stop1Click(this);
    Init1Click(this);
    Fillfileslist1Click(this);
}

// Each chosen name is cleaned, and names the tabs file cannot hold are reported and skipped. A
// path already in the table only moves to the selected group. A new record gets position 0 in
// column 5 and the values 10 and 50 in columns 6 and 7.
void TForm1::Open1Click(QObject *) {
    if (!OpenDialog1->Execute()) return;
    Stop1Click(this);
    const UnicodeString group = selectedGroup();
    UnicodeString opened;
    for (const UnicodeString &chosen : OpenDialog1->Files) {
        const UnicodeString file = CleanFileName(chosen);
        if (!FitsTabsFile(file)) {
            ShowMessage(UnfitNameMessage(file));
            continue;
        }
        opened = file;
        const int r = StringGrid1.FindPath(file);
        if (r >= 0) {
            StringGrid1.SetCell(0, r, group);
        } else {
            StringGrid1.Append({group, file, {}, {}, {}, QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("50")});
            syncElements();
        }
    }
    // The last accepted file becomes the group's selected movie tab, so the refill plays it.
    if (!opened.isEmpty()) CURRENTS[TabControl2->TabIndex()] = GetTabNumber(StringGrid1.FindPath(opened));
    Fillfileslist1Click(this);
}

// Takes the first free name. Example: if base and base + " 2" exist, the tab is named base + " 3".
// When all 999 are taken or the tab set is full, only a message appears.
void TForm1::AddGroupTab(const UnicodeString &base) {
    UnicodeString name;
    for (int i = 1; i <= 999 && name.isEmpty(); ++i) {
        const UnicodeString candidate = i == 1 ? base : base + QStringLiteral(" %1").arg(i);
        if (findGroupTab(candidate, false) < 0) name = candidate;
    }
    if (TabControl2->Count() >= kMaxGroupTabs || name.isEmpty()) {
        ShowMessage(QStringLiteral("Слишком много вкладок!"));
        return;
    }
    const int left = TabControl2->TabIndex();
    const int n = appendGroupTab(name);
    // Runs after appending, since appending does not move the selection, and remembers the movie
    // tab of the group being left.
    CURRENTS[left] = TabControl1->TabIndex();
    Stop1Click(this);
    Init1Click(this);
    TabControl2->SetTabIndex(n);
    TabsChanged();
    // Opens the rename box over the new tab at once.
    Rename1Click(this);
}

void TForm1::Add1Click(QObject *) { AddGroupTab(QStringLiteral("Новая вкладка")); }

// Places the box over the tab's rectangle, mapped into the box's parent coordinates and inset 5
// pixels on each side.
void TForm1::Rename1Click(QObject *) {
    const int g = TabControl2->TabIndex();
    if (g == 0) {
        ShowMessage(QStringLiteral("Вкладка [Без разделения] не может быть переименована!"));
        return;
    }
    const QRect tab = TabControl2->TabRect(g);
    const QPoint topLeft = TabControl2->mapTo(Edit1->parentWidget(), tab.topLeft());
    Edit1->setText(TabControl2->Tab(g));
    Edit1->setGeometry(topLeft.x() + 5, topLeft.y(), tab.width() - 10, Edit1->height());
    Edit1->show();
    Edit1->raise();
    Edit1->setFocus();
}

// Escape restores the tab's name before committing, so the commit accepts the unchanged name and
// hides the box.
void TForm1::Edit1KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Edit1Exit(Edit1);
    } else if (key == Qt::Key_Escape) {
        Edit1->setText(TabControl2->Tab(TabControl2->TabIndex()));
        Edit1Exit(Edit1);
    }
}

// committing_ blocks re-entry: the message boxes take the focus, which calls this again. Duplicate
// names are compared case-sensitively and the tab itself is skipped. On success the rows of the
// old name take the new one before the tab is renamed.
void TForm1::Edit1Exit(QObject *) {
    if (Edit1->isHidden() || committing_) return;
    committing_ = true;
    const int g = TabControl2->TabIndex();
    const UnicodeString text = Edit1->text();
    bool refused = false;
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("Пустая строка!"));
        refused = true;
    } else if (!FitsTabsFile(text)) {
        ShowMessage(UnfitNameMessage(text));
        refused = true;
    } else {
        for (int i = 0; i < TabControl2->Count() && !refused; ++i) {
            if (i != g && TabControl2->Tab(i) == text) {
                ShowMessage(QStringLiteral("Вкладка с таким название уже существует!"));
                refused = true;
            }
        }
    }
    if (refused) {
        // Given back once the focus change that asked for the commit is over.
        QTimer::singleShot(0, Edit1, [this] { Edit1->setFocus(); });
    } else {
        const UnicodeString old = TabControl2->Tab(g);
        for (int r = 0; r < ELEMENTS; ++r)
            if (StringGrid1.Cell(0, r) == old) StringGrid1.SetCell(0, r, text);
        TabControl2->SetTab(g, text);
        Edit1->hide();
        TabsChanged();
    }
    committing_ = false;
}

bool TForm1::confirmForSelectedGroup(const UnicodeString &question) {
    // The question runs the event loop, where a hand-over may select another group: the answer
    // was given for the group that was selected when it was asked, and only for that.
    const int g = TabControl2->TabIndex();
    const UnicodeString group = selectedGroup();
    return AskYesNo(kConfirmCaption, question, this) && TabControl2->TabIndex() == g && selectedGroup() == group;
}

void TForm1::Delete1Click(QObject *) {
    // The question comes before the tab-0 check, so tab 0 is refused only after a Yes, stop and
    // clear.
    if (!confirmForSelectedGroup(QStringLiteral("Закрыть вкладку и все файлы находящиеся в ней?"))) return;
    Stop1Click(this);
    Init1Click(this);
    const int g = TabControl2->TabIndex();
    if (g == 0) {
        ShowMessage(QStringLiteral("Вкладка [Без разделения] не может быть закрыта!"));
        return;
    }
    const UnicodeString group = selectedGroup();
    // Another tab of the same name (possible after a hand-edited file) keeps its movies.
    if (findGroupTab(group, false) == g) {
        bool twin = false;
        for (int i = g + 1; i < TabControl2->Count(); ++i) twin = twin || TabControl2->Tab(i) == group;
        if (!twin) removeRecordsOfGroup(group);
    }
    // Shifts the remembered movie tabs down so each stays with its group tab.
    for (int i = g; i + 1 < TabControl2->Count(); ++i) CURRENTS[i] = CURRENTS[i + 1];
    TabControl2->DeleteTab(g);
    // Selects the tab that moved into place, or the previous one when the last tab was deleted.
    TabControl2->SetTabIndex(g < TabControl2->Count() ? g : g - 1);
    Fillfileslist1Click(this);
}

void TForm1::Closetabstotheright2Click(QObject *) {
    if (!confirmForSelectedGroup(QStringLiteral("Закрыть вкладкии справа?"))) return;
    const int g = TabControl2->TabIndex();
    // Works from the right end so the indexes of the tabs still to visit stay valid. Playback is
    // not stopped.
    for (int t = TabControl2->Count() - 1; t > g; --t) {
        const UnicodeString group = TabControl2->Tab(t);
        // Movies of a name that a kept tab also bears stay with that tab.
        const int first = findGroupTab(group, false);
        if (first == t) removeRecordsOfGroup(group);
        TabControl2->DeleteTab(t);
    }
    TabControl2->SetTabIndex(g);
    TabsChanged();
}

// Leaves the group tabs and CURRENTS as they are; callers reset those.
void TForm1::clearEverything() {
    Stop1Click(this);
    Init1Click(this);
    StringGrid1.Clear();
    syncElements();
    CURRENT = -1;
}

void TForm1::Deleteall1Click(QObject *) {
    if (!AskYesNo(kConfirmCaption, QStringLiteral("Закрыть все вкладки и все файлы?"), this)) return;
    clearEverything();
    TabControl2->ClearTabs();
    // Leaves a single tab, kUngroupedName, at index 0.
    TabControl2->AddTab(kUngroupedName);
    CURRENTS[0] = 0;
    TabControl2->SetTabIndex(0);
    Fillfileslist1Click(this);
}

void TForm1::Init2Click(QObject *) {
    if (!AskYesNo(kConfirmCaption, QStringLiteral("Закрыть все вкладки и создать вкладки по умолчанию?"), this)) return;
    clearEverything();
    Defaulttabs1Click(this);
    for (int i = 0; i < TabControl2->Count(); ++i) CURRENTS[i] = 0;
    TabControl2->SetTabIndex(0);
    Fillfileslist1Click(this);
}

void TForm1::Close2Click(QObject *) {
    // Needs OPENED. After the loaded record is removed, the refill plays the movie tab at the
    // clamped index.
    if (!OPENED) return;
    Stop1Click(this);
    if (CURRENT >= 0) removeRecord(CURRENT);
    Fillfileslist1Click(this);
}

void TForm1::Closetabstotheright1Click(QObject *) {
    if (!OPENED || CURRENT < 0) return;
    const UnicodeString group = selectedGroup();
    // Assumes the selected movie tab is the loaded record. Rows go from the end, and rows after
    // CURRENT leave CURRENT unchanged.
    for (int r = ELEMENTS - 1; r > CURRENT; --r)
        if (StringGrid1.Cell(0, r) == group) removeRecord(r);
    for (int t = TabControl1->Count() - 1; t > TabControl1->TabIndex(); --t) TabControl1->DeleteTab(t);
    TabsChanged();
}

void TForm1::Closeall2Click(QObject *) {
    if (!OPENED) return;
    Stop1Click(this);
    removeRecordsOfGroup(selectedGroup());
    Fillfileslist1Click(this);
}

// Removes every record but keeps every group tab.
void TForm1::Closeallatalltabs1Click(QObject *) {
    if (!OPENED) return;
    Stop1Click(this);
    StringGrid1.Clear();
    syncElements();
    CURRENT = -1;
    Fillfileslist1Click(this);
}

void TForm1::TabControl1MouseDown(Qt::MouseButton button, QPoint) {
    // Only the left button starts a drag of the movie tab; the drop is handled by
    // TabControl2DragDrop.
    if (button == Qt::LeftButton) TabControl1->BeginDrag(5);
}

// Moves the loaded movie into the group of the tab under pos, as that group's last movie tab. The
// selected group does not change, so the refill no longer shows the movie when it went to another
// group.
void TForm1::TabControl2DragDrop(QPoint pos) {
    const int t = TabControl2->IndexOfTabAt(pos);
    if (t < 0 || CURRENT < 0) return;
    Stop1Click(this);
    StringGrid1.SetCell(0, CURRENT, TabControl2->Tab(t));
    MoveToEnd();
    CURRENTS[t] = GetTabNumber(ELEMENTS - 1);
    Fillfileslist1Click(this);
}

}  // namespace flipdeck
