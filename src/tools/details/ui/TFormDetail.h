#pragma once
// The service details dialog: shows a service, edits it, adds a copy of it or a new one. It lives
// for the run; the services list's commands open it through the run functions.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "ServiceDetails.h"

namespace Ui {
class TFormDetail;
}

namespace kestrova {
class LanguageTable;
class SetSession;
class ShownBouquet;
class UiPort;
struct Config;
}  // namespace kestrova

namespace kestrova::ui {

class TFormDetail : public QDialog {
    Q_OBJECT
  public:
    TFormDetail(SetSession& session, UiPort& ui, Config& config, QWidget* parent = nullptr);
    ~TFormDetail() override;

    // The services list's commands ("Show/Edit Details", "Copy & Edit this service", "Add a new
    // service"): true when the service was saved; the set is then marked changed. The shown
    // bouquet, when given, follows an identity change.
    bool runEditDetails(int32_t servAceNr, ShownBouquet* shown = nullptr);
    bool runCopyAndEdit(int32_t servAceNr);
    bool runAddNewService();

    // Fills the dialog for a mode; false when the service is not in the set.
    bool FormShow(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown = nullptr);
    void bSaveClick();
    void bCalcNamespaceClick();
    void cbSystemChange();

    // The fields as the user left them.
    DetailsFields enteredFields() const;
    const DetailsForm& shownForm() const { return form_; }
    const DetailsSaved& lastSave() const { return saved_; }

    // A language switch: back to the built-in texts, then the language's texts of this window.
    void applyLanguage(const LanguageTable& table);
    Ui::TFormDetail& form() { return *widgets_; }

  signals:
    // A service was saved (edited, copied or added).
    void serviceSaved(int32_t servAceNr);

  private:
    bool run(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown);
    void showFields();
    void setTransponderEditable(bool editable);

    SetSession& session_;
    UiPort& ui_;
    Config& config_;
    std::unique_ptr<Ui::TFormDetail> widgets_;
    DetailsForm form_;
    DetailsSaved saved_;
    ShownBouquet* shown_ = nullptr;
};

}  // namespace kestrova::ui
