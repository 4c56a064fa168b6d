/*
 * Runs the language file code against small files written to a temporary folder and checks both
 * what is read and the exact text saved. Reading goes from bytes through ReadLanguageFile or
 * LoadLanguage into a LanguageTable, and from there into ScreenTexts, MessageMap and a Translator.
 * Saving merges a list of component texts into the file on disk, so those tests set up the old
 * file first and then compare the new one. The fixtures give every test its own folder, and a
 * fixed time makes the date line predictable.
 */
#include <gtest/gtest.h>

#include <QString>

#include "Language.h"
#include "RunLog.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "TextUtil.h"
#include "Translate.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
// Twelve lines that include a repeated key in another case, a blank value, a retired entry and a
// line with no "=". The literal is split after \x96 because a hex escape takes in every hex digit
// that follows, and the "ff" of "ffnen" would join it.
const char* const kGerman =
    "V0.0.9.0\r\n"
    "D2023-01-01 10:00:00\r\n"
    "mFormMain.message.Files loaded=Dateien geladen\r\n"
    "mFormMain.message.Blank=  \r\n"
    "mFORMMAIN.MESSAGE.FILES LOADED=zweite\r\n"
    "mFormMain.message.% saved in %=% gespeichert in %~Fertig\r\n"
    "pFormMain.tbOpen.Hint=\xC3\x96"
    "ffnen~~Ordner\r\n"
    "pformmain.tbSave.Hint=Speichern\r\n"
    "pFormMain.TBSAVE.Caption=Sichern\r\n"
    "pFormFTP.bOK.Caption=Gut\r\n"
    "<not used anymore>pFormMain.old.Caption=Alt\r\n"
    "a line without a sign\r\n";

TEST(LanguageFile, LinesGiveScreenTextsAndMessages) {
    TempDir dir;
    WriteFile(dir.path() / "Deutsch.lng", kBom + kGerman);
    LanguageTable table;
    ASSERT_TRUE(ReadLanguageFile(Q(dir.path() / "Deutsch.lng"), table));
    // Nothing is filtered while reading: the retired line and the one without "=" count among the
    // twelve. Sorting out what is usable is left to the later steps.
    ASSERT_EQ(table.lines().size(), 12u);
    EXPECT_EQ(table.lines()[0], "V0.0.9.0");

    // Window names compare exactly; component names are left to the window's lookup.
    const std::vector<ScreenText> texts = ScreenTexts(table, "FormMain");
    // Of the lines naming this window, "pformmain.tbSave" fails on case and the retired one starts
    // with its marker, which leaves tbOpen and TBSAVE.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].component, "tbOpen");
    EXPECT_EQ(texts[0].property, "Hint");
    // In a screen text the pair "~~" becomes one CRLF, while the message further down turns a
    // single "~" into "\n".
    EXPECT_EQ(texts[0].value,
              "\xC3\x96"
              "ffnen\r\nOrdner");
    EXPECT_EQ(texts[1].component, "TBSAVE");
    EXPECT_EQ(texts[1].property, "Caption");
    EXPECT_TRUE(ScreenTexts(table, "FormOptions").empty());

    // Keys compare ignoring case; the first line counts.
    EXPECT_EQ(table.value("MFORMMAIN.message.files loaded"), "Dateien geladen");
    // A missing key gives a null pointer, so it can be told apart from a key whose value is empty.
    EXPECT_EQ(table.find("nothing"), nullptr);

    Translator t;
    t.setLanguage("Deutsch", MessageMap(table));
    // Four message lines give three entries, as the "zweite" line repeats the first key in
    // capitals. The blank one stays in the map.
    EXPECT_EQ(MessageMap(table).size(), 3u);
    EXPECT_EQ(t.ztLngTrns("FormMain", "Files loaded"), "Dateien geladen");
    EXPECT_EQ(t.ztLngTrns("FormMain", "files LOADED"), "Dateien geladen");
    // A translation of nothing but spaces counts as none, so the English text comes back.
    EXPECT_EQ(t.ztLngTrns("FormMain", "Blank"), "Blank");
    // The arguments fill the "%" signs from left to right. The "%" inside the inserted "a%" must
    // not be taken as the next place, or "/x" would land there.
    EXPECT_EQ(t.ztLngTrns("FormMain", "% saved in %", {"a%", "/x"}), "a% gespeichert in /x\nFertig");
    // Messages belong to a window: the entry exists under FormMain, so FormFTP falls back to the
    // English text.
    EXPECT_EQ(t.ztLngTrns("FormFTP", "Files loaded"), "Files loaded");
}

TEST(LanguageFile, AUtf16FileIsReadAsUtf8) {
    TempDir dir;
    const QString text = QString::fromUtf8(kGerman);
    // The byte order mark of little-endian UTF-16, by which the reader can tell the encoding.
    std::string bytes = "\xFF\xFE";
    for (QChar ch : text) {
        // The low byte goes first: U+00D6 is written as D6 00.
        bytes.push_back(static_cast<char>(ch.unicode() & 0xFF));
        bytes.push_back(static_cast<char>(ch.unicode() >> 8));
    }
    WriteFile(dir.path() / "Deutsch.lng", bytes);
    WriteFile(dir.path() / "Plain.lng", kGerman);
    LanguageTable wide, plain;
    ASSERT_TRUE(ReadLanguageFile(Q(dir.path() / "Deutsch.lng"), wide));
    ASSERT_TRUE(ReadLanguageFile(Q(dir.path() / "Plain.lng"), plain));
    // The plain file has no byte order mark, so this also covers UTF-8 without one.
    EXPECT_EQ(wide.lines(), plain.lines());
    QString error;
    EXPECT_FALSE(ReadLanguageFile(Q(dir.path() / "Missing.lng"), plain, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Builds the expected date line with the same formatter the run log uses, so the tests don't
// depend on the time zone of the machine.
std::string DateLine(std::chrono::system_clock::time_point t) {
    return std::string("D").append(RunLog::FormatTime(t));
}

class SaveLanguageTest : public ::testing::Test {
  protected:
    QString file(const char* name) const { return Q(dir.path() / name); }
    std::vector<std::string> savedLines(const char* name) const {
        const std::string content = ReadFile(dir.path() / name);
        std::vector<std::string> out;
        // The pieces are views into content, which is gone when the method returns, so they are
        // copied into strings.
        for (std::string_view l : SplitLines(content))
            out.emplace_back(l);
        return out;
    }
    // Passed to SaveLanguage in place of the current time wherever the date line is compared.
    const std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    TempDir dir;
    ScriptedUi ui;
};

TEST_F(SaveLanguageTest, MergesAWindowsTextsIntoATranslation) {
    WriteFile(dir.path() / "Deutsch.lng",
              "V0.0.9.0\r\nD2023-01-01 10:00:00\r\npFormMain.tbOpen.Hint=\xC3\x96"
              "ffnen\r\n"
              "pFormMain.gone.Caption=Weg\r\npFormMainX.a.Caption=Anders\r\npFormFTP.bOK.Caption=Gut\r\n"
              "mFormMain.message.Files loaded=Dateien geladen\r\n"
              "<not used anymore>pFormMain.back.Caption=Zur\xC3\xBC"
              "ck\r\n");
    // The first four give lines: tbOpen keeps its old translation, back is revived from its
    // retired line, fmSaveAs is trimmed and lMulti has its line break stored as "~~". The text
    // with "=" is refused with a box. The remaining six leave no line and no message.
    const std::vector<ComponentText> texts = {
        {"tbOpen", "Hint", "Open"},
        {"back", "Caption", "  Back  "},
        {"fmSaveAs", "Caption", " Save &as... "},
        {"lMulti", "Caption", "two\r\nlines"},
        {"eq", "Hint", "a=b"},
        {"_lCount", "Caption", "0"},
        {"ntLanguage", "Caption", "Deutsch"},
        {"", "Caption", "no name"},
        {"sep", "Caption", "-"},
        {"blank", "Hint", "   "},
        {"edit", "Text", "text"},
    };
    QString error;
    ASSERT_TRUE(SaveLanguage(file("Deutsch.lng"), "V1.2.3.4", "FormMain", "Deutsch", texts, true, false, true,
                             ui, &error, now))
        << error.toStdString();

    // Version and date lead, the rest is in ascending order. The entry gone is missing from the
    // texts and so gets the marker. pFormMainX stays as it was, because the window name has to
    // match up to its dot.
    const std::string expected = "V1.2.3.4\r\n" + DateLine(now) +
                                 "\r\n"
                                 "<not used anymore>pFormMain.gone.Caption=Weg\r\n"
                                 "mFormMain.message.Files loaded=Dateien geladen\r\n"
                                 "pFormFTP.bOK.Caption=Gut\r\n"
                                 "pFormMain.back.Caption=Zur\xC3\xBC"
                                 "ck\r\n"
                                 "pFormMain.fmSaveAs.Caption=Save &as...\r\n"
                                 "pFormMain.lMulti.Caption=two~~lines\r\n"
                                 "pFormMain.tbOpen.Hint=\xC3\x96"
                                 "ffnen\r\n"
                                 "pFormMainX.a.Caption=Anders\r\n";
    EXPECT_EQ(ReadFile(dir.path() / "Deutsch.lng"), expected);

    // One box for eleven texts: the other skipped ones are passed over silently.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(ui.boxes[0].text,
              "Hint skipped for processing, it contains an \"=\" sign.\n\n"
              "Language: Deutsch\nForm: FormMain\nName: eq\nValue: a=b");
}

// In the English file an existing text is replaced by the new one ("Open" becomes "Open a
// folder"), where a translation would be kept.
TEST_F(SaveLanguageTest, EnglishIsRefreshedAndStableBetweenSaves) {
    const std::vector<ComponentText> texts = {{"tbOpen", "Hint", "Open a folder"},
                                              {"fmSaveAs", "Caption", "Save as"}};
    ASSERT_TRUE(SaveLanguage(file("English.lng"), "V1.0.0.0", "FormMain", "English",
                             {{"tbOpen", "Hint", "Open"}, {"gone", "Caption", "Gone"}}, true, false, true,
                             ui));
    ASSERT_TRUE(
        SaveLanguage(file("English.lng"), "V1.0.0.0", "FormMain", "English", texts, true, false, true, ui));
    // Taken after the second save, so that the third, with the same texts, has something to be
    // compared with.
    const std::vector<std::string> first = savedLines("English.lng");
    ASSERT_TRUE(SaveLanguage(file("English.lng"), "V1.0.0.0", "FormMain", "English", texts, true, false, true,
                             ui, nullptr, now));
    const std::vector<std::string> second = savedLines("English.lng");
    EXPECT_EQ(second, (std::vector<std::string>{
                          "V1.0.0.0", DateLine(now), "<not used anymore>pFormMain.gone.Caption=Gone",
                          "pFormMain.fmSaveAs.Caption=Save as", "pFormMain.tbOpen.Hint=Open a folder"}));
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(first[i], second[i]);
        }
    }
}

TEST_F(SaveLanguageTest, AFileThatCannotBeReadOrWrittenIsLeftAlone) {
    // A folder under the file's name exists but can't be read as a file.
    std::filesystem::create_directory(dir.path() / "Folder.lng");
    QString error;
    EXPECT_FALSE(SaveLanguage(file("Folder.lng"), "V1", "FormMain", "Folder", {{"a", "Hint", "A"}}, true,
                              true, true, ui, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SaveLanguage(file("no/such/folder/X.lng"), "V1", "FormMain", "X", {{"a", "Hint", "A"}}, true,
                              true, true, ui, &error));
}

// Two folders that share Deutsch with different contents, so a test can tell which one was read.
// The text file, the folder named like a language and the bare ".lng" must not show up as
// languages.
class LanguageFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(user());
        std::filesystem::create_directories(installed());
        WriteFile(user() / "Deutsch.lng", "mFormMain.message.A=mine\r\n");
        WriteFile(user() / "Polish.lng", "");
        WriteFile(user() / "notes.txt", "");
        std::filesystem::create_directory(user() / "folder.lng");
        WriteFile(installed() / "Deutsch.lng", "mFormMain.message.A=installed\r\n");
        WriteFile(installed() / "Francais.lng", "");
        WriteFile(installed() / ".lng", "");
    }
    std::filesystem::path user() const { return dir.path() / "user"; }
    std::filesystem::path installed() const { return dir.path() / "installed"; }
    // The order is the priority: the user's folder comes first. The last folder doesn't exist and
    // has to be tolerated.
    QStringList folders() const { return {Q(user()), Q(installed()), Q(dir.path() / "missing")}; }
    TempDir dir;
};

TEST_F(LanguageFolders, ListTheLanguagesOfBothFoldersAndEnglish) {
    // Sorted, with Deutsch listed once though both folders have it, and English present without a
    // file.
    EXPECT_EQ(FindLanguages(folders()), (QStringList{"Deutsch", "English", "Francais", "Polish"}));
    EXPECT_EQ(FindLanguages({}), QStringList{"English"});
    WriteFile(installed() / "English.lng", "");
    EXPECT_EQ(FindLanguages(folders()).count("English"), 1);
}

TEST_F(LanguageFolders, LoadingPrefersTheUsersFileAndKeepsTheLanguageWhenOneIsMissing) {
    LanguageTable table;
    EXPECT_EQ(LoadLanguage(folders(), "Deutsch", table), LanguageLoad::Loaded);
    EXPECT_EQ(table.value("mFormMain.message.A"), "mine");

    // The result is Missing and the table still holds the Deutsch texts from the call before.
    EXPECT_EQ(LoadLanguage(folders(), "Magyar", table), LanguageLoad::Missing);
    EXPECT_EQ(table.value("mFormMain.message.A"), "mine");

    // English without a file is no failure: the table is emptied, so the built-in texts apply.
    // Once a file exists it is loaded like the others.
    EXPECT_EQ(LoadLanguage(folders(), "English", table), LanguageLoad::BuiltInEnglish);
    EXPECT_TRUE(table.empty());
    WriteFile(installed() / "English.lng", "pFormMain.tbOpen.Hint=Open\r\n");
    EXPECT_EQ(LoadLanguage(folders(), "English", table), LanguageLoad::Loaded);
    EXPECT_EQ(table.lines().size(), 1u);

    std::filesystem::create_directory(user() / "Broken.lng");
    EXPECT_EQ(LoadLanguage({Q(user())}, "Broken", table), LanguageLoad::Missing);
}

TEST(LanguageNames, EnglishVariantsAndTheStartWarning) {
    // The word may stand behind another one, and case doesn't matter.
    EXPECT_TRUE(IsEnglishName("British English"));
    EXPECT_TRUE(IsEnglishName("ENGLISH"));
    EXPECT_FALSE(IsEnglishName("Deutsch"));
    EXPECT_EQ(StartupLanguageWarning("Klingon"),
              "Error initializing language to Klingon, defaulted to original English version");
}

}  // namespace
