/*
 * Edits one translation file in a list of entries with two text boxes below, the translation and
 * the English original. The model holds the entries; the list shows those the filters let through,
 * and each list row carries the index of its entry. Typed text lives only in the translation box
 * until leaveRow stores it, so the code commits the row before it rebuilds the list, saves or asks
 * about unsaved changes. The Open command and closing go through askToSave, where a cancel or a
 * failed save stops the action.
 */
#include "TFormLanguageTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "SettingsStore.h"

namespace kestrova::ui {

namespace {

const QString kFolderSetting = QStringLiteral("LanguageTool/Language files directory");
// Column 0 keeps the entry's index in the model under this role, as a row's position changes with
// sorting and filtering. Qt::UserRole itself holds the state letter set by paintRow.
constexpr int kIndexRole = Qt::UserRole + 1;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* Plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Left to itself a QLabel guesses the format, and text from a file that looks like markup
    // would be rendered instead of shown.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Sorts by the clicked column's text without regard to case.
class Row : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TFormLanguageTool::TFormLanguageTool(SettingsStore& store, int rowColor, const QString& defaultFolder,
                                     QWidget* parent)
    : QDialog(parent), store_(store), rowColor_(rowColor), defaultFolder_(defaultFolder) {
    setObjectName(QStringLiteral("FormLanguageTool"));
    setWindowTitle(QStringLiteral("Language Tool"));
    // windowTitle() is read when the box opens, so the caption names the open file and carries its
    // changed mark.
    askSave = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    error = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    info = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    aOpen_ = bar->addAction(QStringLiteral("Open"));
    aSave_ = bar->addAction(QStringLiteral("Save"));
    aScan_ = bar->addAction(QStringLiteral("Scan"));
    aExit_ = bar->addAction(QStringLiteral("Exit"));
    aSave_->setEnabled(false);
    // The scan of the sources is the build's job (kestrova_message_scan); not offered here.
    aScan_->setVisible(false);
    layout->addWidget(bar);

    auto* head = new QFormLayout;
    lVersion_ = Plain(QStringLiteral("Unknown"), this);
    lTDate_ = Plain(QStringLiteral("Unknown"), this);
    lEDate_ = Plain(QStringLiteral("Unknown"), this);
    head->addRow(Plain(QStringLiteral("This language file belongs to Kestrova version:"), this), lVersion_);
    head->addRow(Plain(QStringLiteral("The translation was last saved at:"), this), lTDate_);
    head->addRow(Plain(QStringLiteral("The English file is dated:"), this), lEDate_);
    layout->addLayout(head);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* items = new QGroupBox(QStringLiteral("Items in original file (English.lng)"), split);
    auto* itemsLayout = new QVBoxLayout(items);
    lvLF_ = new QTreeWidget(items);
    lvLF_->setObjectName(QStringLiteral("lvLF"));
    lvLF_->setRootIsDecorated(false);
    lvLF_->setUniformRowHeights(true);
    lvLF_->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Module"), QStringLiteral("Component"),
                            QStringLiteral("Property"), QStringLiteral("Text")});
    lvLF_->header()->setSortIndicatorShown(true);
    lvLF_->header()->setSectionsClickable(true);
    itemsLayout->addWidget(lvLF_);

    auto* translation = new QGroupBox(QStringLiteral("Translation"), split);
    auto* tLayout = new QGridLayout(translation);
    tLayout->addWidget(Plain(QStringLiteral("Translated text"), translation), 0, 0);
    tLayout->addWidget(Plain(QStringLiteral("Original text (English.lng)"), translation), 0, 1);
    mT_ = new QPlainTextEdit(translation);
    mT_->setObjectName(QStringLiteral("mT"));
    mO_ = new QPlainTextEdit(translation);
    mO_->setObjectName(QStringLiteral("mO"));
    mO_->setReadOnly(true);
    tLayout->addWidget(mT_, 1, 0);
    tLayout->addWidget(mO_, 1, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    auto* totals = new QGroupBox(QStringLiteral("Totals"), this);
    auto* totalsLayout = new QFormLayout(totals);
    lEnglish_ = Plain(QStringLiteral("0"), totals);
    lTranslated_ = Plain(QStringLiteral("0"), totals);
    lDisplayed_ = Plain(QStringLiteral("0"), totals);
    totalsLayout->addRow(Plain(QStringLiteral("English entries:"), totals), lEnglish_);
    totalsLayout->addRow(Plain(QStringLiteral("Translated entries:"), totals), lTranslated_);
    totalsLayout->addRow(Plain(QStringLiteral("Displayed entries:"), totals), lDisplayed_);
    bottom->addWidget(totals);
    auto* show = new QGroupBox(QStringLiteral("Show entries"), this);
    auto* showLayout = new QGridLayout(show);
    // The order is a contract with bRebuildClick, which reads filters_ by these positions.
    const char* names[5] = {"Translated", "With identical text", "Not translated", "Screen values",
                            "Messages"};
    for (int i = 0; i < 5; ++i) {
        filters_[i] = new QCheckBox(QLatin1String(names[i]), show);
        filters_[i]->setChecked(true);
        // Three boxes to a column: box 2 lands at row 2, column 0, and box 4 at row 1, column 1,
        // which leaves row 2, column 1 for the Rebuild button.
        showLayout->addWidget(filters_[i], i % 3, i / 3);
    }
    auto* rebuild = new QPushButton(QStringLiteral("Rebuild"), show);
    showLayout->addWidget(rebuild, 2, 1);
    bottom->addWidget(show, 1);
    layout->addLayout(bottom);

    connect(aOpen_, &QAction::triggered, this, &TFormLanguageTool::aOpenExecute);
    connect(aSave_, &QAction::triggered, this, &TFormLanguageTool::aSaveExecute);
    connect(aExit_, &QAction::triggered, this, &TFormLanguageTool::close);
    connect(rebuild, &QPushButton::clicked, this, &TFormLanguageTool::bRebuildClick);
    connect(lvLF_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (filling_) return;
                // The old row is stored first, because selectRow overwrites the box its text is
                // read from.
                if (before) leaveRow(before);
                selectRow(now);
            });
    connect(lvLF_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting is ascending at each click, also at a second one on the same header. The
        // selected row moves with the sort, so it is scrolled back into view.
        lvLF_->sortItems(column, Qt::AscendingOrder);
        if (lvLF_->currentItem()) lvLF_->scrollToItem(lvLF_->currentItem());
    });
    resize(900, 700);
}

TFormLanguageTool::~TFormLanguageTool() = default;

void TFormLanguageTool::updateTitle() {
    QString title = QStringLiteral("Language Tool");
    if (model_.isOpen()) title += QStringLiteral(": ") + Q(model_.activeFile());
    if (model_.changed()) title += QStringLiteral(" (Changed)");
    setWindowTitle(title);
    aSave_->setEnabled(model_.changed());
}

void TFormLanguageTool::updateTotals() {
    lEnglish_->setText(QString::number(model_.entries().size()));
    lTranslated_->setText(QString::number(model_.translationLineCount()));
    lDisplayed_->setText(QString::number(lvLF_->topLevelItemCount()));
}

// True means the caller may go on. Without changes nothing is asked; Yes passes on the result of
// the save, so a failed save stops the caller just as Cancel does. No leaves the changes in the
// model, so someone who then cancels the file dialog of Open still has them.
bool TFormLanguageTool::askToSave(const QString& question) {
    if (!model_.changed()) return true;
    const int a = askSave(QStringLiteral("There are unsaved changes.\n\n") + question);
    if (a == QMessageBox::Cancel) return false;
    if (a == QMessageBox::Yes) return aSaveExecute();
    return true;
}

void TFormLanguageTool::aOpenExecute() {
    // The model learns of text in the box only through a commit; without it askToSave could find
    // nothing changed and skip the question.
    commitRow();
    if (!askToSave(QStringLiteral("Do you want save them before opening a new language file?"))) return;
    QString folder = store_.readString(kFolderSetting, QString(), false);
    if (folder.isEmpty()) folder = defaultFolder_;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Locate Language files"), folder,
                                                      QStringLiteral("Language files (*.lng)"));
    if (!path.isEmpty()) openFile(path);
}

// The file is read into a separate model, so a refused one leaves the open translation as it is.
// Success replaces model_ without asking about unsaved changes, so a caller has to settle those
// first, as aOpenExecute does.
bool TFormLanguageTool::openFile(const QString& path) {
    std::string why;
    LanguageToolModel next;
    const auto r = next.open(path.toStdString(), &why);
    if (r == LanguageToolModel::OpenResult::IsEnglishFile) {
        error(
            QStringLiteral("You can't open the English language file since that file is the base for all "
                           "language files"));
        return false;
    }
    if (r == LanguageToolModel::OpenResult::EnglishMissing) {
        error(QStringLiteral(
            "The file \"English.lng\" is missing in the directory of the language file you "
            "selected.\nYou have to have the English file in the same directory as the language "
            "file you want to edit!"));
        return false;
    }
    if (r == LanguageToolModel::OpenResult::Unreadable) {
        error(QStringLiteral("The language file could not be read: ") + Q(why));
        return false;
    }
    // Only a file that could be opened sets the folder offered next time.
    store_.writeString(kFolderSetting, QFileInfo(path).absolutePath());
    store_.sync();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_ = std::move(next);
    // The rebuild below starts with a commit. A row still marked current would then write its old
    // text into the new model at an unrelated index.
    current_ = nullptr;
    lVersion_->setText(Q(model_.version()));
    lEDate_->setText(Q(model_.englishDate()));
    lTDate_->setText(Q(model_.translationDate()));
    for (QCheckBox* box : filters_)
        box->setChecked(true);
    bRebuildClick();
    aScan_->setEnabled(true);
    updateTitle();
    // Override cursors stack, and bRebuildClick sets and restores one of its own, so this call
    // ends just the one set above; the box below then appears with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (model_.markedAtOpen() > 0)
        info(QString::number(model_.markedAtOpen()) + QStringLiteral(" messages set to <not used anymore>"));
    return true;
}

void TFormLanguageTool::paintRow(QTreeWidgetItem* item) {
    const size_t index = item->data(0, kIndexRole).toULongLong();
    const char state = model_.entries()[index].state;
    QColor colour;
    if (state == 'n') {
        colour = QColor(Qt::red);
    } else if (state == 's') {
        colour = QColor(0xFF, 0x9F, 0x40);
    } else {
        // The stored colour is 0x00BBGGRR, so 0x00F0E8E0 gives red 0xE0, green 0xE8 and blue 0xF0.
        // Odd positions take it; even ones take the list's base colour less one per channel, so
        // 255 becomes 254 and 0 stays 0.
        const QColor row(rowColor_ & 0xFF, (rowColor_ >> 8) & 0xFF, (rowColor_ >> 16) & 0xFF);
        const QColor list = lvLF_->palette().color(QPalette::Base);
        const int at = lvLF_->indexOfTopLevelItem(item);
        colour = at % 2 ? row
                        : QColor::fromRgb(qMax(0, list.red() - 1), qMax(0, list.green() - 1),
                                          qMax(0, list.blue() - 1));
    }
    for (int c = 0; c < 5; ++c)
        item->setBackground(c, colour);
    item->setData(0, Qt::UserRole, QChar::fromLatin1(state));
}

void TFormLanguageTool::bRebuildClick() {
    // The commit comes while current_ still points at a live row, and before the filters are
    // applied, so they work on the entry as it was last edited.
    commitRow();
    filling_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lvLF_->clear();
    // clear() has deleted the rows, so the pointer would dangle.
    current_ = nullptr;
    LanguageFilter f;
    f.translated = filters_[0]->isChecked();
    f.identical = filters_[1]->isChecked();
    f.notTranslated = filters_[2]->isChecked();
    f.screenValues = filters_[3]->isChecked();
    f.messages = filters_[4]->isChecked();
    QList<QTreeWidgetItem*> rows;
    for (size_t i : model_.visible(f)) {
        const LanguageEntry& e = model_.entries()[i];
        auto* item = new Row(QStringList{QString(QChar::fromLatin1(e.type)), Q(e.window), Q(e.component),
                                         Q(e.property), Q(e.english)});
        item->setData(0, kIndexRole, static_cast<qulonglong>(i));
        rows.append(item);
    }
    // paintRow asks the list for the row's position, so the rows go in before they are painted.
    lvLF_->addTopLevelItems(rows);
    for (QTreeWidgetItem* item : rows)
        paintRow(item);
    mT_->clear();
    mO_->clear();
    mtSave_.clear();
    filling_ = false;
    updateTotals();
    QApplication::restoreOverrideCursor();
}

void TFormLanguageTool::selectRow(QTreeWidgetItem* item) {
    current_ = item;
    if (!item) {
        mT_->clear();
        mO_->clear();
        mtSave_.clear();
        return;
    }
    const size_t index = item->data(0, kIndexRole).toULongLong();
    mO_->setPlainText(Q(LanguageToolModel::ShownText(model_.entries()[index].english)));
    mT_->setPlainText(Q(model_.translationText(index)));
    // Read back from the box and not from the model, since a text box may change line breaks, and
    // leaveRow would take that for an edit.
    mtSave_ = mT_->toPlainText();
}

void TFormLanguageTool::leaveRow(QTreeWidgetItem* item) {
    // The text in the box belongs to current_ alone; storing it for another row would overwrite
    // that row's translation.
    if (!item || item != current_) return;
    const QString text = mT_->toPlainText().trimmed();
    // Blanks at either end do not count as a change and are not stored: typing "Open " over "Open"
    // leaves the model as it was.
    if (text == mtSave_.trimmed()) return;
    const size_t index = item->data(0, kIndexRole).toULongLong();
    if (model_.store(index, text.toStdString()) == LanguageToolModel::StoreResult::InvalidTilde) {
        error(QStringLiteral("Invalid character \"~\" used in translation."));
        return;
    }
    // The colour follows the entry's state, which the store may have changed. The row stays listed
    // even if the filters would now hide it; Rebuild applies them.
    paintRow(item);
    mtSave_ = text;
    updateTitle();
    updateTotals();
}

bool TFormLanguageTool::commitRow() {
    if (current_) leaveRow(current_);
    return true;
}

bool TFormLanguageTool::aSaveExecute() {
    if (!model_.isOpen()) return false;
    commitRow();
    std::string why;
    if (!model_.save(&why)) {
        error(QStringLiteral("The language file could not be saved: ") + Q(why));
        return false;
    }
    lTDate_->setText(Q(model_.translationDate()));
    updateTitle();
    return true;
}

bool TFormLanguageTool::confirmClose() {
    commitRow();
    return askToSave(QStringLiteral("Do you want save them before closing this application?"));
}

void TFormLanguageTool::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    // QDialog's own close rejects the dialog: answered already, not asked again.
    confirmed_ = true;
    QDialog::closeEvent(event);
    // Cleared again so that a later showing of the same dialog asks.
    confirmed_ = false;
}

void TFormLanguageTool::reject() {
    // Escape arrives here without a close event, so the question is put here; on the way from
    // closeEvent it has been answered.
    if (!confirmed_ && !confirmClose()) return;
    QDialog::reject();
}

void runLanguageTool(QWidget* parent, SettingsStore& store, int rowColor, const QString& defaultFolder) {
    TFormLanguageTool tool(store, rowColor, defaultFolder, parent);
    tool.exec();
}

}  // namespace kestrova::ui
