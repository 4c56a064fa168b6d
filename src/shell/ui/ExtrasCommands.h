#pragma once
// The main window's Help and Tools extras: the version check and release notes, the language tool,
// the tutorials and the website, the skins menu; the start-up questions and notes; the filter help
// on entering a services filter field; menu caption alignment.
#include <QObject>
#include <memory>

namespace kestrova::ui {

class PopupFormatter;
class TFormMain;
struct ShellContext;
struct VersionCheckEnv;

class ExtrasCommands : public QObject {
    Q_OBJECT
  public:
    ExtrasCommands(TFormMain& main, ShellContext& context);
    ~ExtrasCommands() override;

    VersionCheckEnv& versionEnv() { return *env_; }
    // The width the popup menu formatted last needs.
    int LastPopupWidth() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus();
    // What runs once the window is up: the version question, the release notes, the update check
    // when due, then the developer's note.
    void started();

    TFormMain& main_;
    ShellContext& context_;
    std::unique_ptr<VersionCheckEnv> env_;
    PopupFormatter* popups_ = nullptr;
};

// Adds the extras to the main window (call once its dialogs exist).
ExtrasCommands* InstallExtrasCommands(TFormMain& main, ShellContext& context);

}  // namespace kestrova::ui
