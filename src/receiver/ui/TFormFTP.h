#pragma once
// The FTP dialog: the receiver profile, the local data folder, the receive and send buttons with
// their options, and the FTP log. Its panel is disabled while a transfer runs.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FtpReceive.h"
#include "FtpSend.h"

namespace Ui {
class TFormFTP;
}

namespace kestrova::ui {

class FtpCommands;
class TFormMain;
class TFormSelectiveReceive;

class TFormFTP : public QDialog {
    Q_OBJECT
  public:
    TFormFTP(FtpCommands& commands, QWidget* parent = nullptr);
    ~TFormFTP() override;
    Ui::TFormFTP& form() { return *ui_; }
    TFormSelectiveReceive* formSelectiveReceive();

    // Receives the receiver's set into dir; silent adds a box to a failed connect, selective asks
    // the selective dialog's groups, compare leaves the settings version alone.
    bool FTPGetFiles(const std::string& dir, bool silent, bool selective, bool compare);

    void bReceiveClick();
    void bSendClick();
    void bBrowseClick();
    void DataPathGlobalClick();
    void DataPathProfileClick();
    void cbProfileNameSelect(int index);

    // The send's check boxes as they stand (enabled and ticked for the picons).
    bool cleanUpTicked() const;
    bool autoReloadTicked() const;
    bool piconUploadTicked() const;

    // Telnet state of the receiver commands; reset at every show.
    int TelnetStage = 0;

    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void FormShow();
    void FormClose();
    void Memo1Change();
    void applyDataPath(bool profile);
    void applyProfileState();
    void setHints();
    // Runs a transfer with the panel disabled; the panel is enabled again on every path.
    template <class F>
    bool withPanelDisabled(F&& f);

    FtpCommands& commands_;
    TFormMain& main_;
    std::unique_ptr<Ui::TFormFTP> ui_;
    TFormSelectiveReceive* selective_ = nullptr;
    size_t shownLines_ = 0;
};

}  // namespace kestrova::ui
