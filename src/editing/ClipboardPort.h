#pragma once
// The system clipboard as the cut, copy and paste commands use it: the program's own block
// under its registered format, and plain text. The Qt side adapts the system clipboard; tests
// pass a fake that holds the bytes.
#include <optional>
#include <string>

namespace kestrova {

class ClipboardPort {
  public:
    virtual ~ClipboardPort() = default;
    // Places the block under the program's format; false when the clipboard cannot be had.
    virtual bool putBlock(const std::string& block) = 0;
    // The block on the clipboard; none when it holds no data of the format.
    virtual std::optional<std::string> block() = 0;
    virtual bool hasBlock() = 0;
    virtual void putText(const std::string& text) = 0;
};

// A clipboard held in memory.
class MemoryClipboard : public ClipboardPort {
  public:
    bool putBlock(const std::string& b) override {
        if (refuse) return false;
        data = b;
        text.reset();
        return true;
    }
    std::optional<std::string> block() override { return data; }
    bool hasBlock() override { return data.has_value(); }
    void putText(const std::string& t) override {
        data.reset();
        text = t;
    }

    std::optional<std::string> data;
    bool refuse = false;  // the clipboard cannot be had
    std::optional<std::string> text;
};

}  // namespace kestrova
