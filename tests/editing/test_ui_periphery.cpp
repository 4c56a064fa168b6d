// The file info dialog and the hint panel on the offscreen platform.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <deque>

#include "HintPanel.h"
#include "RichHints.h"
#include "SetSession.h"
#include "TFormFiles.h"

using namespace kestrova;
using kestrova::ui::HintPanel;
using kestrova::ui::TFormFiles;

namespace {

// Hands out queued answers front first and keeps the text of message boxes. With the queue empty a
// question gets Cancel, so a test must queue each consent it needs.
struct AnsweringUi : BasicUiPort {
    std::deque<Answer> answers;
    std::vector<std::string> boxes;
    Answer ask(BoxKind, std::string_view, Buttons) override {
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(BoxKind, std::string_view text) override { boxes.emplace_back(text); }
};

// Moves both file times back from their present values, so repeated calls add up. Call it after
// the last write, because writing sets the modification time anew.
void Age(const QString& path, long seconds) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    ::stat(p.constData(), &st);
    struct utimbuf times {
        st.st_atime - seconds, st.st_mtime - seconds
    };
    ::utime(p.constData(), &times);
}

// A short write counts as failure. The file is closed on return, so its time is settled before the
// caller ages it.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QString ScreenshotPath(const char* name) {
    QDir().mkpath(QStringLiteral(KESTROVA_SCREENSHOTS));
    return QStringLiteral(KESTROVA_SCREENSHOTS) + "/" + name;
}

}  // namespace

class PeripheryUiTest : public QObject {
    Q_OBJECT
  private slots:
    void fileInfoDialogListsColoursAndRestores();
    void hintPanelShowsPlainTextAndThePicon();
};

void PeripheryUiTest::fileInfoDialogListsColoursAndRestores() {
    QTemporaryDir dir;
    QDir fixture(QStringLiteral(KESTROVA_TEST_FIXTURES "/v4"));
    for (const QString& name : fixture.entryList(QDir::Files)) {
        QVERIFY(QFile::copy(fixture.filePath(name), dir.filePath(name)));
        // The copies become one day old and the backup below three, so the backup is the older of
        // the pair.
        Age(dir.filePath(name), 86400);
    }
    QVERIFY(WriteBytes(dir.filePath("userbouquet.news.tv_bak"), "#NAME News from the backup\r\n"));
    Age(dir.filePath("userbouquet.news.tv_bak"), 3 * 86400);

    FileSetOptions options;
    // The port and hooks are declared before the session and dialog that receive them, so they are
    // destroyed later.
    AnsweringUi port;
    SessionHooks hooks;
    SetSession session(options, port, hooks);
    QVERIFY(session.openFolder(dir.path().toStdString()));

    Translator translator;
    // Only this heading gets a translation; the window title checked below has none and stays
    // English.
    translator.setLanguage("Deutsch", {{"mFormFiles.message.Backup Date", "Sicherungsdatum"}});
    TFormFiles dialog(session, port, translator, 0x00EBEBEB);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestrova File Info and Restore"));
    QTreeWidget* list = dialog.list();
    QCOMPARE(list->headerItem()->text(3), QStringLiteral("Sicherungsdatum"));
    QCOMPARE(dialog.directoryLabel()->text(), "Directory: " + dir.path());
    // Item n belongs to row n; the check after the double click finds the row by the item's index.
    QCOMPARE(list->topLevelItemCount(), static_cast<int>(dialog.rows().size()));
    // value(0) gives a null pointer when nothing matches, and the next line then ends the test
    // before it is used.
    QTreeWidgetItem* news = list->findItems("userbouquet.news.tv", Qt::MatchExactly).value(0);
    QVERIFY(news);
    QCOMPARE(news->checkState(0), Qt::Checked);
    QCOMPARE(news->foreground(3).color(), QColor(0, 128, 0));
    QCOMPARE(news->text(5), QStringLiteral("n/a"));
    QCOMPARE(news->foreground(5).color(), QColor(Qt::gray));
    // 28 is the length of the backup written above: 26 characters plus CR and LF.
    QCOMPARE(news->text(4), QStringLiteral("28"));
    QTreeWidgetItem* whitelist = list->findItems("whitelist", Qt::MatchExactly).value(0);
    QCOMPARE(whitelist->checkState(0), Qt::Unchecked);
    QCOMPARE(whitelist->foreground(0).color(), QColor(Qt::gray));
    // Even rows take the row colour.
    QCOMPARE(list->topLevelItem(0)->background(0).color(), QColor(0xEB, 0xEB, 0xEB));
    dialog.grab().save(ScreenshotPath("periphery_file_info.png"));

    // A double click toggles the check box, and the restore follows it.
    emit list->itemDoubleClicked(news, 0);
    QCOMPARE(news->checkState(0), Qt::Unchecked);
    QVERIFY(!dialog.rows()[static_cast<size_t>(list->indexOfTopLevelItem(news))].checked);
    // Checks the file again, so that the restore below includes it.
    emit list->itemDoubleClicked(news, 0);

    port.answers = {Answer::Yes};
    QVERIFY(dialog.bRestToLBUClick());
    QFile restored(dir.filePath("userbouquet.news.tv"));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), QByteArray("#NAME News from the backup\r\n"));
    // The restore uses the backup up, which is why the backup date reads n/a afterwards.
    QVERIFY(!QFile::exists(dir.filePath("userbouquet.news.tv_bak")));
    // The list was built anew after the reopen.
    news = list->findItems("userbouquet.news.tv", Qt::MatchExactly).value(0);
    QVERIFY(news);
    QCOMPARE(news->text(3), QStringLiteral("n/a"));
}

void PeripheryUiTest::hintPanelShowsPlainTextAndThePicon() {
    HintPanel panel;
    // A null image stands for no picture.
    panel.showListHint(QStringLiteral("<b>Not bold</b>\nService reference 1_0_1_2_3_4_5_0_0_0"), QImage(), 0);
    QCOMPARE(panel.label()->textFormat(), Qt::PlainText);
    QVERIFY(!panel.hasPicture());
    QCOMPARE(panel.width(), panel.label()->width() + 10);
    QCOMPARE(panel.height(), panel.label()->height() + 10);

    QTemporaryDir picons;
    QImage picon(100, 60, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Full transparency lets the panel's background show
    // through, which the pixel check below depends on.
    picon.fill(Qt::transparent);
    QVERIFY(picon.save(picons.filePath("1_0_1_6DCA_1_1_C00000_0_0_0.png")));
    QImage loaded = ui::LoadHintPicon(picons.path(), "1_0_1_6DCA_1_1_C00000_0_0_0");
    QVERIFY(!loaded.isNull());
    QVERIFY(ui::LoadHintPicon(picons.path(), "1_0_1_0_0_0_0_0_0_0").isNull());

    // The hint text of a contents row, translated, over its picon on the background colour.
    FileSet set;
    BasicUiPort port;
    port.translator.setLanguage("Deutsch",
                                {{"mFormMain.message.%~%~This is a marker~%", "%~%~Dies ist ein Marker~%"}});
    DetRow marker;
    marker.T = kEntryMarker;
    marker.Name = "<i>News</i>";
    const QString text = QString::fromStdString(ContentsListHint(set, marker, port));
    QVERIFY(text.contains("Dies ist ein Marker"));
    panel.showListHint(text, loaded, 0x000000FF);
    QVERIFY(panel.hasPicture());
    // The 10 pixels that the panel adds without a picture, plus 60 for the picture and 5 more.
    QCOMPARE(panel.height(), panel.label()->height() + 60 + 15);
    // Red sits in the low byte: 0x000000FF becomes 255, 0, 0. The row colour of the file list has
    // three equal bytes and could not show this order.
    QCOMPARE(panel.picture()->pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
    QCOMPARE(panel.label()->text().left(11), QStringLiteral("<i>News</i>"));
    panel.show();
    panel.grab().save(ScreenshotPath("periphery_hint.png"));

    // The panel still holds the picture from the last call, so this one must drop it as well as
    // fix the label's size.
    panel.showVideoHint("Title\n\nDescription");
    QVERIFY(panel.label()->wordWrap());
    QCOMPARE(panel.label()->size(), QSize(600, 300));
    QCOMPARE(panel.size(), QSize(610, 310));
    QVERIFY(!panel.hasPicture());
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(PeripheryUiTest)
#include "test_ui_periphery.moc"
