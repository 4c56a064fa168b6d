/*
 * Lets the user edit the transponders of satellites.xml in a modal grid and writes them back on
 * Save. The rows are copied from set_.cdsSatXML into the model, changed there, and returned to the
 * set only after a successful write. One row at a time can be in editing, and leaveRow is the gate
 * that checks it before the cursor moves to another row, a row is inserted or moved, or the file
 * is saved. While the code itself moves the cursor, reverting_ keeps onCurrentChanged from running
 * that check again.
 */
#include "TFormEditSatXML.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <vector>

#include "BoxTexts.h"
#include "SatXmlModel.h"
#include "SatellitesXml.h"
#include "ui_TFormEditSatXML.h"

namespace kestrova::ui {

namespace {

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Abort, Escape and closing the box by its frame give Answer::Cancel. The text is shown as plain
// text, so a "<" in it is not read as markup.
Answer AskOkAbort(QWidget* parent, const std::string& text) {
    const StandardBoxTexts& t = CurrentBoxTexts();
    QMessageBox box(parent);
    box.setWindowTitle(BoxCaption(BoxKind::Error));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Critical);
    box.setText(Text(text));
    QPushButton* ok = box.addButton(t.ok, QMessageBox::AcceptRole);
    QPushButton* abort = box.addButton(t.abort, QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(abort);
    box.exec();
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

// The grid's delegate, which can hand an open cell editor's text to the row before a command
// that does not move the cursor (a popup entry, a button reached by a shortcut).
class CellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Remembers the editor the view opens. The override is const, hence the mutable member, and
    // the QPointer turns null by itself when the view deletes the widget.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        open_ = editor;
        return editor;
    }
    void finishEditing() {
        if (!open_ || !open_->isVisible()) return;
        QWidget* editor = open_;
        // Cleared before the signals, so a nested call finds no open editor. The commit has to
        // come before the close, which discards the widget with its text.
        open_ = nullptr;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

  private:
    mutable QPointer<QWidget> open_;
};

// Ties the wait cursor to a scope, so it is restored on an early exit or an exception too.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Titles and widths are looked up by column number, so both arrays must keep the order of the
// model's columns.
constexpr const char* kTitles[kSatXmlColumnCount] = {"Pos",   "Name",   "Freq",       "Pol",  "Symb", "FEC",
                                                     "Flags", "System", "Modulation", "ONID", "TSID"};
constexpr int kWidths[kSatXmlColumnCount] = {50, 230, 80, 35, 80, 35, 40, 55, 75, 50, 50};

}  // namespace

TFormEditSatXML::TFormEditSatXML(FileSet& set, std::string file, const SatXmlCommandOptions& options,
                                 UiPort& port, const Translator& translator, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormEditSatXML>()),
      model_(new SatXmlModel(this)),
      set_(set),
      file_(std::move(file)),
      options_(options),
      port_(port),
      translator_(translator) {
    ui_->setupUi(this);
    setModal(true);
    // The time is read when stamp is called, so the file gets the moment of saving and not that of
    // opening the dialog.
    stamp = [this] { return WriteStamp{options_.file.AppVersion, std::chrono::system_clock::now()}; };
    askOkAbort = [this](const std::string& text) { return AskOkAbort(this, text); };

    QTableView* grid = ui_->gridSatXML;
    grid->setModel(model_);
    grid->setItemDelegate(new CellDelegate(grid));
    // Fixed row heights: the view never measures the 15,000 rows of a full file.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    for (int c = 0; c < kSatXmlColumnCount; ++c)
        grid->setColumnWidth(c, kWidths[c]);
    grid->addAction(ui_->aInsert);
    grid->addAction(ui_->aInsertCopy);
    grid->addAction(ui_->aDelete);
    // setModel gives the grid a new selection model, so this connection has to follow it.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormEditSatXML::onCurrentChanged);
    connect(model_, &SatXmlModel::valueRefused, this, [this](const QString& text) {
        port_.message(BoxKind::Error, ztLngTrns("'%' is not a valid integer value", {text.toStdString()}));
    });

    connect(ui_->aInsert, &QAction::triggered, this, &TFormEditSatXML::insertTransponder);
    connect(ui_->aInsertCopy, &QAction::triggered, this, &TFormEditSatXML::insertCopyOfTransponder);
    connect(ui_->aDelete, &QAction::triggered, this, &TFormEditSatXML::deleteTransponder);
    connect(ui_->bUp, &QPushButton::clicked, this, &TFormEditSatXML::moveUp);
    connect(ui_->bDown, &QPushButton::clicked, this, &TFormEditSatXML::moveDown);
    connect(ui_->bReload, &QPushButton::clicked, this, &TFormEditSatXML::reloadTable);
    connect(ui_->bSave, &QPushButton::clicked, this, &TFormEditSatXML::save);
    connect(ui_->bCancel, &QPushButton::clicked, this, &TFormEditSatXML::reject);
    // Keeps Enter, pressed while working in the grid, from choosing Save or Cancel as the dialog's
    // automatic default button.
    ui_->bSave->setAutoDefault(false);
    ui_->bCancel->setAutoDefault(false);

    FormShow();
    showRows();
}

// Defined here, where the generated Ui class is complete, as deleting it requires.
TFormEditSatXML::~TFormEditSatXML() = default;

std::string TFormEditSatXML::ztLngTrns(std::string_view english,
                                       std::initializer_list<std::string_view> args) const {
    return translator_.ztLngTrns("FormEditSatXML", english, args);
}

void TFormEditSatXML::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui_->gridSatXML->setFocus();
}

// Sets the texts of the dialog, with the English wording as the key for the translation. The
// constructor calls it, so the titles are in place before the rows are loaded.
void TFormEditSatXML::FormShow() {
    setWindowTitle(Text(ztLngTrns("Edit: %", {file_})));
    QStringList titles;
    for (const char* t : kTitles)
        titles << Text(ztLngTrns(t));
    model_->setTitles(titles);
    for (auto [widget, text] : {std::pair{ui_->bReload, "Reload table"}, std::pair{ui_->bSave, "Save"},
                                std::pair{ui_->bCancel, "Cancel"}})
        widget->setText(Text(ztLngTrns(text)));
    ui_->bUp->setText(QString::fromUtf8("\u25B2"));
    ui_->bDown->setText(QString::fromUtf8("\u25BC"));
    ui_->aInsert->setText(Text(ztLngTrns("Insert transponder")));
    ui_->aInsertCopy->setText(Text(ztLngTrns("Insert copy of transponder")));
    ui_->aDelete->setText(Text(ztLngTrns("Delete transponder")));
    ui_->lCountCaption->setText(Text(ztLngTrns("Number of transponders in table:")));

    const std::vector<std::pair<const char*, std::vector<const char*>>> codes = {
        {"Polarization:", {"0: Horizontal", "1: Vertical", "2: Circular Left", "3: Circular Right"}},
        {"FEC:",
         {"0: Auto", "1: 1/2", "2: 2/3", "3: 3/4", "4: 5/6", "5: 7/8", "6: 8/9", "7: 3/5", "8: 4/5",
          "9: 9/10"}},
        {"Flags:", {"1: Network Scan", "2: Use BAT", "4: Use ONIT", "8: Skip NITs of known networks"}},
        {"System:", {"0: DVB-S", "1: DVB-S2"}},
        {"Modulation:", {"0: Auto", "1: QPSK", "2: 8PSK"}},
    };
    QString text;
    for (const auto& [caption, lines] : codes) {
        // The previous group already ended with a line break, so this one leaves an empty line
        // between groups; trimmed removes the break after the last.
        if (!text.isEmpty()) text += '\n';
        text += Text(ztLngTrns(caption)) + '\n';
        for (const char* line : lines)
            text += "  " + Text(ztLngTrns(line)) + '\n';
    }
    ui_->lCodes->setText(text.trimmed());
}

void TFormEditSatXML::showRows() {
    // Whatever was changed in the grid is replaced by the set's rows, so a caller that wants other
    // rows fills set_.cdsSatXML first.
    model_->load(set_.cdsSatXML.rows, SatXmlEncoding(set_.cdsSatXML));
    if (model_->rowCount() > 0) {
        reverting_ = true;
        ui_->gridSatXML->setCurrentIndex(model_->index(0, 0));
        reverting_ = false;
    }
    updateCount();
}

// Gives -1 when the grid has no current cell, as in an empty table.
int TFormEditSatXML::currentRow() const {
    return ui_->gridSatXML->currentIndex().row();
}

void TFormEditSatXML::setCurrentRow(int row) {
    const int column = std::max(ui_->gridSatXML->currentIndex().column(), 0);
    ui_->gridSatXML->setCurrentIndex(model_->index(row, column));
}

void TFormEditSatXML::updateCount() {
    ui_->lCount->setText(QString::number(model_->rowCount()));
}

// True means that no row is left waiting for a check and the caller may go on, even if the row was
// given up and the table is now one shorter. False means the row stays in editing and the caller
// must stop.
bool TFormEditSatXML::leaveRow() {
    // The text of an open cell has to reach the row first, or post would check the old value. The
    // cast relies on the delegate set in the constructor.
    static_cast<CellDelegate*>(ui_->gridSatXML->itemDelegate())->finishEditing();
    const SatXmlCheck check = model_->post();
    if (check.ok) {
        updateCount();
        return true;
    }
    const std::string text = ztLngTrns(check.message);
    // This kind of failure offers a way out: Abort gives the row up, Ok returns to it for
    // correction. Other failures are only reported, and the row stays in editing.
    if (check.allFields) {
        if (askOkAbort(text) == Answer::Cancel) {
            model_->cancel();
            updateCount();
            return true;
        }
        return false;
    }
    port_.message(BoxKind::Error, text);
    return false;
}

void TFormEditSatXML::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Moves within one row need no check, so the cells of a row can be filled in turn while it is
    // still incomplete.
    if (reverting_ || !previous.isValid() || current.row() == previous.row()) return;
    const int editing = model_->rows().editing();
    if (editing < 0) return;
    const int rowsBefore = model_->rowCount();
    if (leaveRow()) {
        // A new row given up has gone: the cursor stays where the user put it.
        if (model_->rowCount() < rowsBefore && current.row() > editing) {
            // The index still counts the removed row: with new row 2 given up on a click on row 5,
            // the clicked row is now 4.
            reverting_ = true;
            ui_->gridSatXML->setCurrentIndex(model_->index(current.row() - 1, current.column()));
            reverting_ = false;
        }
        return;
    }
    // The row stays in editing: the cursor goes back to it.
    reverting_ = true;
    ui_->gridSatXML->setCurrentIndex(model_->index(editing, std::max(previous.column(), 0)));
    reverting_ = false;
}

void TFormEditSatXML::insertTransponder() {
    // Comes before the current row is read, because giving up a new row shifts the rows below it.
    if (!leaveRow()) return;
    // In an empty table the current row is -1 and the new row goes in at 0.
    const int at = std::max(currentRow(), 0);
    model_->insertEmpty(at);
    reverting_ = true;
    ui_->gridSatXML->setCurrentIndex(model_->index(at, 0));
    reverting_ = false;
    updateCount();
}

void TFormEditSatXML::insertCopyOfTransponder() {
    const int at = currentRow();
    if (at < 0 || !leaveRow()) return;
    // leaveRow may have removed the row itself. If it was row 4 of five, row 3 is copied instead;
    // if it was the sole row, the result is -1 and nothing is copied.
    const int row = std::min(at, model_->rowCount() - 1);
    if (row < 0) return;
    model_->insertCopy(row);
    reverting_ = true;
    ui_->gridSatXML->setCurrentIndex(model_->index(row, 0));
    reverting_ = false;
    updateCount();
}

// The row is not checked first, since its contents are about to go: an incomplete row can be
// deleted without correcting it.
void TFormEditSatXML::deleteTransponder() {
    const int at = currentRow();
    if (at < 0 || at >= model_->rowCount()) return;
    if (options_.ConfirmDelete &&
        port_.ask(BoxKind::Question, ztLngTrns("Are you sure you want to delete this transponder?"),
                  Buttons::YesNo) != Answer::Yes)
        return;
    // Set before the removal, because taking out the current row makes the view move its cursor,
    // which would start the row check in the middle of the change.
    reverting_ = true;
    model_->remove(at);
    if (model_->rowCount() > 0)
        ui_->gridSatXML->setCurrentIndex(model_->index(std::min(at, model_->rowCount() - 1), 0));
    reverting_ = false;
    updateCount();
}

void TFormEditSatXML::moveUp() {
    const int at = currentRow();
    if (at <= 0 || !leaveRow()) return;
    // The model tests the range again, as leaveRow can have shortened the table: if row 4 of five
    // was new and given up, there is no row 4 left to move.
    if (!model_->moveUp(at)) return;
    reverting_ = true;
    // The cursor goes with the moved row, so repeated clicks carry the same transponder further.
    setCurrentRow(at - 1);
    reverting_ = false;
}

void TFormEditSatXML::moveDown() {
    const int at = currentRow();
    // The last row has none below to change places with, so the command ends before the row is
    // checked.
    if (at < 0 || at + 1 >= model_->rowCount() || !leaveRow()) return;
    if (!model_->moveDown(at)) return;
    reverting_ = true;
    setCurrentRow(at + 1);
    reverting_ = false;
}

void TFormEditSatXML::reloadTable() {
    // The row in editing is dropped without a check, since the file's contents are to replace it.
    // If the read fails, the grid keeps its other rows.
    model_->cancel();
    const SatXmlReadResult read = ReadSatXML(file_, set_.cdsSatXML, port_);
    if (!read.ok) {
        port_.message(BoxKind::Error, read.error);
        return;
    }
    showRows();
}

bool TFormEditSatXML::save() {
    if (!leaveRow()) return false;
    std::string error;
    int written = 0;
    {
        // The inner scope ends the wait cursor before an error box can open.
        WaitCursor wait;
        SatXmlTable table;
        // The model holds rows only, so the header comes from the table that was read.
        table.header = set_.cdsSatXML.header;
        table.rows = model_->rows().toTable();
        written = WriteSatXML(file_, table, options_.file, stamp(), port_, &error);
        // Zero or more means written. The set takes the new table only then, so after a failed
        // write it still has its former rows and the dialog stays open with the edits.
        if (written >= 0) set_.cdsSatXML = std::move(table);
    }
    if (written < 0) {
        port_.log('e', error);
        port_.message(BoxKind::Error, error);
        return false;
    }
    accept();
    return true;
}

// Reached by the Cancel button and by Escape. Edits already accepted into the model are not copied
// to the set and go with the dialog.
void TFormEditSatXML::reject() {
    model_->cancel();
    QDialog::reject();
}

}  // namespace kestrova::ui
