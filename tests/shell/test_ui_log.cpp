// The log viewer: rows in time order, drawn in their severity's colours (also when selected), the
// translated titles, and the text export with its report.
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTimer>

#include "TFormLog.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

// A port that logs into the viewer's log and records the boxes.
class LogPort : public BasicUiPort {
  public:
    explicit LogPort(RunLog& log) : target(log) {}
    void log(char severity, std::string_view text) override { target.log(severity, text); }
    void message(BoxKind kind, std::string_view text) override { boxes.push_back({kind, std::string(text)}); }
    struct Box {
        BoxKind kind;
        std::string text;
    };
    RunLog& target;
    std::vector<Box> boxes;
};

// A clock that hands out the given times in turn.
RunLog::Clock Times(std::vector<int> secondsAfter) {
    auto base = std::chrono::system_clock::from_time_t(1767236400);  // a fixed day
    auto times = std::make_shared<std::vector<int>>(std::move(secondsAfter));
    auto next = std::make_shared<size_t>(0);
    return [=] {
        int s = *next < times->size() ? (*times)[*next] : times->back();
        ++*next;
        return base + std::chrono::seconds(s);
    };
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace

class LogViewerTest : public QObject {
    Q_OBJECT
  private slots:
    // Each severity has its background; a selected row its stronger colour and white text.
    void rowColours() {
        RunLog log;
        log.log('i', "an info row");
        log.log('w', "a warning row");
        log.log('e', "an error row");
        log.log('x', "an unknown row");
        Translator tr;
        LogPort port(log);
        TFormLog form(log, tr, port, [] { return std::string(); });
        form.resize(760, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* grid = form.findChild<QTableView*>("dgLog");
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(grid->model()->index(3, 0).data().toString(), QString("?????"));
        grid->selectRow(1);
        QApplication::processEvents();
        QImage shot = grid->viewport()->grab().toImage();
        auto at = [&](int row) {
            QRect r = grid->visualRect(grid->model()->index(row, 2));
            return QColor(shot.pixel(std::min(r.right() - 5, shot.width() - 5), r.center().y()));
        };
        QCOMPARE(at(0), QColor(0xE1, 0xFF, 0xE1));
        QCOMPARE(at(1), QColor(0xFF, 0x80, 0x40));
        QCOMPARE(at(2), QColor(0xFF, 0x4A, 0x4A));
        QCOMPARE(at(3), QColor(0xFF, 0x00, 0xFF));
        grid->selectRow(2);
        QApplication::processEvents();
        shot = grid->viewport()->grab().toImage();
        QCOMPARE(at(1), QColor(0xFE, 0xD8, 0xB1));
        QCOMPARE(at(2), QColor(0xFF, 0x00, 0x00));
        grid->selectRow(0);
        QApplication::processEvents();
        shot = grid->viewport()->grab().toImage();
        QCOMPARE(at(0), QColor(0x00, 0x80, 0x00));
        QCOMPARE(LogRowColors("Info", true).text, QColor(Qt::white));
        QCOMPARE(LogRowColors("Info", false).text, QColor(Qt::black));
        QCOMPARE(LogRowColors("?????", true).background, QColor(0xFF, 0x00, 0xFF));
    }

    // Rows are shown by time; rows of the same second keep the order they were logged in.
    void timeOrder() {
        RunLog log(Times({5, 2, 2, 9}));
        log.log('i', "third");
        log.log('i', "first");
        log.log('w', "second");
        log.log('e', "fourth");
        LogModel model(log);
        model.refresh();
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.index(r, 2).data().toString();
        QCOMPARE(texts, QStringList({"first", "second", "third", "fourth"}));
    }

    // Titles are translated for the viewer's own window name; texts stay plain.
    void titles() {
        RunLog log;
        log.log('i', "<b>not bold</b>");
        Translator tr;
        tr.setLanguage("Deutsch", {{"mFormLog.message.Show program log", "Programmprotokoll"},
                                   {"mFormLog.message.Severity", "Art"},
                                   {"mFormMain.message.Time", "not this window's"}});
        LogPort port(log);
        TFormLog form(log, tr, port, [] { return std::string("/sets/astra"); });
        form.show();
        QCOMPARE(form.windowTitle(), QString("Programmprotokoll"));
        auto* grid = form.findChild<QTableView*>("dgLog");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Art"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Time"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Text"));
        QFontMetrics fm = grid->fontMetrics();
        QVERIFY(grid->columnWidth(0) >= std::max(50, fm.horizontalAdvance("Warning")));
        QVERIFY(grid->columnWidth(1) >= std::max(115, fm.horizontalAdvance("2026-01-01 00:00:00")));
        QVERIFY(grid->columnWidth(2) >= 1000);
        QCOMPARE(form.defaultFileName(), std::string("/sets/astra/Kestrova Logging.txt"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("<b>not bold</b>"));
    }

    // The export: one line per row, severity in 8 characters, time in 19, then the text's bytes,
    // CR LF ends. The save is announced in the log and a box only after the file was written.
    void exportText() {
        RunLog log(Times({0, 1, 2, 3}));
        log.log('i', "Files loaded");
        log.log('w', "  trimmed  ");
        std::string cyrillic;
        for (int i = 0; i < 75; ++i)
            cyrillic += "\xD0\x96";  // 150 bytes of a non-Latin letter
        log.log('e', cyrillic);
        Translator tr;
        LogPort port(log);
        TFormLog form(log, tr, port, [] { return std::string(); });
        QTemporaryDir dir;
        std::string path = (dir.path() + "/log out.txt").toStdString();
        QVERIFY(form.saveTo(path));

        std::string t0 = log.rows()[0].Time, t1 = log.rows()[1].Time, t2 = log.rows()[2].Time;
        std::string expected = "Info     " + t0 + " Files loaded\r\n" + "Warning  " + t1 + " trimmed\r\n" +
                               "Error    " + t2 + " " + cyrillic + "\r\n";
        QCOMPARE(ReadAll(QString::fromStdString(path)).toStdString(), expected);
        QCOMPARE(log.rows().size(), size_t(4));
        QCOMPARE(log.rows().back().Severity, std::string("Info"));
        QCOMPARE(log.rows().back().Text, "Log file saved in " + path);
        QCOMPARE(port.boxes.size(), size_t(1));
        QCOMPARE(port.boxes[0].kind, BoxKind::Info);
        QCOMPARE(port.boxes[0].text, "Log file saved in " + path);
        // The viewer shows the new row.
        QCOMPARE(form.model().rowCount(), 4);
    }

    // A file that cannot be written: an error box and an "e" row, nothing announced as saved.
    void exportFails() {
        RunLog log;
        log.log('i', "something");
        Translator tr;
        LogPort port(log);
        TFormLog form(log, tr, port, [] { return std::string(); });
        QTemporaryDir dir;
        std::string path = (dir.path() + "/missing/folder/log.txt").toStdString();
        QVERIFY(!form.saveTo(path));
        QCOMPARE(port.boxes.size(), size_t(1));
        QCOMPARE(port.boxes[0].kind, BoxKind::Error);
        QCOMPARE(log.rows().size(), size_t(2));
        QCOMPARE(log.rows().back().Severity, std::string("Error"));
        for (const LogRow& r : log.rows())
            QVERIFY(r.Text.find("Log file saved") == std::string::npos);
    }

    // The viewer is the main window's, opened modally, over the main window's log.
    void fromMainWindow() {
        MainWindowFixture f;
        f.show();
        TFormLog* form = f.main->formLog();
        QCOMPARE(form->objectName(), QString("FormLog"));
        QVERIFY(form->isModal());
        QTimer::singleShot(0, [&] {
            QVERIFY(form->isVisible());
            QCOMPARE(form->model().rowCount(), 1);
            form->accept();
        });
        f.main->tbLogClick();
        QVERIFY(!form->isVisible());
    }
};

KESTROVA_QTEST_MAIN(LogViewerTest)
#include "test_ui_log.moc"
