#pragma once
// The stream entry dialog: a new stream entry of the shown bouquet, or a change of the selected one.
// Created once and kept; the stream type chosen last stays for the next use.
#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "Language.h"
#include "StreamEntries.h"
#include "Translate.h"
#include "UiPort.h"

namespace Ui {
class TFormStreamEdit;
}

namespace kestrova::ui {

class TFormStreamEdit : public QDialog {
    Q_OBJECT
  public:
    // texts: the language file's screen texts of this window (none for English).
    TFormStreamEdit(UiPort& port, const Translator& translator, const std::vector<ScreenText>& texts = {},
                    QWidget* parent = nullptr);
    ~TFormStreamEdit() override;
    Ui::TFormStreamEdit& form() { return *ui_; }

    enum class Mode { Edit = 0, Add = 2 };
    // Prepares a showing: Add empties the fields, Edit fills them from the entry.
    void prepare(Mode mode, const StreamEntryInput& entry = {});
    Mode mode() const { return mode_; }
    // Shows the dialog modally; the checked input, or nullopt for Cancel.
    std::optional<StreamEntryInput> run(Mode mode, const StreamEntryInput& entry = {});

    StreamEntryInput input() const;
    void sRadioStreamTypeClick();
    void bOKClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    std::string ztLngTrns(std::string_view english) const;

    std::unique_ptr<Ui::TFormStreamEdit> ui_;
    UiPort& port_;
    const Translator& translator_;
    Mode mode_ = Mode::Add;
    StreamEntryInput entry_;
};

}  // namespace kestrova::ui
