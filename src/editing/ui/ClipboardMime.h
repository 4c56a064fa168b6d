#pragma once
// The system clipboard for the cut, copy and paste commands: the program's own block under its
// MIME type (on Windows the registered clipboard format of that name), and plain text.
#include <QString>
#include <optional>
#include <string>

#include "ClipboardPort.h"

class QClipboard;

namespace kestrova::ui {

// The format the block travels under between running instances of the program.
QString ServiceBlockMimeType();

class SystemClipboard : public ClipboardPort {
  public:
    // The application's clipboard unless another is given.
    explicit SystemClipboard(QClipboard* clipboard = nullptr);

    bool putBlock(const std::string& block) override;
    std::optional<std::string> block() override;
    bool hasBlock() override;
    void putText(const std::string& text) override;

  private:
    QClipboard* clipboard_;
};

}  // namespace kestrova::ui
