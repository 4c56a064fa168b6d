// The satellites.xml editor: its model under Qt's model checker, the grid's row storing with the
// checks, the row commands, Reload, Save and Cancel, against the file written.
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "SatXmlModel.h"
#include "SatellitesCommands.h"
#include "SatellitesXml.h"
#include "TFormEditSatXML.h"
#include "TestSupport.h"
#include "ui_TFormEditSatXML.h"

using namespace kestrova;
using namespace kestrova::ui;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::WriteFile;

namespace {

// Column numbers of the grid. They must follow the order of the model's columns, as the tests
// address cells by them.
constexpr int kPos = 0, kName = 1, kFreq = 2, kPol = 3, kSymb = 4, kFEC = 5, kFlags = 6, kSystem = 7,
              kModulation = 8;

// Sets up an editor on a satellites.xml in a folder of its own. The two hooks of the form are
// replaced, so that the stamp written is fixed and the OK/Abort question is answered from a queue
// instead of blocking the test.
struct Editor {
    explicit Editor(std::string_view content = {}) {
        // An empty content means the basic.xml fixture, so this helper cannot be used to open an
        // empty file.
        WriteFile(dir.path() / "satellites.xml", content.empty()
                                                     ? ReadFile(test::FixturePath("satxml") / "basic.xml")
                                                     : std::string(content));
        set.Dir = dir.str();
        form = makeSatXmlEditor(nullptr, set, config, ui, translator);
        // The form is null if the file could not be opened; the hooks must not be set then.
        if (!form) return;
        form->stamp = [] { return WriteStamp{"1.2.3.4", {}}; };
        form->askOkAbort = [this](const std::string& text) {
            okAbortTexts.push_back(text);
            // With no answer queued the reply is Ok, which keeps the row in editing. Each question
            // uses up one answer, and its text is recorded either way.
            Answer a = okAbortAnswers.empty() ? Answer::Ok : okAbortAnswers.front();
            if (!okAbortAnswers.empty()) okAbortAnswers.pop_front();
            return a;
        };
        form->show();
    }
    SatXmlModel& model() { return form->model(); }
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    // Goes through setData as a cell editor does. The result is false if the text is refused; true
    // only means the value is pending, since the range checks run when the row is stored.
    bool set_(int row, int column, const QString& value) {
        return model().setData(model().index(row, column), value);
    }
    // Reads the file back from disk, not from the model, so it shows what a save really wrote. It
    // uses a message port of its own to keep parser messages out of the boxes under test.
    std::vector<SatXmlRow> written() {
        SatXmlTable t;
        ScriptedUi quiet;
        ParseSatXML(ReadFile(dir.path() / "satellites.xml"), "satellites.xml", t, quiet);
        return t.rows;
    }
    QString count() { return form->form().lCount->text(); }

    TempDir dir;
    FileSet set;
    Config config;
    ScriptedUi ui;
    Translator translator;
    // Declared after the set, the options, the port and the translator it was made with, so that
    // it is destroyed before them.
    std::unique_ptr<TFormEditSatXML> form;
    std::deque<Answer> okAbortAnswers;
    std::vector<std::string> okAbortTexts;
};

}  // namespace

// Each private slot is run as a test of its own and builds a fresh Editor, so no test depends on
// the file or the rows another one left.
class SatXmlEditorTest : public QObject {
    Q_OBJECT
  private slots:
    void showsTheRowsInFileOrderWithNamesAsText() {
        Editor e;
        QVERIFY(e.form);
        // Watches the model as long as it lives and reports a broken signal or index as a test
        // failure. It must therefore exist before the model is changed.
        QAbstractItemModelTester tester(&e.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(e.form->windowTitle(),
                 QString::fromStdString("Edit: " + (e.dir.path() / "satellites.xml").string()));
        QCOMPARE(e.model().rowCount(), 8);
        QCOMPARE(e.count(), QString("8"));
        QCOMPARE(e.form->currentRow(), 0);
        QCOMPARE(e.model().headerData(kModulation, Qt::Horizontal).toString(), QString("Modulation"));
        QCOMPARE(e.cell(0, kPos), QString("-300"));
        // The file holds "&amp;" here; the cell shows the decoded text.
        QCOMPARE(e.cell(0, kName), QString("30.0W Hispasat & friends"));
        QCOMPARE(e.cell(2, kName), QString::fromUtf8("42.0E Türksat 3A/4A"));
        // A value missing in the file gives an empty cell, not a 0, because 0 is a valid system.
        QCOMPARE(e.cell(0, kSystem), QString());
        QCOMPARE(e.cell(4, kFreq), QString("11471000"));
        QVERIFY(e.form->form().lCodes->text().contains("8: Skip NITs of known networks"));
    }

    // The whole path: insert a row, fill it in, save, find it in the file.
    void insertedRowIsSavedWithTheRowsOfItsPosition() {
        Editor e;
        QAbstractItemModelTester tester(&e.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        e.form->setCurrentRow(1);
        e.form->insertTransponder();
        // The new row goes in before the current one and takes over its index, so the cursor stays
        // at 1 and is now on the new row.
        QCOMPARE(e.form->currentRow(), 1);
        QCOMPARE(e.count(), QString("9"));
        // Modulation is left out: it is optional and must stay unset through the save.
        const std::pair<int, const char*> values[] = {
            {kPos, "-300"},      {kName, "30.0W Hispasat & friends"},
            {kFreq, "10800000"}, {kPol, "1"},
            {kSymb, "22000000"}, {kFEC, "2"},
            {kFlags, "1"},       {kSystem, "1"}};
        for (auto [column, value] : values)
            QVERIFY(e.set_(1, column, value));
        // The row is still pending at this point. The save has to store it first, or the values
        // just entered would be missing from the file.
        QVERIFY(e.form->save());
        QCOMPARE(e.form->result(), int(QDialog::Accepted));
        const std::vector<SatXmlRow> rows = e.written();
        QCOMPARE(rows.size(), size_t(9));
        // Position ascending, then the order shown: the new row second, in the first satellite.
        QCOMPARE(rows[1].Freq, 10800000);
        // The name was entered with a plain "&" and must be escaped again in the file. An
        // unescaped one would break the XML and set this row apart from the others of its
        // satellite.
        QCOMPARE(rows[1].Name, std::string("30.0W Hispasat &amp; friends"));
        QCOMPARE(rows[1].System, std::optional<int32_t>(1));
        QVERIFY(!rows[1].Modulation);
        const std::string text = ReadFile(e.dir.path() / "satellites.xml");
        QVERIFY(text.find("<sat name=\"30.0W Hispasat &amp; friends\" flags=\"1\" position=\"-300\">") !=
                std::string::npos);
        // These attributes have no column in the grid, yet they must survive the round trip.
        QVERIFY(text.find("is_id=\"2\" pls_code=\"0\" pls_mode=\"0\"/>") != std::string::npos);
        QVERIFY(text.find("Edited with Kestrova 1.2.3.4") != std::string::npos);
        // The former content is kept beside the file, byte for byte. The other tests take the
        // absence of this copy as the sign that nothing was saved.
        QCOMPARE(ReadFile(e.dir.path() / "satellites.xml_org"),
                 ReadFile(test::FixturePath("satxml") / "basic.xml"));
    }

    void aFailingCheckKeepsTheRowAndTheCursor() {
        Editor e;
        e.form->setCurrentRow(3);
        e.form->insertTransponder();
        // Everything except the polarization is valid, so the message can only come from that
        // check. The value 5 is accepted into the cell and refused only when the row is to be
        // stored.
        for (auto [column, value] : {std::pair{kPos, "130"},
                                     {kName, "Hot Bird"},
                                     {kFreq, "1"},
                                     {kPol, "5"},
                                     {kSymb, "2"},
                                     {kFEC, "3"},
                                     {kFlags, "1"}})
            QVERIFY(e.set_(3, column, value));
        // Leaving the row starts the checks; as they fail, the cursor is put back to row 3.
        e.form->setCurrentRow(0);
        QCOMPARE(e.form->currentRow(), 3);
        QCOMPARE(e.ui.boxes.back().text, std::string("Polarization must be a value in the range 0 - 3"));
        // A failing save leaves the dialog open and writes nothing.
        QVERIFY(!e.form->save());
        QVERIFY(!std::filesystem::exists(e.dir.path() / "satellites.xml_org"));

        // A blank name: OK keeps editing, Abort gives the new row up and the cursor moves on.
        QVERIFY(e.set_(3, kPol, "0"));
        QVERIFY(e.set_(3, kName, ""));
        // One answer for each of the next two attempts to leave the row.
        e.okAbortAnswers = {Answer::Ok, Answer::Cancel};
        e.form->setCurrentRow(0);
        QCOMPARE(e.form->currentRow(), 3);
        QCOMPARE(e.okAbortTexts.back(), std::string("All fields must be entered!"));
        // Abort removes the new row 3, so every row behind it moves up by one: the row asked for
        // at index 5 is now at 4, and the cursor must follow it.
        e.form->setCurrentRow(5);
        QCOMPARE(e.model().rowCount(), 8);
        QCOMPARE(e.count(), QString("8"));
        QCOMPARE(e.form->currentRow(), 4);
        // The row that was pushed down by the insertion is back at index 3.
        QCOMPARE(e.cell(3, kFreq), QString("12015000"));

        // Not a whole number: refused with a message, the cell unchanged.
        QVERIFY(!e.set_(0, kFreq, "10.7"));
        QCOMPARE(e.ui.boxes.back().text, std::string("'10.7' is not a valid integer value"));
        QCOMPARE(e.cell(0, kFreq), QString("10730000"));
    }

    // A real file's 16APSK rows (modulation 4) save unchanged and can be renamed.
    void valuesReadFromTheFileAreNotJudgedAgain() {
        // The text ends without closing its last satellite or the root element, and the editor
        // still loads both rows.
        Editor e(
            "<satellites>\n<sat name=\"S\" flags=\"1\" position=\"192\">\n<transponder frequency=\"1\" "
            "symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\" modulation=\"4\"/>\n"
            "<transponder frequency=\"2\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/>\n");
        QVERIFY(e.set_(0, kName, "S2"));
        // Leaving row 0 stores the new name. Its modulation of 4 is outside 0 - 2 but equals the
        // value read, so it is not held against the row.
        e.form->setCurrentRow(1);
        QCOMPARE(e.form->currentRow(), 1);
        // The second row was read without a modulation, so the same 4 counts as newly entered here
        // and the save refuses it.
        QVERIFY(e.set_(1, kModulation, "4"));
        QVERIFY(!e.form->save());
        QCOMPARE(e.ui.boxes.back().text, std::string("Modulation must be a value in the range 0 - 2"));
        // Empty text takes an optional value away again, which makes the row valid.
        QVERIFY(e.set_(1, kModulation, ""));
        QVERIFY(e.form->save());
        const std::vector<SatXmlRow> rows = e.written();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].Modulation, std::optional<int32_t>(4));
        QCOMPARE(rows[0].Name, std::string("S2"));
    }

    void rowCommands() {
        Editor e;
        QAbstractItemModelTester tester(&e.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Move: the first row up and the last row down do nothing; the cursor follows the row.
        e.form->moveUp();
        QCOMPARE(e.cell(0, kFreq), QString("10730000"));
        // The first row changes places with the second, whose frequency is 10770000; this swap is
        // what the order checked at the end rests on.
        e.form->moveDown();
        QCOMPARE(e.form->currentRow(), 1);
        QCOMPARE(e.cell(1, kFreq), QString("10730000"));
        e.form->setCurrentRow(7);
        e.form->moveDown();
        QCOMPARE(e.form->currentRow(), 7);

        // Insert copy of a row without system and modulation: a stored row without them.
        e.form->setCurrentRow(1);
        e.form->insertCopyOfTransponder();
        QCOMPARE(e.model().rowCount(), 9);
        QCOMPARE(e.cell(1, kFreq), QString("10730000"));
        QCOMPARE(e.cell(1, kSystem), QString());
        // Unlike an inserted empty row, the copy is stored at once and is not left in editing.
        QCOMPARE(e.model().rows().editing(), -1);

        // Delete asks with ConfirmDelete on (No keeps the row); off, it does not ask.
        e.ui.answers = {Answer::No, Answer::Yes};
        // The first queued answer is No, so the count stays at 9. The second call gets Yes and
        // removes the current row, one of the two equal ones.
        e.form->deleteTransponder();
        QCOMPARE(e.model().rowCount(), 9);
        e.form->deleteTransponder();
        QCOMPARE(e.model().rowCount(), 8);
        QCOMPARE(e.ui.questions.back().text,
                 std::string("Are you sure you want to delete this transponder?"));
        QCOMPARE(e.count(), QString("8"));
        // Remembers the number of questions, to show that the deletion in the second editor does
        // not ask through this one.
        const size_t asked = e.ui.questions.size();
        Editor quiet;
        quiet.config.ConfirmDelete = false;
        // The form is made again after the option is turned off, because the helper built its own
        // with the default settings. The new form lacks the replaced hooks, which does not matter
        // as it is not saved.
        quiet.form = makeSatXmlEditor(nullptr, quiet.set, quiet.config, quiet.ui, quiet.translator);
        quiet.form->deleteTransponder();
        QCOMPARE(quiet.form->model().rowCount(), 7);
        QVERIFY(quiet.ui.questions.empty());
        QCOMPARE(e.ui.questions.size(), asked);

        // Save writes each position's rows in the order shown.
        QVERIFY(e.form->save());
        std::vector<int32_t> freqs;
        for (const SatXmlRow& r : e.written())
            if (r.Pos == -300) freqs.push_back(r.Freq);
        // Copy and deletion cancel each other out, so the two rows of this position remain, in the
        // order the move left them.
        QCOMPARE(freqs, (std::vector<int32_t>{10770000, 10730000}));
    }

    void reloadAndCancelDiscard() {
        Editor e;
        QVERIFY(e.set_(0, kFreq, "1"));
        // Moving the cursor stores the changed row, so the reload has to discard stored changes
        // and not only a pending one.
        e.form->setCurrentRow(1);
        e.form->reloadTable();
        QCOMPARE(e.cell(0, kFreq), QString("10730000"));
        QCOMPARE(e.form->currentRow(), 0);
        QVERIFY(e.set_(0, kFreq, "2"));
        e.form->reject();
        QCOMPARE(e.form->result(), int(QDialog::Rejected));
        QVERIFY(!std::filesystem::exists(e.dir.path() / "satellites.xml_org"));
        // The changes live in the editor until a save. After a cancel the set's own table must
        // still hold the value read from the file.
        QCOMPARE(e.set.cdsSatXML.rows.at(0).Freq, 10730000);
    }

    void openingReportsMissingAndInvalid() {
        // The Editor helper is not used, because it writes a satellites.xml and the first case
        // needs a folder without one.
        TempDir dir;
        FileSet set;
        set.Dir = dir.str();
        Config config;
        ScriptedUi ui;
        Translator translator;
        // A missing file gives a message and no editor.
        QVERIFY(!makeSatXmlEditor(nullptr, set, config, ui, translator));
        QCOMPARE(ui.boxes.back().text, "File satellites.xml not found in current directory " + dir.str());
        WriteFile(
            dir.path() / "satellites.xml",
            "<satellites>\n<sat name=\"S\" flags=\"1\" position=\"1\">\n<transponder frequency=\"1\"/>\n");
        // The only transponder lacks everything but its frequency and is skipped. That is
        // reported, but the editor still opens.
        QVERIFY(makeSatXmlEditor(nullptr, set, config, ui, translator));
        QCOMPARE(ui.boxes.back().text,
                 std::string("1 invalid transponder definitions skipped. See the log for more "
                             "information.\nThis is not a severe error, you can just continue."));
    }

    // Typing into the grid: the cell editor's text reaches the row, and leaving the row by the
    // keyboard stores it through the checks.
    void typingInTheGridStoresTheRowOnLeavingIt() {
        Editor e;
        QTableView* grid = e.form->form().gridSatXML;
        // Keys reach the grid only if its window is active and the grid has the focus.
        e.form->activateWindow();
        grid->setFocus();
        // Types a text as a user does, through the cell editor instead of setData. A failing check
        // inside leaves only this lambda, not the test.
        auto type = [&](int row, int column, const QString& text) {
            grid->setCurrentIndex(e.model().index(row, column));
            grid->edit(grid->currentIndex());
            // The cell editor is a child of the grid and is found by its type, so no older one may
            // be left over.
            QLineEdit* editor = grid->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate commits and closes its editor through the event loop.
            QCoreApplication::processEvents();
            // A closed editor is only marked for deletion, and processEvents alone does not carry
            // that out. Without this line the next search could return the old editor instead of
            // the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        type(0, kPol, "7");
        // The 7 is out of range but only pending: the row is in editing and has not been judged
        // yet.
        QCOMPARE(e.model().rows().editing(), 0);
        // The Down key takes the same way as any other change of row: the check fails, a box comes
        // up and the cursor stays.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(e.ui.boxes.back().text, std::string("Polarization must be a value in the range 0 - 3"));
        QCOMPARE(e.form->currentRow(), 0);
        type(0, kPol, "1");
        type(0, kName, QString::fromUtf8("Hispasat Ünal"));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(e.form->currentRow(), 1);
        QCOMPARE(e.model().rows().editing(), -1);
        // A command from the popup takes the text of a cell still being edited.
        grid->edit(e.model().index(1, kSymb));
        QLineEdit* open = grid->findChild<QLineEdit*>();
        QVERIFY(open && open->isVisible());
        // The text is put in without Return, so the model does not know it yet. The command has to
        // commit the open editor before it copies the row; otherwise both rows would show the old
        // symbol rate.
        open->setText("27000000");
        e.form->insertCopyOfTransponder();
        QCOMPARE(e.cell(1, kSymb), QString("27000000"));
        QCOMPARE(e.cell(2, kSymb), QString("27000000"));
        QVERIFY(e.form->save());
        const std::vector<SatXmlRow> rows = e.written();
        QCOMPARE(rows[0].Pol, 1);
        QCOMPARE(rows[0].Name, std::string("Hispasat \xdcnal"));  // Latin-1, as the file declares
    }

    // A full file: loading and scrolling the grid touch only what is shown.
    void fullFileLoads() {
        std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<satellites>\n";
        // 150 satellites with 100 transponders each give 15000 rows. The first satellite has
        // position 0, which the checks would refuse in an edited row; untouched rows are saved
        // without being judged.
        for (int s = 0; s < 150; ++s) {
            text += "<sat name=\"Sat " + std::to_string(s) + "\" flags=\"1\" position=\"" +
                    std::to_string(s * 10) + "\">\n";
            for (int t = 0; t < 100; ++t)
                text += "<transponder frequency=\"" + std::to_string(10700000 + t * 1000) +
                        "\" symbol_rate=\"27500000\" polarization=\"0\" fec_inner=\"3\"/>\n";
        }
        Editor e(text + "</satellites>\n");
        QCOMPARE(e.model().rowCount(), 15000);
        e.form->setCurrentRow(14999);
        e.form->form().gridSatXML->scrollToBottom();
        // Row 14999 belongs to satellite 14999 / 100 = 149, so the shown order still matches the
        // file at the far end.
        QCOMPARE(e.cell(14999, kName), QString("Sat 149"));
        QVERIFY(e.form->save());
        QCOMPARE(e.written().size(), size_t(15000));
    }
};

// The test class with Q_OBJECT is defined in this source file, so the code moc generates for it
// has to be included here, after the class.
QTEST_MAIN(SatXmlEditorTest)
#include "test_ui_editor.moc"
