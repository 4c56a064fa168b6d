#pragma once
// The dialog of the user bouquet import: the user bouquet files of the chosen folder, ticked for
// processing, and the import of the ticked ones into the loaded set.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "Config.h"
#include "ExchangeHooks.h"
#include "FileSet.h"
#include "Translate.h"
#include "UiPort.h"
#include "UserBouquetImport.h"

class QTreeWidgetItem;
namespace Ui {
class TFormImportUserBouquets;
}

namespace kestrova::ui {

class TFormImportUserBouquets : public QDialog, public UserBouquetImportDialog {
    Q_OBJECT
  public:
    TFormImportUserBouquets(FileSet& set, UiPort& port, const Config& config, const Translator& translator,
                            QWidget* parent = nullptr);
    ~TFormImportUserBouquets() override;

    // Shows the dialog modally over folder's files; true when it ended with OK.
    bool execute(const std::string& folder) override;

    Ui::TFormImportUserBouquets& form() { return *ui_; }
    const std::vector<UserBouquetFileRow>& rows() const { return rows_; }
    const std::string& FavDir() const { return favDir_; }
    void setFavDir(std::string folder) { favDir_ = std::move(folder); }

    // The dialog's commands.
    void ListUserBouquetFiles();
    void bProcessClick();
    void bCheckAllClick();
    void bUncheckAllClick();
    void lvFavsDblClick();
    // Toggles every selected row that can be imported (the space bar).
    void toggleSelected();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class DialogPort;
    void FormCreate();
    void FormShow();
    void toggle(int row);
    void showChecks();
    void rowChanged(QTreeWidgetItem* item);
    void contextMenu(const QPoint& pos);
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;

    std::unique_ptr<Ui::TFormImportUserBouquets> ui_;
    FileSet& set_;
    UiPort& port_;
    const Config& config_;
    const Translator& translator_;
    std::unique_ptr<DialogPort> dialogPort_;
    std::string favDir_;
    std::vector<UserBouquetFileRow> rows_;
    bool filling_ = false;
};

}  // namespace kestrova::ui
