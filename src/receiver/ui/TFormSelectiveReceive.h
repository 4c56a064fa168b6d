#pragma once
// Which file groups a receive fetches; each choice is remembered in the settings.
#include <QDialog>
#include <memory>

#include "FtpReceive.h"
#include "SettingsStore.h"
#include "Translate.h"
#include "UiPort.h"

namespace Ui {
class TFormSelectiveReceive;
}

namespace kestrova::ui {

class TFormSelectiveReceive : public QDialog {
    Q_OBJECT
  public:
    TFormSelectiveReceive(SettingsStore& settings, UiPort& port, const Translator& translator,
                          QWidget* parent = nullptr);
    ~TFormSelectiveReceive() override;
    Ui::TFormSelectiveReceive& form() { return *ui_; }

    // Shows the dialog modally: the ticked groups, nullopt for Abort.
    std::optional<ReceiveGroups> choose();
    ReceiveGroups groups() const;
    void bOKClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void store();
    std::string ztLngTrns(std::string_view english) const;

    std::unique_ptr<Ui::TFormSelectiveReceive> ui_;
    SettingsStore& settings_;
    UiPort& port_;
    const Translator& translator_;
};

}  // namespace kestrova::ui
