#pragma once
// The add-to-bouquet dialog: a new provider bouquet's name or one of the existing provider
// bouquets, checked by the editing core's rules when OK is pressed.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "MakeBouquet.h"

namespace Ui {
class TFormAdd;
}

namespace kestrova::ui {

class EditingLists;

class TFormAdd : public QDialog, public AddBouquetDialog {
    Q_OBJECT
  public:
    TFormAdd(EditingLists& lists, QWidget* parent);
    ~TFormAdd() override;

    // Shows the dialog modally with a proposed new name; the bouquet chosen, none when cancelled.
    std::optional<AddBouquetResult> choose(const std::string& proposal) override;
    // FormShow: the caption, the provider bouquets and the proposal.
    void FormShow(const std::string& proposal);
    Ui::TFormAdd& form() { return *ui_; }
    const AddToBouquet& rules() const { return rules_; }

  private:
    void lbBouquetsClick();
    void bOKClick();

    EditingLists& lists_;
    std::unique_ptr<Ui::TFormAdd> ui_;
    AddToBouquet rules_;
};

}  // namespace kestrova::ui
