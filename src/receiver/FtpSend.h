#pragma once
// Sending the local file-set to the receiver by FTP in its fixed order, the optional clean-up of
// bouquet files the set no longer names, the picon upload, and what makes the receiver take the
// new set: the FTP dialog's send button and the main window's fast upload.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "FtpTransfer.h"

namespace kestrova {

// What the worker needs of the set: copied from the loaded set on the UI thread.
struct SendRequest {
    std::string dir;
    int version = 4;
    std::string servFilename = "lamedb";
    std::string eplTVFilename = "bouquets.tv";
    std::string eplRDFilename = "bouquets.radio";
    std::string lockFilename = "blacklist";
    // "Remove unused bouquets from Dreambox".
    bool cleanUp = false;
    // "Upload Picons when sending files to Dreambox", enabled and ticked, with a receiver picon folder.
    bool piconUpload = false;
    // The local picon folder, where the packer leaves "picon.zip".
    std::filesystem::path piconFolder;
    // Packs the picon folder's pictures into piconFolder/picon.zip; runs on the worker. Null: the
    // picon packer does it.
    std::function<void()> packPicons;
    // The wait between the zip upload and the removal of the local zip.
    int piconSettleMs = 1000;
};

struct SendResult {
    // Every put and the disconnect succeeded.
    bool ok = false;
    bool connectFailed = false;
    // The connect failed because the receiver's certificate is not trusted.
    bool certificateRejected = false;
};

// The network part of a send (runs on a worker): connect, log in, put in the fixed order, clean up,
// upload the picons, disconnect.
SendResult SendFileSet(const FtpSettings& settings, const SendRequest& request, FtpReport& report);
std::future<SendResult> StartSend(FtpSettings settings, SendRequest request,
                                  std::shared_ptr<FtpReport> report);

// The dialog's check boxes and the options that shape a send.
struct SendOptions {
    bool cleanUp = false;      // "Remove unused bouquets from Dreambox"
    bool autoReload = false;   // "Auto Reload Settings Enigma2"
    bool piconUpload = false;  // the picon box enabled and ticked
    // Started by the fast upload rather than the dialog's button.
    bool quick = false;
    QuickAction quickAction = QuickAction::Nothing;
    std::string userTelnetCmd;
    std::filesystem::path piconFolder;
    std::function<void()> packPicons;
};

// The send (bSendClick) from the folder dir; the dialog has disabled its panel. True on success.
bool SendButton(FtpContext& ctx, const std::string& dir, const SendOptions& options,
                ReceiverActions& actions);

// The fast upload: refused with nothing loaded; otherwise the send in quick mode with the main
// toolbar disabled.
bool FastUpload(FtpContext& ctx, const std::string& dir, SendOptions options, ReceiverActions& actions);

// The sentence logged and shown after a successful send.
inline constexpr std::string_view kSendSucceeded =
    "The file-set was transferred successfully to the Dreambox.";

}  // namespace kestrova
