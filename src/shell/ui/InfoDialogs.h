#pragma once
// Small windows around the main one: the filter help shown when a services filter field is entered,
// the developer's note, and the Help menu's links.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kestrova {
struct Config;
class SettingsStore;
class LanguageTable;
}  // namespace kestrova

namespace kestrova::ui {

// A "Do not show this message again" box that can be ticked only after a countdown.
class CountdownDialog : public QDialog {
    Q_OBJECT
  public:
    QCheckBox* checkBox() const { return check_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* okButton() const { return ok_; }
    // One second of the countdowns (the timers call it; tests may too).
    void tick();

  protected:
    CountdownDialog(const char* name, int checkSeconds, int okSeconds, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QCheckBox* check_;
    QLabel* count_;
    QPushButton* ok_;

  private:
    const int checkSeconds_;
    const int okSeconds_;
    int checkLeft_ = 0;
    int okLeft_ = 0;
    QTimer timer_;
};

// The filter help, "Use enhanced filter expressions (SQL style):" and its examples.
class TFormSearchInfo : public CountdownDialog {
    Q_OBJECT
  public:
    explicit TFormSearchInfo(QWidget* parent = nullptr);
};

// The developer's note, shown at start until it is switched off for this program version.
class TFormDevInfo : public CountdownDialog {
    Q_OBJECT
  public:
    explicit TFormDevInfo(QWidget* parent = nullptr);
};

// At every entry into the name or package filter field, unless "NoSearchInfo" is set: shows the filter
// help and keeps its box's state. Returns whether it was shown.
bool showFilterHelp(QWidget* parent, Config& config, SettingsStore& store, const LanguageTable* language);
// The developer-note timer at start: shows the note unless "NoDevInfo" + version is set.
bool showDeveloperNote(QWidget* parent, Config& config, SettingsStore& store);

// Help > "Tutorials": the items in menu order and the address each opens.
QStringList TutorialItems();
QString TutorialUrl(int item);
void openTutorial(int item);
// Help > "Visit Website...".
void openWebsite();

}  // namespace kestrova::ui
