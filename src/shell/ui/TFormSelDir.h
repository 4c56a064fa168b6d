#pragma once
// The folder dialog of the "old style" option: a folder tree, the folder's files, the drives and,
// when the caller allows it, an edit for a folder to be created.
#include <QDialog>
#include <memory>
#include <string>

#include "Translate.h"
#include "UiPort.h"

class QFileSystemModel;
namespace Ui {
class TFormSelDir;
}

namespace kestrova::ui {

class TFormSelDir : public QDialog {
    Q_OBJECT
  public:
    TFormSelDir(UiPort& port, const Translator& translator, QWidget* parent = nullptr);
    ~TFormSelDir() override;

    // 1 when the caller allows creating a folder.
    int Tag = 0;
    // Sets the folder the dialog starts at (and returns on OK unless another is picked).
    void setFolder(const std::string& dir);
    std::string folder() const;

    // Asks modally; true with dir := the chosen folder on OK.
    bool choose(std::string& dir, bool allowCreate);

  public slots:
    void bOKClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void folderPicked(const QModelIndex& index);
    void drivePicked(int index);
    std::string ztLngTrns(std::string_view english) const;

    std::unique_ptr<Ui::TFormSelDir> ui_;
    UiPort& port_;
    const Translator& translator_;
    QFileSystemModel* dirs_;
    QFileSystemModel* files_;
};

}  // namespace kestrova::ui
