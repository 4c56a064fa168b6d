/*
 * Shows the run's log as a table coloured by severity and saves it as text. LogModel keeps its own
 * sorted copy of the log's rows, so new log lines appear only after a refresh; the dialog
 * refreshes it at each showing and around each save. LogRowDelegate paints the cells itself and
 * picks a row's colours through LogRowColors, as the model does. saveTo writes the model's rows,
 * then logs and announces the outcome through the port.
 */
#include "TFormLog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "LogExport.h"
#include "QtText.h"
#include "ui_TFormLog.h"

namespace kestrova::ui {

namespace {
// Least widths in pixels. The first two columns grow with the font, the message column with the
// window.
constexpr int kSeverityWidth = 50;
constexpr int kTimeWidth = 115;
constexpr int kMessageWidth = 1000;

}  // namespace

// The severity has to match letter for letter, case included: "error" gets the magenta of any
// other severity, which is the same selected or not.
LogColors LogRowColors(std::string_view severity, bool selected) {
    QColor text = selected ? QColor(Qt::white) : QColor(Qt::black);
    if (severity == "Info") return {selected ? QColor(0x00, 0x80, 0x00) : QColor(0xE1, 0xFF, 0xE1), text};
    if (severity == "Warning") return {selected ? QColor(0xFF, 0x80, 0x40) : QColor(0xFE, 0xD8, 0xB1), text};
    if (severity == "Error") return {selected ? QColor(0xFF, 0x00, 0x00) : QColor(0xFF, 0x4A, 0x4A), text};
    return {QColor(0xFF, 0x00, 0xFF), text};
}

LogModel::LogModel(const RunLog& log, QObject* parent) : QAbstractTableModel(parent), log_(log) {}

void LogModel::refresh() {
    // Views hold indexes into rows_, and the reset pair tells them to drop these, so rows_ may
    // change only between the two calls.
    beginResetModel();
    rows_ = log_.rows();
    // The time text sorts like the time; rows of one second keep the order they were logged in.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const LogRow& a, const LogRow& b) { return a.Time < b.Time; });
    endResetModel();
}

void LogModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int LogModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a cell, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const LogRow& r = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    return FromBytes(r.Severity);
                case 1:
                    return FromBytes(r.Time);
                case 2:
                    return FromBytes(r.Text);
            }
            return {};
        case Qt::BackgroundRole:
            return LogRowColors(r.Severity, false).background;
        case Qt::ForegroundRole:
            return LogRowColors(r.Severity, false).text;
        default:
            return {};
    }
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
        return titles_[section];
    return {};
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    bool selected = opt.state & QStyle::State_Selected;
    // The severity is taken from column 0 whichever cell is painted, so the three cells of a row
    // share one pair of colours.
    LogColors c = LogRowColors(index.siblingAtColumn(0).data().toString().toStdString(), selected);
    painter->save();
    painter->fillRect(opt.rect, c.background);
    painter->setPen(c.text);
    painter->setFont(opt.font);
    // Three pixels stay free on either side, and the text is cut to what is left: a cell 115 wide
    // leaves 109.
    QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

TFormLog::TFormLog(RunLog& log, const Translator& translator, UiPort& port,
                   std::function<std::string()> setFolder, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormLog>()),
      log_(log),
      translator_(translator),
      port_(port),
      setFolder_(std::move(setFolder)),
      model_(std::make_unique<LogModel>(log)) {
    ui_->setupUi(this);
    ui_->dgLog->setModel(model_.get());
    // setItemDelegate takes no ownership; the view owns the delegate as its parent.
    ui_->dgLog->setItemDelegate(new LogRowDelegate(ui_->dgLog));
    QHeaderView* h = ui_->dgLog->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The layout's widths, widened where this font needs more room for a severity or a time.
    QFontMetrics fm = ui_->dgLog->fontMetrics();
    severityWidth_ = std::max(kSeverityWidth, fm.horizontalAdvance("Warning") + 12);
    timeWidth_ = std::max(kTimeWidth, fm.horizontalAdvance("0000-00-00 00:00:00") + 12);
    ui_->dgLog->setColumnWidth(0, severityWidth_);
    ui_->dgLog->setColumnWidth(1, timeWidth_);
    ui_->dgLog->setColumnWidth(2, kMessageWidth);
    ui_->dgLog->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
    // The part of the dialog's width that the message column cannot have: with both other columns
    // at their least, 50 + 115 + 30 = 195.
    messageColumnMargin_ = severityWidth_ + timeWidth_ + 30;
    connect(ui_->bSave, &QPushButton::clicked, this, &TFormLog::bSaveClick);
    connect(ui_->bBack, &QPushButton::clicked, this, &QDialog::accept);
}

TFormLog::~TFormLog() = default;

std::string TFormLog::ztLngTrns(std::string_view english,
                                std::initializer_list<std::string_view> args) const {
    return translator_.ztLngTrns("FormLog", english, args);
}

void TFormLog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormLog::FormShow() {
    setWindowTitle(FromBytes(ztLngTrns("Show program log")));
    model_->setTitles(
        {FromBytes(ztLngTrns("Severity")), FromBytes(ztLngTrns("Time")), FromBytes(ztLngTrns("Text"))});
    model_->refresh();
    ui_->dgLog->setColumnWidth(2, kMessageWidth);
    Panel1Resize();
    // The rows are sorted by time, so the bottom holds the latest.
    ui_->dgLog->scrollToBottom();
}

void TFormLog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Panel1Resize();
}

void TFormLog::Panel1Resize() {
    // With a margin of 195 a dialog 1400 wide gives the messages 1205; one 900 wide would give
    // 705, so the column stays at 1000 and reaches beyond the visible part of the table.
    int w = width() - messageColumnMargin_;
    ui_->dgLog->setColumnWidth(2, std::max(w, kMessageWidth));
}

std::string TFormLog::defaultFileName() const {
    // setFolder_ is asked at each call, so the proposed name follows the folder it returns at that
    // moment; without a function the folder is empty.
    return DefaultLogFileName(QString::fromStdString(setFolder_ ? setFolder_() : std::string()))
        .toStdString();
}

bool TFormLog::saveTo(const std::string& path) {
    QString why;
    // Takes in lines logged since the window was filled, so that they reach the file.
    model_->refresh();
    if (!SaveLogText(model_->rows(), QString::fromStdString(path), &why)) {
        std::string error = why.toStdString();
        port_.log('e', error);
        port_.message(BoxKind::Error, error);
        model_->refresh();
        return false;
    }
    // Only a written file is announced.
    std::string done = ztLngTrns("Log file saved in %", {path});
    // Logged only after the writing, so the file does not hold its own announcement; the refresh
    // then brings the list up to date before the box is shown.
    port_.log('i', done);
    model_->refresh();
    port_.message(BoxKind::Info, done);
    return true;
}

void TFormLog::bSaveClick() {
    QFileDialog sd(this);
    sd.setObjectName("sd");
    sd.setAcceptMode(QFileDialog::AcceptSave);
    sd.setFileMode(QFileDialog::AnyFile);
    sd.setDefaultSuffix("txt");
    sd.setNameFilter("Text file (*.txt)");
    sd.setOption(QFileDialog::DontUseNativeDialog);
    sd.selectFile(QString::fromStdString(defaultFileName()));
    // A cancelled dialog ends here, with nothing written or logged.
    if (sd.exec() != QDialog::Accepted || sd.selectedFiles().isEmpty()) return;
    saveTo(sd.selectedFiles().front().toStdString());
}

}  // namespace kestrova::ui
