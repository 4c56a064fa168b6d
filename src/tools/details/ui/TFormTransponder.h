#pragma once
// The transponder editor: the transponder of the selected service with the list of its services;
// a save rewrites the transponder's data in every one of them. It lives for the run; the services
// list's "Edit Transponder Data" opens it through its run function.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "TransponderEditor.h"

namespace Ui {
class TFormTransponder;
}

namespace kestrova {
class LanguageTable;
class SetSession;
class ShownBouquet;
class UiPort;
struct Config;
}  // namespace kestrova

namespace kestrova::ui {

class TFormTransponder : public QDialog {
    Q_OBJECT
  public:
    TFormTransponder(SetSession& session, UiPort& ui, Config& config, QWidget* parent = nullptr);
    ~TFormTransponder() override;

    // "Edit Transponder Data" for the service with that servAceNr: true when saved; the set is then
    // marked changed. The shown bouquet's rows follow a key change.
    bool runEditTransponder(int32_t servAceNr, ShownBouquet* shown = nullptr);

    // Fills the dialog; false when the service is not in the set.
    bool FormShow(int32_t servAceNr, ShownBouquet* shown = nullptr);
    void bSaveClick();
    void bCalcNamespaceClick();
    void cbSystemChange();
    // A click on a column title of the services list sorts by it.
    void lvTranspColumnClick(int column);

    TransponderFields enteredFields() const;
    const TransponderForm& shownForm() const { return form_; }
    const TransponderSaved& lastSave() const { return saved_; }
    int lvTranspColumnToSort() const { return sortColumn_; }

    void applyLanguage(const LanguageTable& table);
    Ui::TFormTransponder& form() { return *widgets_; }

  signals:
    void transponderSaved(int services);

  private:
    void fillServices();

    SetSession& session_;
    UiPort& ui_;
    Config& config_;
    std::unique_ptr<Ui::TFormTransponder> widgets_;
    TransponderForm form_;
    TransponderSaved saved_;
    ShownBouquet* shown_ = nullptr;
    int sortColumn_ = -1;
};

}  // namespace kestrova::ui
