/*
 * Builds the scene dialog's nine edit fields, three type lists, map-service box and five buttons,
 * each as a child of the dialog so that Qt deletes it with the dialog, which the defaulted
 * destructor relies on.
 */
#include "scenes/Unit2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "scenes/Globals.h"

namespace episodra {

TForm2::TForm2(QWidget *parent) : QDialog(parent) {
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    Edit7 = new QLineEdit(this);
    Edit8 = new QLineEdit(this);
    Edit9 = new QLineEdit(this);
    ListBox1 = new QListWidget(this);
    ListBox2 = new QListWidget(this);
    ListBox3 = new QListWidget(this);
    ComboBox1 = new QComboBox(this);
    BitBtn1 = new QPushButton(QStringLiteral("Добавить сцену"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Указать"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Очистить"), this);
    BitBtn4 = new QPushButton(QStringLiteral("Закрыть"), this);
    BitBtn5 = new QPushButton(QStringLiteral("Вставить"), this);
}

TForm2::~TForm2() = default;

void TForm2::ListBox1Click(QObject *) {}
void TForm2::ListBox2Click(QObject *) {}
void TForm2::BitBtn1Click(QObject *) {}
void TForm2::BitBtn2Click(QObject *) {}
void TForm2::BitBtn3Click(QObject *) {}
// Hides instead of closing, so the dialog object and the texts in its fields remain for the next
// time it is shown.
void TForm2::BitBtn4Click(QObject *) { hide(); }
void TForm2::BitBtn5Click(QObject *) {}

}  // namespace episodra
