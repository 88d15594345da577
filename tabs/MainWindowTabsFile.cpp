// The tabs file of the instance: read once at start, written once when the window closes.
#include "platform/files/FileNames.h"
#include "platform/files/GuardedOpen.h"
#include "platform/text/Exceptions.h"
#include "platform/text/TStringList.h"
#include "platform/text/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "tabs/Globals.h"
#include "tabs/TTabControl.h"
#include "tabs/TabsFile.h"
#include "tabs/MainWindow.h"

namespace flipdeck {

void TForm1::Savedatafile1Click(QObject *) {
    TabsData data;
    data.groups = TabControl2->Tabs();
    for (int i = 0; i < TabControl2->Count(); ++i) data.currents << CURRENTS[i];
    data.selected = TabControl2->TabIndex();
    for (int r = 0; r < ELEMENTS; ++r) data.records << StringGrid1.Record(r);
    TStringList Memo1;
    for (const UnicodeString &line : WriteTabsLines(data)) Memo1.Add(line);
    Memo1.SaveToFile(TabsFileName(CurPath, INSTANCE));
}

void TForm1::Readdatafile1Click(QObject *) {
    const UnicodeString file = TabsFileName(CurPath, INSTANCE);
    // The program folder may be open to other accounts: a name that one of them could have
    // pointed at a private file of the user is not read, or the next save would publish it.
    const GuardedFile opened = OpenGuarded(file);
    if (opened.result == GuardedOpenResult::Failed)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(ShownFileName(file), opened.why));
    if (opened.result != GuardedOpenResult::Opened) {
        if (opened.result == GuardedOpenResult::Refused) ShowMessage(TabsFileRefusedMessage(file, opened.why));
        Defaulttabs1Click(this);
        StringGrid1.Clear();
        syncElements();
        TabControl2->SetTabIndex(0);
        return;
    }
    TStringList Memo1;
    Memo1.SetText(ReadUtf8TextFile(opened.fd, file));
    const TabsData data = ReadTabsLines(Memo1.lines());
    TabControl2->ClearTabs();
    for (int i = 0; i < data.groups.size(); ++i) {
        TabControl2->AddTab(data.groups[i]);
        CURRENTS[i] = data.currents[i];
    }
    TabControl2->SetTabIndex(data.selected);
    StringGrid1.Clear();
    for (const MovieRecord &r : data.records) StringGrid1.Append(r);
    syncElements();
}

}  // namespace flipdeck
