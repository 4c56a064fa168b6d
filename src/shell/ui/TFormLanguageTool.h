#pragma once
// The language-file editor (Help > "Language Tool..."): one translation edited against the English
// file of its folder. Its own texts and messages are English only.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "LanguageTool.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {
class SettingsStore;
}

namespace kestrova::ui {

class TFormLanguageTool : public QDialog {
    Q_OBJECT
  public:
    // `rowColor` is the list's row colour (0x00BBGGRR as stored); `defaultFolder` the folder offered
    // before one was used.
    TFormLanguageTool(SettingsStore& store, int rowColor, const QString& defaultFolder,
                      QWidget* parent = nullptr);
    ~TFormLanguageTool() override;

    // Opens a translation as the Open command does after its file dialog; false when refused.
    bool openFile(const QString& path);
    // Save: commits the selected row, then saves with a backup.
    bool aSaveExecute();
    void bRebuildClick();

    LanguageToolModel& model() { return model_; }
    QTreeWidget* list() const { return lvLF_; }
    QPlainTextEdit* translationMemo() const { return mT_; }
    QPlainTextEdit* originalMemo() const { return mO_; }
    QAction* saveAction() const { return aSave_; }
    QCheckBox* filterBox(int i) const { return filters_[i]; }

    // What the editor asks and tells (boxes by default; tests replace them).
    std::function<int(const QString& text)> askSave;  // QMessageBox::Yes, No or Cancel
    std::function<void(const QString& text)> error;
    std::function<void(const QString& text)> info;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void aOpenExecute();
    bool commitRow();
    void selectRow(QTreeWidgetItem* item);
    void leaveRow(QTreeWidgetItem* item);
    void paintRow(QTreeWidgetItem* item);
    void updateTotals();
    void updateTitle();
    // false when the user cancelled.
    bool askToSave(const QString& question);
    bool confirmClose();

    SettingsStore& store_;
    LanguageToolModel model_;
    int rowColor_;
    QString defaultFolder_;
    QString mtSave_;
    QTreeWidgetItem* current_ = nullptr;
    bool filling_ = false;
    bool confirmed_ = false;

    QLabel* lVersion_;
    QLabel* lTDate_;
    QLabel* lEDate_;
    QLabel* lEnglish_;
    QLabel* lTranslated_;
    QLabel* lDisplayed_;
    QTreeWidget* lvLF_;
    QPlainTextEdit* mT_;
    QPlainTextEdit* mO_;
    QCheckBox* filters_[5];
    QAction* aOpen_;
    QAction* aSave_;
    QAction* aScan_;
    QAction* aExit_;
};

// Help > "Language Tool...": a new editor each time, shown modally.
void runLanguageTool(QWidget* parent, SettingsStore& store, int rowColor, const QString& defaultFolder);

}  // namespace kestrova::ui
