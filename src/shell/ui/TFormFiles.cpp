/*
 * Shows a set's files in a checkable list with the stamps of the current, backup and original
 * copies, and restores the checked ones. FormShow fills rows_ through ListSetFiles and then makes
 * one list item per row, so an item's position in the list is also its index in rows_; neither may
 * be sorted without the other. A tick goes from the item into rows_ through itemChanged, and rows_
 * is what restore hands to RestoreSetFiles. filling_ is set while the code itself changes items,
 * so that those changes are not taken for the user's.
 */
#include "TFormFiles.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include "ui_TFormFiles.h"

namespace kestrova::ui {

namespace {

QString FromBytes(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Handed to ListSetFiles as its date formatter. The epoch seconds become local time, written in
// the short form of the default locale.
std::string DateText(int64_t mtime) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(mtime);
    return QLocale().toString(t, QLocale::ShortFormat).toStdString();
}

// Stored colours are 0x00BBGGRR.
QColor StoredColor(uint32_t c) {
    // The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                  static_cast<int>((c >> 16) & 0xff));
}

// The order is that of the columns filled in FormShow, and paintRow picks its colours by the same
// numbers, so all three must change together.
const char* const kColumnTitles[] = {"Filename",    "Date",          "Size",         "Backup Date",
                                     "Backup Size", "Original Date", "Original Size"};

}  // namespace

TFormFiles::TFormFiles(SetSession& session, UiPort& port, const Translator& translator, uint32_t rowColor,
                       QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormFiles>()),
      session_(session),
      port_(port),
      translator_(translator),
      rowColor_(rowColor) {
    ui_->setupUi(this);
    ui_->lvFiles->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui_->bRestToLBU, &QPushButton::clicked, this, [this] { bRestToLBUClick(); });
    connect(ui_->bRestToOrg, &QPushButton::clicked, this, [this] { bRestToOrgClick(); });
    connect(ui_->bBack, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->lvFiles, &QTreeWidget::itemChanged, this, &TFormFiles::itemChanged);
    connect(ui_->lvFiles, &QTreeWidget::itemDoubleClicked, this, &TFormFiles::itemDoubleClicked);
}

TFormFiles::~TFormFiles() = default;

QTreeWidget* TFormFiles::list() const {
    return ui_->lvFiles;
}

QLabel* TFormFiles::directoryLabel() const {
    return ui_->lDir;
}

std::string TFormFiles::ztLngTrns(std::string_view english) const {
    return translator_.ztLngTrns("FormFiles", english);
}

void TFormFiles::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormFiles::FormShow() {
    setWindowTitle(FromBytes(ztLngTrns("Kestrova File Info and Restore")));
    QStringList titles;
    for (const char* t : kColumnTitles)
        titles << FromBytes(ztLngTrns(t));
    ui_->lvFiles->setHeaderLabels(titles);
    ui_->lNote->setText(
        FromBytes(ztLngTrns("If Date/Size are green, the backup or original file differs from the current "
                            "and can be restored to")));
    ui_->bRestToLBU->setText(FromBytes(ztLngTrns("Restore checked files to last backup")));
    ui_->bRestToOrg->setText(FromBytes(ztLngTrns("Restore checked files to original")));
    ui_->bBack->setText(FromBytes(ztLngTrns("Back")));

    const FileSet& set = session_.set();
    // The captions above are set even without a folder; the directory label, rows_ and the items
    // keep their former content.
    if (set.Dir.empty()) return;
    ui_->lDir->setText(FromBytes(ztLngTrns("Directory: ") + set.Dir));
    rows_ = ListSetFiles(set, DateText);

    filling_ = true;
    ui_->lvFiles->clear();
    const QString na = FromBytes(ztLngTrns("n/a"));
    // A copy that does not exist shows the translated "n/a" in both its columns.
    auto date = [&na](const FileStamp& s) { return s.exists ? FromBytes(s.date) : na; };
    auto size = [&na](const FileStamp& s) {
        return s.exists ? QLocale().toString(static_cast<qulonglong>(s.size)) : na;
    };
    for (const FileInfoRow& row : rows_) {
        auto* item = new QTreeWidgetItem(ui_->lvFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, FromBytes(row.name));
        item->setText(1, date(row.current));
        item->setText(2, size(row.current));
        item->setText(3, date(row.backup));
        item->setText(4, size(row.backup));
        item->setText(5, date(row.original));
        item->setText(6, size(row.original));
        for (int c = 2; c < 7; c += 2)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        paintRow(i);
    filling_ = false;
}

void TFormFiles::paintRow(int index) {
    QTreeWidgetItem* item = ui_->lvFiles->topLevelItem(index);
    if (!item) return;
    const FileInfoRow& row = rows_[static_cast<size_t>(index)];
    const QColor black(Qt::black), grey(Qt::gray), green(0, 128, 0);
    const QColor back =
        index % 2 == 0 ? StoredColor(rowColor_) : ui_->lvFiles->palette().color(QPalette::Base);
    const FileStamp* stamps[] = {&row.current, &row.current,  &row.backup,
                                 &row.backup,  &row.original, &row.original};
    // The last matching rule wins: the tick gives black or grey, a differing copy turns green, and
    // a missing copy is grey whatever else holds. Column 0 is the name and has no stamp, hence c -
    // 1: column 4, the backup size, reads stamps[3], the backup.
    for (int c = 0; c < 7; ++c) {
        QColor fg = row.checked ? black : grey;
        if (c >= 3 && c <= 4 && row.backupDiffers()) fg = green;
        if (c >= 5 && row.originalDiffers()) fg = green;
        if (c >= 1 && !stamps[c - 1]->exists) fg = grey;
        item->setForeground(c, fg);
        item->setBackground(c, back);
    }
}

void TFormFiles::itemChanged(QTreeWidgetItem* item, int column) {
    if (filling_ || column != 0) return;
    const int index = ui_->lvFiles->indexOfTopLevelItem(item);
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
    rows_[static_cast<size_t>(index)].checked = item->checkState(0) == Qt::Checked;
    // Setting the brushes of column 0 raises itemChanged for that column again; without the flag
    // this handler would be entered from its own painting.
    filling_ = true;
    paintRow(index);
    filling_ = false;
}

void TFormFiles::itemDoubleClicked(QTreeWidgetItem* item, int) {
    // The new check state raises itemChanged, which carries it into rows_ and repaints the row.
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TFormFiles::restore(RestoreKind kind) {
    if (!RestoreSetFiles(session_, rows_, kind, port_)) return false;
    // The stamps on show date from before the restore, so rows_ and the list are built again from
    // the reopened set.
    FormShow();
    return true;
}

bool TFormFiles::bRestToLBUClick() {
    return restore(RestoreKind::LastBackup);
}

bool TFormFiles::bRestToOrgClick() {
    return restore(RestoreKind::Original);
}

void runFileInfo(QWidget* parent, SetSession& session, UiPort& port, const Translator& translator,
                 uint32_t rowColor) {
    if (!session.loaded()) return;
    TFormFiles dialog(session, port, translator, rowColor, parent);
    dialog.exec();
}

}  // namespace kestrova::ui
