/*
 * Runs the modal dialog in which the user picks bouquet files from a folder and imports them.
 * execute stores the folder and shows the dialog; the show event reads the files into rows_ and
 * builds one tree item for each. rows_ is what counts: ticking by mouse, space bar, button or menu
 * changes its checked flags, and showChecks then paints the tree from them. Item i of the tree
 * must therefore stay rows_[i], and filling_ must be set while code writes to the items. Process
 * hands rows_ to the import and closes the dialog.
 */
#include "TFormImportUserBouquets.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "ui_TFormImportUserBouquets.h"

namespace kestrova::ui {

namespace {

// Caller name for the translations made here; ztLngTrns and DialogPort share it, so that the
// dialog's own texts and the import's messages are looked up under the same window.
constexpr const char* kWindow = "FormImportUserBouquets";
constexpr const char* kUnavailable = "----";

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// 0x00BBGGRR as the settings keep colours.
QColor StoredColour(int c) {
    // QColor takes red, green, blue, and red is the lowest byte: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

// The program's person with the dialog as the caller of every translated message.
class TFormImportUserBouquets::DialogPort : public UiPort {
  public:
    DialogPort(UiPort& port, const Translator& translator) : port_(port), translator_(translator) {}
    void log(char severity, std::string_view text) override { port_.log(severity, text); }
    // The one method that does not simply forward: it translates with kWindow as the caller
    // instead of asking port_, while boxes, log and progress still go to the program's own port.
    std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) override {
        return translator_.ztLngTrns(kWindow, english, args);
    }
    void message(BoxKind kind, std::string_view text) override { port_.message(kind, text); }
    Answer ask(BoxKind kind, std::string_view text, Buttons buttons) override {
        return port_.ask(kind, text, buttons);
    }
    bool inputBox(std::string_view caption, std::string_view prompt, std::string& value) override {
        return port_.inputBox(caption, prompt, value);
    }
    bool selectDir(std::string& folder, bool allowCreate) override {
        return port_.selectDir(folder, allowCreate);
    }
    void showWait(WaitCommand cmd, int min, int max, int pos) override { port_.showWait(cmd, min, max, pos); }
    void setStatusPanel(int panel, std::string_view text) override { port_.setStatusPanel(panel, text); }
    void setToolbarEnabled(bool enabled) override { port_.setToolbarEnabled(enabled); }
    void processEvents() override { port_.processEvents(); }

  private:
    UiPort& port_;
    const Translator& translator_;
};

TFormImportUserBouquets::TFormImportUserBouquets(FileSet& set, UiPort& port, const Config& config,
                                                 const Translator& translator, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormImportUserBouquets>()),
      set_(set),
      port_(port),
      config_(config),
      translator_(translator),
      dialogPort_(std::make_unique<DialogPort>(port, translator)) {
    ui_->setupUi(this);
    setModal(true);
    connect(ui_->bProcess, &QPushButton::clicked, this, &TFormImportUserBouquets::bProcessClick);
    connect(ui_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->bCheckAll, &QPushButton::clicked, this, &TFormImportUserBouquets::bCheckAllClick);
    connect(ui_->bUncheckAll, &QPushButton::clicked, this, &TFormImportUserBouquets::bUncheckAllClick);
    connect(ui_->bRefresh, &QPushButton::clicked, this, &TFormImportUserBouquets::ListUserBouquetFiles);
    connect(ui_->lvFavs, &QTreeWidget::itemDoubleClicked, this, &TFormImportUserBouquets::lvFavsDblClick);
    connect(ui_->lvFavs, &QTreeWidget::itemChanged, this, &TFormImportUserBouquets::rowChanged);
    connect(ui_->lvFavs, &QWidget::customContextMenuRequested, this, &TFormImportUserBouquets::contextMenu);
    // Lets eventFilter see the space bar before the list handles it.
    ui_->lvFavs->installEventFilter(this);
    FormCreate();
}

// Defined here, where the form class and DialogPort are complete types, as the unique_ptr members
// need for deleting them.
TFormImportUserBouquets::~TFormImportUserBouquets() = default;

std::string TFormImportUserBouquets::ztLngTrns(std::string_view english,
                                               std::initializer_list<std::string_view> args) const {
    return translator_.ztLngTrns(kWindow, english, args);
}

void TFormImportUserBouquets::FormCreate() {
    auto set = [this](QAbstractButton* b, const char* english) { b->setText(Text(ztLngTrns(english))); };
    set(ui_->bProcess, "Process");
    set(ui_->bCancel, "Cancel");
    set(ui_->bCheckAll, "Check All");
    set(ui_->bUncheckAll, "Uncheck All");
    set(ui_->bRefresh, "Refresh the filelist");
    ui_->lHint->setText(
        Text(ztLngTrns("Uncheck the files you don't want to process! (spacebar also checks / unchecks)")));
    ui_->lHint->setTextFormat(Qt::PlainText);
}

bool TFormImportUserBouquets::execute(const std::string& folder) {
    // Must be set before exec(), because the show event lists this folder.
    favDir_ = folder;
    return exec() == QDialog::Accepted;
}

void TFormImportUserBouquets::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The group title contains the folder, which is not yet known when the constructor runs
// FormCreate, so these texts are set on showing.
void TFormImportUserBouquets::FormShow() {
    setWindowTitle(Text(ztLngTrns("Import individual User Bouquets")));
    ui_->lvFavs->setHeaderLabels({Text(ztLngTrns("Filename")), Text(ztLngTrns("User Bouquet name")),
                                  Text(ztLngTrns("TV/Radio")), Text(ztLngTrns("Filedate")),
                                  Text(ztLngTrns("Size"))});
    ui_->gbFiles->setTitle(
        Text(ztLngTrns("User Bouquet files (*.tv and *.radio) in directory %", {favDir_})));
    ListUserBouquetFiles();
}

// Reads the folder again and rebuilds rows_ and the tree, so ticks the user changed before a
// refresh are lost. The call below names the namespace because the plain name would find this
// method.
void TFormImportUserBouquets::ListUserBouquetFiles() {
    // File-name order as the system compares names: case-sensitive and locale-aware.
    rows_ = kestrova::ListUserBouquetFiles(favDir_, config_.Transliteration,
                                           [](const std::string& a, const std::string& b) {
                                               return QString::localeAwareCompare(Text(a), Text(b)) < 0;
                                           });
    const QLocale locale;
    // Writing to an item emits itemChanged. Without the flag rowChanged would run for the first
    // setText, find no tick on the new item yet and clear the row's checked value.
    filling_ = true;
    QTreeWidget* list = ui_->lvFavs;
    list->clear();
    for (const UserBouquetFileRow& r : rows_) {
        // A new item with the list as parent goes to the end, which keeps item and rows_ index
        // equal.
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, Text(r.fileName));
        const bool open = r.state != UserBouquetFileState::OpenError;
        switch (r.state) {
            case UserBouquetFileState::Valid:
                item->setText(1, Text(r.bouquetName));
                item->setText(2, Text(ztLngTrns(r.kind == BouquetKind::Radio ? "Radio" : "TV")));
                break;
            case UserBouquetFileState::OpenError:
                item->setText(1, Text(ztLngTrns("** Open error")));
                item->setText(2, kUnavailable);
                break;
            case UserBouquetFileState::NotBouquet:
                item->setText(1, Text(ztLngTrns("** Not a User Bouquet file")));
                item->setText(2, kUnavailable);
                break;
        }
        // A file that could not be opened shows dashes for date and size; one that is no bouquet
        // still shows both where they are known.
        item->setText(3, open && r.modified ? locale.toString(QDateTime::fromSecsSinceEpoch(*r.modified),
                                                              QLocale::ShortFormat)
                                            : QString(kUnavailable));
        item->setText(
            4, open && r.size ? locale.toString(static_cast<qulonglong>(*r.size)) : QString(kUnavailable));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        // Built up from bare flags because a new item is user-checkable by default; a row that
        // cannot be imported stays selectable, but its box cannot be clicked.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (r.importable()) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
    }
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
    filling_ = false;
    showChecks();
}

// Ticks and colours of every row from rows_: even rows (from 0) in the row colour, odd rows in
// the list's own; black text on ticked rows, grey on the others.
void TFormImportUserBouquets::showChecks() {
    // A plain flag, not a counter: it is false again on return, so a caller must have finished its
    // own filling before.
    filling_ = true;
    QTreeWidget* list = ui_->lvFavs;
    const QBrush even(StoredColour(config_.RowColor)), odd(list->palette().base());
    const QBrush ticked(Qt::black), unticked(QColor(160, 160, 164));
    for (int i = 0; i < list->topLevelItemCount() && i < static_cast<int>(rows_.size()); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const bool checked = rows_[static_cast<size_t>(i)].checked;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        for (int c = 0; c < list->columnCount(); ++c) {
            item->setBackground(c, i % 2 == 0 ? even : odd);
            item->setForeground(c, checked ? ticked : unticked);
        }
    }
    filling_ = false;
}

void TFormImportUserBouquets::rowChanged(QTreeWidgetItem* item) {
    if (filling_) return;
    int i = ui_->lvFavs->indexOfTopLevelItem(item);
    if (i < 0 || i >= static_cast<int>(rows_.size())) return;
    UserBouquetFileRow& r = rows_[static_cast<size_t>(i)];
    // A row that cannot be imported ends up unticked whatever the item says; showChecks then
    // brings box and text colour in line.
    r.checked = r.importable() && item->checkState(0) == Qt::Checked;
    showChecks();
}

// Leaves painting to the caller, so several rows can change before one showChecks. Index -1, which
// indexOfTopLevelItem gives when there is no such item, changes nothing.
void TFormImportUserBouquets::toggle(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    UserBouquetFileRow& r = rows_[static_cast<size_t>(row)];
    if (r.importable()) r.checked = !r.checked;
}

void TFormImportUserBouquets::lvFavsDblClick() {
    toggle(ui_->lvFavs->indexOfTopLevelItem(ui_->lvFavs->currentItem()));
    showChecks();
}

// Each selected row flips on its own: of two selected rows, one ticked and one not, the ticks
// change places.
void TFormImportUserBouquets::toggleSelected() {
    for (QTreeWidgetItem* item : ui_->lvFavs->selectedItems())
        toggle(ui_->lvFavs->indexOfTopLevelItem(item));
    showChecks();
}

bool TFormImportUserBouquets::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only a key event may be read as QKeyEvent.
    if (watched == ui_->lvFavs && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleSelected();
        return true;  // consumed: the list's own toggle of the current row would undo it
    }
    return QDialog::eventFilter(watched, event);
}

void TFormImportUserBouquets::contextMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(Text(ztLngTrns("Check all for processing")), this,
                   &TFormImportUserBouquets::bCheckAllClick);
    menu.addAction(Text(ztLngTrns("Uncheck all for processing")), this,
                   &TFormImportUserBouquets::bUncheckAllClick);
    // The position is in viewport coordinates, which start below the header, so it is mapped from
    // the viewport and not from the list.
    menu.exec(ui_->lvFavs->viewport()->mapToGlobal(pos));
}

void TFormImportUserBouquets::bCheckAllClick() {
    CheckAllRows(rows_);
    showChecks();
}

void TFormImportUserBouquets::bUncheckAllClick() {
    UncheckAllRows(rows_);
    showChecks();
}

void TFormImportUserBouquets::bProcessClick() {
    ExchangeOptions options;
    options.fileOptions = config_.fileSetOptions();
    options.ShowResultMsg = config_.ShowResultMsg;
    // Takes dialogPort_ so that texts the import translates are looked up under this window.
    // Options not set above keep the defaults of ExchangeOptions.
    ImportUserBouquetFiles(set_, favDir_, rows_, options, *dialogPort_);
    accept();
}

}  // namespace kestrova::ui
