#pragma once
// The log viewer: the run log in colour by severity, and its export as a text file.
#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RunLog.h"
#include "Translate.h"
#include "UiPort.h"

namespace Ui {
class TFormLog;
}

namespace kestrova::ui {

struct LogColors {
    QColor background;
    QColor text;
};
// The colours of a row by its severity text, unselected and selected.
LogColors LogRowColors(std::string_view severity, bool selected);

// The run log's rows in time order.
class LogModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit LogModel(const RunLog& log, QObject* parent = nullptr);
    // Takes the rows logged since the last refresh.
    void refresh();
    void setTitles(const QStringList& titles);
    const std::vector<LogRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const RunLog& log_;
    std::vector<LogRow> rows_;
    QStringList titles_{"Severity", "Time", "Message"};
};

// Paints each row in its severity's colours, also when selected.
class LogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class TFormLog : public QDialog {
    Q_OBJECT
  public:
    // setFolder gives the folder of the open set, where the export is offered.
    TFormLog(RunLog& log, const Translator& translator, UiPort& port, std::function<std::string()> setFolder,
             QWidget* parent = nullptr);
    ~TFormLog() override;

    LogModel& model() { return *model_; }
    // Writes the log into the file; reports the result in the log and in a box.
    bool saveTo(const std::string& path);
    // The file name the save dialog offers.
    std::string defaultFileName() const;

  public slots:
    void bSaveClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;
    void FormShow();
    void Panel1Resize();

    std::unique_ptr<Ui::TFormLog> ui_;
    RunLog& log_;
    const Translator& translator_;
    UiPort& port_;
    std::function<std::string()> setFolder_;
    std::unique_ptr<LogModel> model_;
    int messageColumnMargin_ = 0;  // how much narrower than the window the message column is
    int severityWidth_ = 0;
    int timeWidth_ = 0;
};

}  // namespace kestrova::ui
