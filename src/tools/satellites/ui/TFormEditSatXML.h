#pragma once
// The satellites.xml editor: a grid of the file's transponder rows in file order, the row commands
// (insert, insert copy, delete, move up and down), "Reload table", "Save" and "Cancel". A row is
// stored through the checks when the grid leaves it; Save numbers the rows in the order shown and
// writes the file. Takes what it needs through its constructor.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "FileSet.h"
#include "Footer.h"
#include "SatXmlUpdate.h"
#include "Translate.h"
#include "UiPort.h"

namespace Ui {
class TFormEditSatXML;
}

namespace kestrova::ui {

class SatXmlModel;

class TFormEditSatXML : public QDialog {
    Q_OBJECT
  public:
    // set.cdsSatXML holds the file's rows, read from file.
    TFormEditSatXML(FileSet& set, std::string file, const SatXmlCommandOptions& options, UiPort& port,
                    const Translator& translator, QWidget* parent = nullptr);
    ~TFormEditSatXML() override;

    Ui::TFormEditSatXML& form() { return *ui_; }
    SatXmlModel& model() { return *model_; }
    int currentRow() const;
    // Moves the grid's cursor (the row left is stored first, as a click would).
    void setCurrentRow(int row);

    void insertTransponder();
    void insertCopyOfTransponder();
    void deleteTransponder();
    void moveUp();
    void moveDown();
    void reloadTable();
    // True when the file was written and the dialog closed.
    bool save();

    // The stamp of the written header; by default the program version and the current time.
    std::function<WriteStamp()> stamp;
    // The box "All fields must be entered!" with OK (keep editing) and Abort (give up the row's
    // changes): Answer::Ok or Answer::Cancel.
    std::function<Answer(const std::string& text)> askOkAbort;

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void showRows();
    // Stores the row in editing; false when it stays in editing.
    bool leaveRow();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void updateCount();
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;

    std::unique_ptr<Ui::TFormEditSatXML> ui_;
    SatXmlModel* model_;
    FileSet& set_;
    std::string file_;
    SatXmlCommandOptions options_;
    UiPort& port_;
    const Translator& translator_;
    bool reverting_ = false;
};

}  // namespace kestrova::ui
