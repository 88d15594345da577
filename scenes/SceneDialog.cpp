/*
 * Builds the non-modal scene dialog in code with fixed geometry and fills three linked type lists
 * from the scene type file under CurPath. Choosing a type refills the subtype list and empties the
 * third; choosing a subtype refills the third. The main confirm button copies all fields into a
 * row of Form3's grid. Its caption decides whether the row is appended or the grid's current row
 * is overwritten, and the main window sets that caption. Two map buttons open a service's page and
 * paste coordinates from a copied browser link.
 */
#include "scenes/SceneDialog.h"

#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/WindowLook.h"
#include "scenes/Globals.h"
#include "scenes/MapLink.h"
#include "scenes/SceneTypeList.h"
#include "scenes/MainWindow.h"
#include "scenes/SceneTable.h"

namespace episodra {

namespace {

QLineEdit *addLabelledEdit(QWidget *parent, const QString &label, const QRect &labelRect,
                           const QRect &editRect, const QString &hint, bool rightAligned) {
    auto *caption = new QLabel(label, parent);
    caption->setGeometry(labelRect);
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(editRect);
    edit->setPlaceholderText(hint);
    if (rightAligned) edit->setAlignment(Qt::AlignRight);
    // The buddy lets the label's mnemonic move focus into its edit.
    caption->setBuddy(edit);
    return edit;
}

QPushButton *addButton(QWidget *parent, const QString &caption, const QRect &rect) {
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(rect);
    // Without this, a focused button becomes the dialog's default, and Enter in an edit would
    // press it.
    button->setAutoDefault(false);
    return button;
}

// Items are kept in the order the user expects to read them: by the session's collation,
// case-insensitively, equal texts in the order they came.
void addSorted(QListWidget *list, const UnicodeString &text) {
    // The collator is built once, on first use, with the default locale.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    int at = list->count();
    while (at > 0 && collator.compare(list->item(at - 1)->text(), text) > 0) --at;
    list->insertItem(at, text);
}

void fillSorted(QListWidget *list, const QStringList &items) {
    for (const UnicodeString &item : items) addSorted(list, item);
}

}  // namespace

TForm2::TForm2(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Параметры сцены"));
    SetWindowFont(this, QStringLiteral("Tahoma"), 8);
    setFixedSize(590, 564);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Non-modal, so the video can still be controlled while the dialog is open.
    setModal(false);
    buildControls();

    // CurPath must already be set when this runs, which is why the main window is created first.
    Memo1.LoadFromFile(SceneTypeListPath(CurPath));
    fillSorted(ListBox1, SceneTypes(Memo1.lines()));
}

TForm2::~TForm2() = default;

void TForm2::buildControls() {
    auto *timeGroup = new QGroupBox(QStringLiteral("Временные параметры"), this);
    timeGroup->setGeometry(4, 2, 226, 93);
    Edit1 = addLabelledEdit(timeGroup, QStringLiteral("Начало сцены"), {12, 26, 130, 21},
                            {148, 24, 66, 21}, QStringLiteral("0"), true);
    Edit2 = addLabelledEdit(timeGroup, QStringLiteral("Продолжительность"), {12, 58, 130, 21},
                            {148, 56, 66, 21}, QStringLiteral("23"), true);

    auto *mapGroup = new QGroupBox(QStringLiteral("Карта"), this);
    mapGroup->setGeometry(234, 2, 352, 93);
    Edit8 = addLabelledEdit(mapGroup, QStringLiteral("Широта"), {12, 26, 70, 21}, {80, 24, 99, 21},
                            QStringLiteral("55.755833"), true);
    Edit9 = addLabelledEdit(mapGroup, QStringLiteral("Долгота"), {12, 58, 70, 21}, {80, 56, 99, 21},
                            QStringLiteral("37.617778"), true);
    ComboBox1 = new QComboBox(mapGroup);
    ComboBox1->setGeometry(190, 22, 153, 23);
    ComboBox1->setEditable(false);
    for (MapService s : {MapService::OpenStreetMap, MapService::GoogleMaps, MapService::YandexMaps})
        ComboBox1->addItem(MapServiceName(s));
    ComboBox1->setCurrentIndex(0);
    BitBtn2 = addButton(mapGroup, QStringLiteral("Указать"), {190, 55, 75, 25});
    BitBtn2->setToolTip(QStringLiteral("Нажмите на кнопку чтобы открыть соответствующий картографический сервис"));
    BitBtn5 = addButton(mapGroup, QStringLiteral("Вставить"), {268, 55, 75, 25});
    BitBtn5->setToolTip(QStringLiteral("Скопируйте адресную строку браузера в буфер обмена и нажмите эту кнопку"));

    auto *typeGroup = new QGroupBox(QStringLiteral("Тип сцены"), this);
    typeGroup->setGeometry(4, 97, 582, 250);
    QListWidget **lists[] = {&ListBox1, &ListBox2, &ListBox3};
    for (int i = 0; i < 3; ++i) {
        auto *list = new QListWidget(typeGroup);
        list->setGeometry(11 + i * 189, 26, 180, 213);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        *lists[i] = list;
    }
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, Guarded([this] {
        // The guard on a non-empty selection keeps clearSelection from refilling or emptying the
        // lower lists.
        if (!ListBox1->selectedItems().isEmpty()) ListBox1Click(ListBox1);
    }));
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, Guarded([this] {
        if (!ListBox2->selectedItems().isEmpty()) ListBox2Click(ListBox2);
    }));

    auto *descriptionGroup = new QGroupBox(QStringLiteral("Описание"), this);
    descriptionGroup->setGeometry(4, 349, 582, 162);
    struct Field {
        QLineEdit **edit;
        const char16_t *label;
        const char16_t *hint;
    };
    const Field fields[] = {
        {&Edit3, u"Название", u"Например: сцена героического поступка"},
        {&Edit4, u"Персонажи", u"Например: Иван Петрович, Марья Ивановна, кузнец Вакула"},
        {&Edit5, u"Место", u"Например: деревня Диканька"},
        {&Edit6, u"Время", u"Например: лето 1953 года"},
        {&Edit7, u"Комментарий", u"Например: очень динамичная сцена"},
    };
    int y = 24;
    for (const Field &f : fields) {
        *f.edit = addLabelledEdit(descriptionGroup, QString::fromUtf16(f.label), {12, y + 2, 95, 21},
                                  {107, y, 465, 21}, QString::fromUtf16(f.hint), false);
        // Description rows are spaced 27 px apart.
        y += 27;
    }

    // The bottom band, buttons aligned to the right.
    BitBtn1 = addButton(this, QString::fromUtf16(kAddSceneCaption), {153, 521, 160, 35});
    BitBtn3 = addButton(this, QStringLiteral("Очистить"), {317, 521, 131, 35});
    BitBtn4 = addButton(this, QStringLiteral("Закрыть"), {452, 521, 131, 35});

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(BitBtn1); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(BitBtn2); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(BitBtn3); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { BitBtn4Click(BitBtn4); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guarded([this] { BitBtn5Click(BitBtn5); }));
}

UnicodeString TForm2::SelectedItem(const QListWidget *list) {
    const auto selected = list->selectedItems();
    // No selection gives an empty text, which ends up as an empty grid cell.
    return selected.isEmpty() ? UnicodeString() : selected.first()->text();
}

bool TForm2::SelectItem(QListWidget *list, const UnicodeString &text) {
    // The old selection is dropped even when no item matches, and only the first exact match is
    // selected.
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return false;
}

void TForm2::ShowDialog() {
    // The dialog is centred over the main window only the first time it is shown; later showings
    // keep wherever the user moved it.
    if (!isVisible() && !placed_ && Form1) {
        const QRect owner = Form1->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

void TForm2::ListBox1Click(QObject *) {
    if (ListBox1->selectedItems().isEmpty()) return;
    ListBox2->clear();
    ListBox3->clear();
    fillSorted(ListBox2, SceneSubtypes(Memo1.lines(), SelectedItem(ListBox1)));
}

void TForm2::ListBox2Click(QObject *) {
    if (ListBox2->selectedItems().isEmpty()) return;
    ListBox3->clear();
    fillSorted(ListBox3, SceneThirdLevelTypes(Memo1.lines(), SelectedItem(ListBox2)));
}

void TForm2::BitBtn1Click(QObject *) {
    // Nothing is recorded without an open video.
    if (!OPENED) return;
    if (ListBox1->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("Выберите тип сцены!"));
        return;
    }
    TStringGrid *grid = Form3->StringGrid1;
    int r;
    if (BitBtn1->text() == QString::fromUtf16(kAddSceneCaption)) {
        // An empty table reuses row 1. Otherwise the grid grows by one: with a header and two
        // scenes, RowCount is 3, so r is 3 and the count becomes 4.
        if (Form3->IsEmptyTable()) {
            r = 1;
        } else {
            r = grid->RowCount();
            grid->SetRowCount(r + 1);
        }
    } else {
        // Any other caption overwrites the grid's current row.
        r = grid->Row();
    }
    Form3->show();
    // Column 0 numbers the row. Columns 1 to 12 follow the same order the database export reads:
    // position, length, the three types, the five descriptions, latitude and longitude.
    const UnicodeString cells[13] = {
        QString::number(r),     Edit1->text(),          Edit2->text(), SelectedItem(ListBox1),
        SelectedItem(ListBox2), SelectedItem(ListBox3), Edit3->text(), Edit4->text(),
        Edit5->text(),          Edit6->text(),          Edit7->text(), Edit8->text(),
        Edit9->text()};
    for (int c = 0; c < 13; ++c) grid->SetCell(c, r, cells[c]);
}

void TForm2::BitBtn2Click(QObject *) {
    // The combo's index is cast straight to MapService, so its items must stay in the enum's
    // order.
    const UnicodeString page = MapServicePage(static_cast<MapService>(ComboBox1->currentIndex()));
    if (!ShellOpen(page)) ShowMessage(QStringLiteral("Не удалось открыть страницу ") + page);
}

void TForm2::BitBtn3Click(QObject *) {
    // The start and length fields are kept, so the same time span can be described again.
    for (QLineEdit *edit : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}) edit->clear();
    ListBox2->clear();
    ListBox3->clear();
    ListBox1->clearSelection();
}

void TForm2::BitBtn4Click(QObject *) { close(); }

void TForm2::BitBtn5Click(QObject *) {
    UnicodeString link = QGuiApplication::clipboard()->text();
    // Only the first line of the clipboard is taken as the link.
    const qsizetype lineBreak = link.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineBreak >= 0) link.truncate(lineBreak);
    MapCoordinates point;
    if (!CoordinatesFromMapLink(link, point)) {
        // An unrecognised link only beeps and leaves both coordinate fields as they were.
        MessageBeep();
        return;
    }
    Edit8->setText(point.latitude);
    Edit9->setText(point.longitude);
}

}  // namespace episodra
