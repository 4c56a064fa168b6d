#pragma once
// The version check's windows and commands: Help > "Check for Update...", the check at start, the
// new-version dialog, the release notes (Help > "Release Notes..." and at start) and the first-start
// question about the automatic check.
#include <QDialog>
#include <QString>
#include <vector>

#include "VersionCheck.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {
struct Config;
class SettingsStore;
class UiPort;
class LanguageTable;
}  // namespace kestrova

namespace kestrova::ui {

// Pings by ICMP echo (or a TCP connect) and fetches over HTTPS.
VersionCheckPorts SystemVersionCheckPorts();

// What the check works with; the servers and the outside world can be replaced (tests).
struct VersionCheckEnv {
    VersionCheckEnv(Config& c, SettingsStore& s, UiPort& u) : config(c), store(s), ui(u) {}

    Config& config;
    SettingsStore& store;
    UiPort& ui;
    // The current language file, for the dialogs' screen texts (null: English).
    const LanguageTable* language = nullptr;
    std::vector<VersionServer> servers = DefaultVersionServers();
    VersionCheckPorts ports = SystemVersionCheckPorts();
    // The data folder holding "Version notes.txt".
    QString dataFolder;
};

class TFormNewVersion : public QDialog {
    Q_OBJECT
  public:
    TFormNewVersion(VersionCheckEnv& env, const VersionVerdict& verdict, const QString& lastCheck,
                    QWidget* parent = nullptr);

    QLabel* lCurVersion() const { return lCurVersion_; }
    QLabel* lNewVersion() const { return lNewVersion_; }
    QLabel* lSkipVersionNr() const { return lSkipVersionNr_; }
    QPlainTextEdit* notes() const { return memo_; }
    QPushButton* skipButton() const { return bSkipVersion_; }
    QPushButton* resetButton() const { return bReset_; }
    QSpinBox* daysBox() const { return days_; }

  private:
    void bSkipVersionClick();
    void bResetClick();
    void spinEditChange(int value);

    VersionCheckEnv& env_;
    VersionVerdict verdict_;
    QLabel* lCurVersion_;
    QLabel* lNewVersion_;
    QLabel* lSkipVersionNr_;
    QLabel* lLastCheck_;
    QPlainTextEdit* memo_;
    QPushButton* bSkipVersion_;
    QPushButton* bReset_;
    QSpinBox* days_;
};

class TFormReleaseNotes : public QDialog {
    Q_OBJECT
  public:
    TFormReleaseNotes(const QString& title, const QString& notes, UiPort& ui, QWidget* parent = nullptr);
    QPlainTextEdit* memo() const { return memo_; }

  private:
    QPlainTextEdit* memo_;
};

// Help > "Check for Update..." (manual) and the check at start when due: the servers are asked on a
// worker while the window keeps painting; the result is logged and, as the rules say, shown.
void runCheckForUpdate(QWidget* parent, VersionCheckEnv& env, bool manual);
// The first-start question (asked when Config::AutoCheckVersionMissing); stores the answer.
void askAutoCheckVersion(VersionCheckEnv& env);
// Help > "Release Notes...".
void runReadVersionNotes(QWidget* parent, VersionCheckEnv& env);
// At start: shows the release notes unless the user declined them for this file of this version.
void showReleaseNotesAtStart(QWidget* parent, VersionCheckEnv& env);

// The release-notes file's date in the 32-bit DOS form (the marker's value).
int DosDateTime(const QString& path);

}  // namespace kestrova::ui
