#pragma once
// The comparison dialog: every difference between the loaded set and the other set, with ticks,
// sorting and colours, and the merge of the ticked rows into the loaded set.
#include <QAbstractTableModel>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "CompareCommands.h"
#include "Config.h"
#include "MergeSets.h"
#include "WindowPort.h"

namespace Ui {
class TFormCompareSet;
}

namespace kestrova {
class SettingsStore;
}

namespace kestrova::ui {

// The difference rows as the list shows them: a tick in the name column, the row colours.
class DiffModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    DiffModel(std::vector<DiffRow>& rows, UiPort& ui, QColor rowColor, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows were replaced, sorted or (un)ticked all at once.
    void reset();
    void setChecked(int row, bool checked);
    // The column texts as shown (the caption is column 0).
    QString text(const DiffRow& row, DiffCol col) const;

  private:
    std::vector<DiffRow>& rows_;
    UiPort& ui_;
    QColor rowColor_;
};

// What lives for the run besides the dialog: the column last sorted by and whether the dialog was
// shown before (its first showing centres it on the main window).
struct CompareDialogState {
    int lvDiffColumnToSort = 0;
    bool shownBefore = false;
};

// What the dialog uses besides the set, the port, the configuration and the hooks; each optional.
struct CompareDialogLinks {
    // The window's shown bouquet, stored before a merge and shown again after.
    ShownBouquet* shown = nullptr;
    // Keeps the dialog's place and size.
    SettingsStore* store = nullptr;
    // The state for the run (else the dialog's own).
    CompareDialogState* state = nullptr;
    // The current language, to translate as the dialog's window (else the port translates).
    const Translator* translator = nullptr;
};

class TFormCompareSet : public QDialog, public CompareDialog {
    Q_OBJECT
  public:
    TFormCompareSet(FileSet& set, UiPort& ui, const Config& config, QWidget* parent, EditorHooks& hooks,
                    CompareDialogLinks links = {});
    ~TFormCompareSet() override;

    // CompareDialog: FormShow, then the dialog modally; true when it merged.
    bool run(const std::string& activeDir, const OtherSet& other) override;

    // FormShow: place and size, captions, the rows built, the bouquet name proposed.
    void FormShow(const std::string& activeDir, const OtherSet& other);
    void bImportClick();
    void bCheckAllClick();
    void bUncheckAllClick();
    void lvDiffColumnClick(int column);

    Ui::TFormCompareSet& form() { return *ui_; }
    const std::vector<DiffRow>& rows() const { return rows_; }
    DiffModel& model() { return *model_; }
    const MergeCounts& lastCounts() const { return counts_; }

    static constexpr const char* kDefaultBouquetName = "@Kestrova Compare";

  protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void restoreGeometry();
    void saveGeometry();
    void toggleSelected();
    void translate();

    FileSet& set_;
    WindowPort port_;
    const Config& config_;
    EditorHooks& hooks_;
    ShownBouquet* shown_;
    SettingsStore* store_;
    CompareDialogState ownState_;
    CompareDialogState& state_;
    FileSetOptions options_;
    std::unique_ptr<Ui::TFormCompareSet> ui_;
    std::vector<DiffRow> rows_;
    DiffModel* model_ = nullptr;
    const OtherSet* other_ = nullptr;
    MergeCounts counts_;
};

}  // namespace kestrova::ui
