#pragma once
// The About box every program shows from its help menu: the program's name and version, the
// bundle it belongs to, a link to the program's page, and a face that looks toward the mouse
// pointer (one of nine pictures, chosen every 100 ms by where the pointer is on the screen).
#include <QDialog>
#include <array>

#include "platform/text/UnicodeString.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TLabel;

// The four programs' boxes differ in sizes and texts.
enum class AboutProgram { Episodra, Lensfold, Flipdeck, Tessaly };

class TAboutBox : public QDialog {
public:
    // mainWindow: the window the box is centred over when shown (it also owns the box).
    TAboutBox(QWidget *mainWindow, AboutProgram program);
    ~TAboutBox() override;

    QFrame *Panel1;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;  // the maker's notice
    TLabel *Comments;   // the link to the program's page
    QPushButton *OKButton;
    QLabel *Image1, *Image2, *Image3, *Image4, *Image5, *Image6, *Image7, *Image8, *Image9;
    QTimer *Timer1;
    QLabel *Label2;  // "Входит в пакет ..."; none in Lensfold's box
    QLabel *Label3;  // the bundle's name; none in Lensfold's box

    void CommentsClick(QObject *Sender);
    void Timer1Timer(QObject *Sender);

    // The page the link opens: the program's own page, shipped beside it.
    UnicodeString PageAddress() const { return page_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<QLabel *, 9> images() const;

    UnicodeString page_;
};
