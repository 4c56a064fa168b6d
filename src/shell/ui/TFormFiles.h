#pragma once
// "Kestrova File Info and Restore": the set's files with the date and size of each and of its two
// backups, and the two restores, after which the set is opened again from its folder.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileInfo.h"
#include "SetSession.h"
#include "Translate.h"
#include "UiPort.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
namespace Ui {
class TFormFiles;
}

namespace kestrova::ui {

class TFormFiles : public QDialog {
    Q_OBJECT
  public:
    // rowColor: "MainRowColor" as stored (0x00BBGGRR), the background of even rows.
    TFormFiles(SetSession& session, UiPort& port, const Translator& translator, uint32_t rowColor,
               QWidget* parent = nullptr);
    ~TFormFiles() override;

    // Builds the list anew (as each showing does). Without a folder the list stays as it was.
    void FormShow();
    // The buttons; true when the restore ran through and the set was reopened.
    bool bRestToLBUClick();
    bool bRestToOrgClick();

    const std::vector<FileInfoRow>& rows() const { return rows_; }
    QTreeWidget* list() const;
    QLabel* directoryLabel() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool restore(RestoreKind kind);
    void itemChanged(QTreeWidgetItem* item, int column);
    void itemDoubleClicked(QTreeWidgetItem* item, int column);
    void paintRow(int index);
    std::string ztLngTrns(std::string_view english) const;

    std::unique_ptr<Ui::TFormFiles> ui_;
    SetSession& session_;
    UiPort& port_;
    const Translator& translator_;
    uint32_t rowColor_;
    std::vector<FileInfoRow> rows_;
    bool filling_ = false;
};

// The main window's File Info command: the dialog over the loaded set, modal.
void runFileInfo(QWidget* parent, SetSession& session, UiPort& port, const Translator& translator,
                 uint32_t rowColor);

}  // namespace kestrova::ui
