/*
 * Forwards the whole port to an inner one and changes only translation: tr looks texts up under
 * the stored window name when a translator was given. The other calls hand their arguments on as
 * they come, so a caller translates first and shows the result afterwards. The inner port and the
 * translator are borrowed and must outlive this object, while the window name is held as its own
 * string.
 */
#pragma once
// A dialog's person: the window's UiPort, with messages translated as the dialog's own window.
#include <string>

#include "Translate.h"
#include "UiPort.h"

namespace kestrova::ui {

class WindowPort : public UiPort {
  public:
    // Without a translator the inner port translates (as the main window).
    WindowPort(UiPort& inner, const Translator* translator, std::string window)
        : inner_(inner), translator_(translator), window_(std::move(window)) {}

    void log(char severity, std::string_view text) override { inner_.log(severity, text); }
    // The empty default is repeated because an override does not inherit default arguments;
    // without it, a call made through WindowPort itself would have to pass args.
    std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) override {
        return translator_ ? translator_->ztLngTrns(window_, english, args) : inner_.tr(english, args);
    }
    void message(BoxKind kind, std::string_view text) override { inner_.message(kind, text); }
    Answer ask(BoxKind kind, std::string_view text, Buttons buttons) override {
        return inner_.ask(kind, text, buttons);
    }
    bool inputBox(std::string_view caption, std::string_view prompt, std::string& value) override {
        return inner_.inputBox(caption, prompt, value);
    }
    bool selectDir(std::string& folder, bool allowCreate) override {
        return inner_.selectDir(folder, allowCreate);
    }
    void showWait(WaitCommand cmd, int min, int max, int pos) override {
        inner_.showWait(cmd, min, max, pos);
    }
    void setStatusPanel(int panel, std::string_view text) override { inner_.setStatusPanel(panel, text); }
    void setToolbarEnabled(bool enabled) override { inner_.setToolbarEnabled(enabled); }
    void processEvents() override { inner_.processEvents(); }

  private:
    UiPort& inner_;
    const Translator* translator_;
    std::string window_;
};

}  // namespace kestrova::ui
