#pragma once
// Flipdeck's main window: the group tabs at the bottom, the movie tabs of the selected group at
// the top, the playing movie in between, the position bar and the status bar below. The first
// start of an instance becomes its running copy; a later start hands its request over and ends.
#include <QMainWindow>
#include <QStringList>

#include "platform/text/UnicodeString.h"
#include "tabs/CommandLine.h"
#include "tabs/HandOver.h"
#include "tabs/MovieTable.h"

class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class TOpenDialog;
class TProgressBar;
class TStatusBar;

namespace flipdeck {

class TTabControl;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The whole start-up: the command line (the arguments after the program's name), the
    // single-instance objects, the tabs file of the program folder and the first movie. A later
    // start has handed its request over before (EndAsLaterStart) and makes no window.
    TForm1(QWidget *owner, const QStringList &arguments, const UnicodeString &programFolder);
    ~TForm1() override;

    TStatusBar *StatusBar1 = nullptr;
    TProgressBar *ProgressBar1 = nullptr;
    TTabControl *TabControl2 = nullptr;  // group tabs, bottom
    TTabControl *TabControl1 = nullptr;  // movie tabs, top
    QWidget *Panel1 = nullptr;           // owner of the video window
    QLineEdit *Edit1 = nullptr;          // rename box of a group tab
    MovieTable StringGrid1;              // the movie table (hidden)
    TOpenDialog *OpenDialog1 = nullptr;
    QMenu *PopupMenu1 = nullptr;  // window and video panel
    QMenu *PopupMenu3 = nullptr;  // movie tabs
    QMenu *PopupMenu4 = nullptr;  // group tabs
    QTimer *Timer1 = nullptr;     // playback refresh, 1000 ms
    QTimer *Timer2 = nullptr;     // hand-over reader, 1000 ms

    QAction *Open1 = nullptr, *Play1 = nullptr, *pause1 = nullptr, *Rewind1 = nullptr;
    QAction *Previousmovie1 = nullptr, *Nextmovie1 = nullptr, *Help1 = nullptr, *About1 = nullptr;

    // Internal operations.
    void Play2Click(QObject *Sender);   // build the playback of the selected movie
    void Stop1Click(QObject *Sender);   // teardown
    void Info1Click(QObject *Sender);   // refresh
    void Init1Click(QObject *Sender);   // clear the view
    void Readdatafile1Click(QObject *Sender);
    void Savedatafile1Click(QObject *Sender);
    void Defaulttabs1Click(QObject *Sender);
    void Fillfileslist1Click(QObject *Sender);  // show the selected group, play

    // Hand-over reader: takes the block's request and applies it, and the ones taken while an
    // earlier one showed a message, in order.
    void Timer2Timer(QObject *Sender);
    void Timer1Timer(QObject *Sender);

    // Group and movie tabs.
    void Open1Click(QObject *Sender);
    void TabControl1Change(QObject *Sender);
    bool TabControl2Changing(QObject *Sender);  // false refuses
    void TabControl2Change(QObject *Sender);
    void Add1Click(QObject *Sender);
    void Rename1Click(QObject *Sender);
    void Edit1KeyDown(int key);
    void Edit1Exit(QObject *Sender);
    void Delete1Click(QObject *Sender);
    void Closetabstotheright2Click(QObject *Sender);
    void Deleteall1Click(QObject *Sender);
    void Init2Click(QObject *Sender);
    void Close2Click(QObject *Sender);
    void Closetabstotheright1Click(QObject *Sender);
    void Closeall2Click(QObject *Sender);
    void Closeallatalltabs1Click(QObject *Sender);
    void TabControl1MouseDown(Qt::MouseButton button, QPoint pos);
    void TabControl2DragDrop(QPoint pos);

    // Playback commands.
    void Play1Click(QObject *Sender);
    void pause1Click(QObject *Sender);
    void Rewind1Click(QObject *Sender);
    void Previousmovie1Click(QObject *Sender);
    void Nextmovie1Click(QObject *Sender);
    void Help1Click(QObject *Sender);
    void About1Click(QObject *Sender);
    void ProgressBar1MouseDown(Qt::MouseButton button, int x, int y);
    void ProgressBar1MouseMove(int x, int y);
    void FormResize(QObject *Sender);
    // The mouse wheel over the window; sets handled when it acted.
    void FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, bool &handled);
    // A key-down of the space key; true when it was taken (not passed to a control).
    bool ApplicationEvents1Message(int key);
    // A key that no menu shortcut took: the letter keys N, P, R and O by their key position.
    void ApplicationEvents1ShortCut(int letter);
    // The window is about to close: tabs file, mutex.
    void FormCloseQuery(QObject *Sender, bool &CanClose);

    // A request to end the program (a signal): the window closes as a close does, once however
    // many requests come. While a message box is open it closes after the box, and the tabs
    // file is written at once (the box may stand long, and a kill may follow).
    void EndOnRequest();

    // The groups, the movies or their values changed: the tabs file is written a few seconds
    // later (and at the close).
    void TabsChanged();
    static constexpr int kSaveAfterChangeMs = 3000;
    static constexpr int kSaveWhilePlayingMs = 60000;
    // Nor does a fast movie get further than this from its saved position (seconds of film).
    static constexpr int kSaveEveryFilmSeconds = 45;

    // The new-tab command with its own candidate names: base, then base + " 2" up to " 999".
    void AddGroupTab(const UnicodeString &base);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The program's own handling of an event the filter sees; true when it was taken.
    bool dispatchEvent(QObject *watched, QEvent *event);

private:
    void buildControls();
    void buildMenus();
    void applyCommandLine(const StartRequest &request);
    // The selected group tab's name.
    UnicodeString selectedGroup() const;
    int findGroupTab(const UnicodeString &name, bool ignoreCase) const;
    // Appends a group tab (its CURRENTS entry set to 0) unless the tab set is full; its index,
    // or -1 when full.
    int appendGroupTab(const UnicodeString &name);
    void syncElements();
    void removeRecordsOfGroup(const UnicodeString &group);
    void removeRecord(int row);
    // Teardown, an empty view and no records (the group tabs stay).
    void clearEverything();
    // Asks the question of a command on the selected group; true for Yes, unless another group
    // was selected meanwhile.
    bool confirmForSelectedGroup(const UnicodeString &question);
    // Previous (-1) or next (1) movie tab, wrapping round, and play it; only while one plays.
    void playNeighbourMovie(int step);
    void seekToSeconds(long long seconds);
    void placeVideoWindow();
    void releaseGraph();
    bool insideThisWindow(QObject *object) const;
    // The second under the pointer at x, -1 for a bar without width.
    long long barSecondAt(int x) const;

    // Writes the tabs file between start and close; a failure is shown once until it works again.
    void saveInPassing();

    QTimer *saveSoon_ = nullptr;          // a few seconds after a change
    QTimer *saveWhilePlaying_ = nullptr;  // every minute while a movie plays
    bool saveFailing_ = false;
    // Requests taken from the block and not applied yet, and whether one is being applied.
    QStringList handedOver_;
    bool applyingHandOver_ = false;
    void applyHandOver(const UnicodeString &text);
    // Puts the movie of a request into its group (made if new); the group tab's index, and the
    // movie's row in row.
    int recordHandOver(const HandOverRequest &request, int &row);
    // The playing movie as the tabs file last holds it: its path and position (column 5).
    UnicodeString savedPath_;
    int savedSecond_ = 0;
    // The requests taken and not applied, put into the table to be kept in the tabs file.
    void recordTakenHandOvers();
    // Writes the tabs file, those requests included, as the program ends; a failure is said in
    // a box or on the error output.
    void saveForTheEnd(bool sayInABox);
    bool closed_ = false;  // the close wrote the tabs file for the last time
    bool endRequested_ = false;  // a request to end came: the window is closing or will close
    bool committing_ = false;  // a rename is being committed (its messages take the focus)
};

// Free functions of the main window, over Form1's movie table.
int GetTabNumber(int r);
void MoveToEnd();
int GetRecordNumber(const UnicodeString &path);
void AddNewGroup();
// Forces the window to the front with a bounded number of attempts; true when it got there.
bool BringWindowToForeground(class QWindow *window);

}  // namespace flipdeck
