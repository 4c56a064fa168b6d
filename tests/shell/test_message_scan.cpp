/*
 * Checks two tools for language files: a scanner that collects message keys from C++ source text,
 * and the model behind an editor for translations. The scanner takes sources one by one and hands
 * out its keys and rejected texts at the end, which are then compared with or merged into the
 * English file. The model opens a translation next to its English.lng, gives each English entry a
 * state, and writes changes back after keeping a backup.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LanguageTool.h"
#include "MessageScan.h"
#include "TestSupport.h"

namespace kestrova {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Feeds all sources to one scanner before asking for the result. The keys come back as a set, so
// repeated messages count once and order doesn't matter.
std::set<std::string> Keys(std::initializer_list<std::pair<const char*, const char*>> files) {
    MessageScanner s;
    for (const auto& [path, text] : files)
        s.addSource(path, text);
    return s.result().keys;
}

TEST(MessageScanTest, FindsTheMessagesOfEveryCallForm) {
    const std::set<std::string> keys = Keys({
        {"a.cpp", R"(
// ui.tr("in a comment") is no call
constexpr const char* kSavedMessage = "% saved in %";
struct Texts { std::string duplicate = "Duplicate % skipped"; };
void f(UiPort& ui, bool tv, const Texts& texts) {
    ui.logTr('i', "Service % added to "
                  "bouquet %", {a, b});
    port_->tr(tv ? "TV bouquet" : "Radio bouquet");
    ui.logTr('e', kSavedMessage, {x});
    ui.logTr('w', texts.duplicate, {x});
    ui.tr(SomeFunction("not a message"));
    ui.tr("Say \"yes\"~or no");
    translator.ztLngTrns("FormFTP", "Receiving %", {x});
    std::string tr(std::string_view english);  // a declaration
}
const char* kTitles[] = {KESTROVA_TR_NOOP("Satpos")};
)"},
        {"TFormThing.cpp", R"(
constexpr const char* kWindow = "FormThing";
std::string TFormThing::ztLngTrns(std::string_view english) const {
    return main_.translator().ztLngTrns(kWindow, english);
}
void TFormThing::go() { errorBox(ztLngTrns("Thing failed")); main_.port().tr("Main text"); }
)"},
    });
    // Adjacent literals are joined, both branches of a "?:" count, and a constant or a member's
    // default text is followed to its literal. The comment, the argument of SomeFunction and the
    // declaration of tr give nothing. A one-argument ztLngTrns takes the window from kWindow,
    // while tr goes to FormMain even inside TFormThing.
    EXPECT_EQ(keys, (std::set<std::string>{
                        "mFormMain.message.Service % added to bouquet %",
                        "mFormMain.message.TV bouquet",
                        "mFormMain.message.Radio bouquet",
                        "mFormMain.message.% saved in %",
                        "mFormMain.message.Duplicate % skipped",
                        "mFormMain.message.Say \"yes\"~or no",
                        "mFormFTP.message.Receiving %",
                        "mFormThing.message.Thing failed",
                        "mFormMain.message.Main text",
                        "mFormMain.message.Satpos",
                    }));
}

// A line is split at "=", so a text containing one can't serve as a key. The good call beside it
// is still collected.
TEST(MessageScanTest, TextsThatCannotBeKeysAreReportedNotKept) {
    MessageScanner s;
    s.addSource("b.cpp", R"(ui.tr("a=b"); ui.tr("fine");)");
    const MessageScan r = s.result();
    EXPECT_EQ(r.keys, std::set<std::string>{"mFormMain.message.fine"});
    ASSERT_EQ(r.invalid.size(), 1u);
    EXPECT_NE(r.invalid[0].find("b.cpp"), std::string::npos);
}

TEST(MessageScanTest, TheEnglishFileKeepsScreenTextsAndListsEveryMessage) {
    MessageScanner s;
    s.addSource("c.cpp", R"(ui.tr("beta"); ui.tr("Alpha");)");
    const MessageScan scan = s.result();
    const std::vector<std::string> old{"V0.0.1.0", "D2020-01-01 00:00:00", "pFormMain.tbOpen.Hint=Open",
                                       "mFormMain.message.gone=", "mFormMain.message.beta="};
    // "beta" has an empty value in the old file but its key is there, so it isn't missing.
    EXPECT_EQ(MissingKeys(scan, old), std::vector<std::string>{"mFormMain.message.Alpha"});
    const std::vector<std::string> lines = EnglishFileLines(scan, old, "1.2.3.4", "2026-01-02 03:04:05");
    // Version and date are replaced, "gone" is dropped without a marker, the new message gets an
    // empty value, and the screen text is carried over. Lines after the first two are sorted.
    EXPECT_EQ(lines, (std::vector<std::string>{"V1.2.3.4", "D2026-01-02 03:04:05", "mFormMain.message.Alpha=",
                                               "mFormMain.message.beta=", "pFormMain.tbOpen.Hint=Open"}));
    // Feeding the result back in finds nothing left to add.
    EXPECT_TRUE(MissingKeys(scan, lines).empty());
}

// ---- the language-file editor's model ----

const char* kEnglish =
    "V6.0.2.0\r\n"
    "D2026-01-01 10:00:00\r\n"
    "mFormMain.message.File % saved. Done=\r\n"
    "mFormMain.message.Open=\r\n"
    "pFormMain.tbOpen.Hint=Open a file-set\r\n"
    "pFormMain.tbSave.Hint=Save\r\n";

// Set against the English file this has one case of each kind: "File % saved. Done" is absent,
// "Open" is retired though English still has it, "Removed message" is unknown to English, and
// tbSave has the same text in both.
const char* kGerman =
    "V6.0.1.0\r\n"
    "D2025-12-24 18:00:00\r\n"
    "<not used anymore>mFormMain.message.Open=Oeffnen\r\n"
    "mFormMain.message.Removed message=Entfernt\r\n"
    "pFormMain.tbOpen.Hint=Set oeffnen\r\n"
    "pFormMain.tbSave.Hint=Save\r\n";

class LanguageToolTest : public ::testing::Test {
  protected:
    // Both files go into one folder because the model looks for English.lng beside the translation
    // it opens.
    void SetUp() override {
        WriteFile(dir.path() / "English.lng", kEnglish);
        WriteFile(dir.path() / "Deutsch.lng", kGerman);
    }
    std::string german() const { return (dir.path() / "Deutsch.lng").string(); }
    TempDir dir;
};

TEST_F(LanguageToolTest, ListsEveryEnglishEntryWithItsState) {
    LanguageToolModel m;
    ASSERT_EQ(m.open(german()), LanguageToolModel::OpenResult::Opened);
    // The version comes from the English file; the translation itself says V6.0.1.0.
    EXPECT_EQ(m.version(), "V6.0.2.0");
    EXPECT_EQ(m.englishDate(), "2026-01-01 10:00:00");
    EXPECT_EQ(m.translationDate(), "2025-12-24 18:00:00");
    ASSERT_EQ(m.entries().size(), 4u);
    std::string states;
    for (const LanguageEntry& e : m.entries())
        states.push_back(e.state);
    // In the order of the English file: 'n' has no translation, 'y' has one, 's' is the same as
    // the English text.
    EXPECT_EQ(states, "nyys");  // the revived "Open" counts again
    const LanguageEntry& msg = m.entries()[0];
    EXPECT_EQ(msg.type, 'm');
    EXPECT_EQ(msg.component, "message");
    EXPECT_EQ(msg.english, "File % saved. Done");  // a "." inside the text stays
    EXPECT_EQ(msg.property, "");
    EXPECT_EQ(m.entries()[2].component, "tbOpen");
    EXPECT_EQ(m.entries()[2].property, "Hint");
    // The message no longer in English.lng is marked again, which counts as a change.
    EXPECT_EQ(m.markedAtOpen(), 1);
    EXPECT_TRUE(m.changed());
    // The retired and revived lines count, the version and date lines don't.
    EXPECT_EQ(m.translationLineCount(), 4u);

    LanguageFilter onlyMissing;
    onlyMissing.translated = onlyMissing.identical = false;
    // The numbers are positions in entries(), not in the filtered list, so they can be passed on
    // to store() and translationText().
    EXPECT_EQ(m.visible(onlyMissing), std::vector<size_t>{0});
    LanguageFilter screen;
    screen.messages = false;
    EXPECT_EQ(m.visible(screen), (std::vector<size_t>{2, 3}));
}

TEST_F(LanguageToolTest, StoringAndSavingWithABackup) {
    LanguageToolModel m;
    ASSERT_EQ(m.open(german()), LanguageToolModel::OpenResult::Opened);
    // Line breaks typed in the memo are stored as "~"; a "~" typed is refused.
    EXPECT_EQ(m.store(0, "  Datei % gespeichert.\nFertig  "), LanguageToolModel::StoreResult::Stored);
    // The text was trimmed and stored, which moves the entry from 'n' to 'y'. Reading it back
    // turns the "~" into a line break again.
    EXPECT_EQ(m.entries()[0].state, 'y');
    EXPECT_EQ(m.translationText(0), "Datei % gespeichert.\nFertig");
    EXPECT_EQ(m.store(1, "a~b"), LanguageToolModel::StoreResult::InvalidTilde);
    // The refused text changed nothing: the entry keeps its former translation.
    EXPECT_EQ(m.entries()[1].state, 'y');
    // Emptied: its line goes; the English text typed exactly: identical.
    EXPECT_EQ(m.store(2, ""), LanguageToolModel::StoreResult::Stored);
    EXPECT_EQ(m.entries()[2].state, 'n');
    EXPECT_EQ(m.store(1, "Open"), LanguageToolModel::StoreResult::Stored);
    EXPECT_EQ(m.entries()[1].state, 's');

    // One time for both save() and backupName(), since the backup's name is made from it to the
    // second.
    const auto now = std::chrono::system_clock::now();
    ASSERT_TRUE(m.save(nullptr, now));
    EXPECT_FALSE(m.changed());
    const std::string backup = m.backupName(now);
    // A colon isn't allowed in Windows file names, so the time is written without one.
    EXPECT_EQ(backup.find(':'), std::string::npos);
    ASSERT_EQ(backup.size(), std::string("Deutsch.lng.yyyymmdd hhmmss.save").size());
    // The backup holds the file as it was before this save, without the line marked on opening.
    EXPECT_EQ(ReadFile(dir.path() / backup), kGerman);
    const std::string saved = ReadFile(dir.path() / "Deutsch.lng");
    // Skips two lines: the inner find ends the version line, the outer one the date line. The date
    // depends on the clock, so just its leading "D" is checked.
    const std::string body = saved.substr(saved.find("\r\n", saved.find("\r\n") + 2) + 2);
    EXPECT_EQ(saved.substr(0, 10), "V6.0.2.0\r\n");
    EXPECT_EQ(saved.substr(10, 1), "D");
    // tbOpen was emptied and has no line any more, "Open" has its new text, and the typed line
    // break is written as "~".
    EXPECT_EQ(body,
              "<not used anymore>mFormMain.message.Removed message=Entfernt\r\n"
              "mFormMain.message.File % saved. Done=Datei % gespeichert.~Fertig\r\n"
              "mFormMain.message.Open=Open\r\n"
              "pFormMain.tbSave.Hint=Save\r\n");

    // A second save in the same second keeps the first backup.
    ASSERT_TRUE(m.store(3, "Speichern") == LanguageToolModel::StoreResult::Stored);
    ASSERT_TRUE(m.save(nullptr, now));
    // The name is the same as before, so overwriting would replace the original text with the
    // first save's result.
    EXPECT_EQ(ReadFile(dir.path() / backup), kGerman);

    LanguageToolModel again;
    ASSERT_EQ(again.open(german()), LanguageToolModel::OpenResult::Opened);
    // The line was already marked in the saved file and is counted again.
    EXPECT_EQ(again.markedAtOpen(), 1);
    EXPECT_EQ(again.translationText(3), "Speichern");
}

TEST_F(LanguageToolTest, RefusesTheEnglishFileAndAFolderWithoutIt) {
    LanguageToolModel m;
    EXPECT_EQ(m.open((dir.path() / "English.lng").string()), LanguageToolModel::OpenResult::IsEnglishFile);
    TempDir other;
    WriteFile(other.path() / "Deutsch.lng", kGerman);
    EXPECT_EQ(m.open((other.path() / "Deutsch.lng").string()), LanguageToolModel::OpenResult::EnglishMissing);
    // Neither refusal leaves the model half open.
    EXPECT_FALSE(m.isOpen());
}

}  // namespace
}  // namespace kestrova
