/*
 * Checks how passwords are shared out between the settings file and a keyring. SecretStore is
 * driven over an in-memory backend, and each test compares what it returns with what ends up in
 * Kestrova.ini and in the backend's entries. With a working keyring the file holds only a marker
 * and the secret sits under the lower-cased name. With an unavailable one, new passwords live in
 * the store object and are lost with it. Where the file is inspected, the SettingsStore is usually
 * closed first by an inner block, so its values are on disk.
 */
#include <gtest/gtest.h>

#include "Secrets.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

class SecretsTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova.ini"); }
    std::string fileText() const { return ReadFile(dir.path() / "Kestrova.ini"); }
    TempDir dir;
};

TEST_F(SecretsTest, TheFileHoldsOnlyAMarker) {
    std::map<QString, QString> keyring;
    {
        // The backend is moved into the store, so the raw pointer is the only way left to look at
        // it, and it is valid only while the store lives. That is why the entries are copied out
        // before the block ends.
        auto backend = std::make_unique<MemorySecretBackend>();
        MemorySecretBackend* fake = backend.get();
        SecretStore secrets(std::move(backend));
        SettingsStore s(file());
        secrets.writePassword(s, "Dreambox Password", "s3cret");
        secrets.writePassword(s, "Profiles Password 2", "other");
        // Names match in any case: written as "Dreambox Password", read in capitals, and kept in
        // the keyring as "dreambox password".
        EXPECT_EQ(secrets.readPassword(s, "DREAMBOX PASSWORD", "def"), "s3cret");
        EXPECT_FALSE(secrets.sessionOnly());
        keyring = fake->entries;
    }
    EXPECT_EQ(fileText().find("s3cret"), std::string::npos);
    EXPECT_EQ(RawIni(file()).at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(keyring.at("dreambox password"), "s3cret");

    // The next start finds it in the keyring.
    auto next = std::make_unique<MemorySecretBackend>();
    // Copying the entries into a new backend plays the part of a keyring that outlives the
    // program. The new store has nothing remembered, so "s3cret" must come from the entry the
    // marker refers to.
    next->entries = keyring;
    SecretStore secrets(std::move(next));
    SettingsStore s(file());
    EXPECT_EQ(secrets.readPassword(s, "Dreambox Password", "def"), "s3cret");
    EXPECT_EQ(secrets.readPassword(s, "Profiles Password 2", "def", false), "other");
}

// The keyring is asked to write only a changed value: an Options save that leaves the password as it
// was (read at start, or written before) does not touch it.
TEST_F(SecretsTest, AnUnchangedPasswordIsNotWrittenAgain) {
    auto backend = std::make_unique<MemorySecretBackend>();
    MemorySecretBackend* fake = backend.get();
    fake->entries["dreambox password"] = "s3cret";
    SecretStore secrets(std::move(backend));
    SettingsStore s(file());
    // Marker in the file and secret in the keyring, set by hand, are the state an earlier run
    // leaves behind.
    s.writeString("Dreambox Password", SecretStore::Marker());
    EXPECT_EQ(secrets.readPassword(s, "Dreambox Password", "def"), "s3cret");
    // Counted after the read, so that the backend calls made by reading do not blur what the
    // writes add.
    const int afterRead = fake->calls;
    secrets.writePassword(s, "Dreambox Password", "s3cret");
    EXPECT_EQ(fake->calls, afterRead);
    secrets.writePassword(s, "Dreambox Password", "new");
    // A changed value costs exactly one backend call, and the next write of "new" adds none.
    EXPECT_EQ(fake->calls, afterRead + 1);
    EXPECT_EQ(fake->entries.at("dreambox password"), "new");
    secrets.writePassword(s, "Dreambox Password", "new");
    EXPECT_EQ(fake->calls, afterRead + 1);
    // Removed: a later write of the same value goes to the keyring again.
    secrets.removePassword(s, "Dreambox Password");
    // Removing must also forget the remembered value. Otherwise "new" would count as unchanged,
    // the write would be skipped and the entry would stay missing while the file named it.
    secrets.writePassword(s, "Dreambox Password", "new");
    EXPECT_EQ(fake->entries.at("dreambox password"), "new");
    EXPECT_EQ(s.readString("Dreambox Password", "", false), SecretStore::Marker());
}

TEST_F(SecretsTest, PlainTextFoundIsAcceptedAndMovedIntoTheKeyring) {
    // The %20 is how QSettings escapes a space in an ini key.
    WriteFile(dir.path() / "Kestrova.ini", "[General]\nDreambox%20Password=geheim\n");
    FakeSecrets secrets;
    {
        SettingsStore s(file());
        // Reading is enough to trigger the move: the call returns "geheim", puts it into the
        // keyring and leaves the marker in the file.
        EXPECT_EQ(secrets->readPassword(s, "Dreambox Password", "def"), "geheim");
    }
    EXPECT_EQ(RawIni(file()).at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), "geheim");
    SettingsStore s(file());
    EXPECT_EQ(secrets->readPassword(s, "Dreambox Password", "def"), "geheim");
}

TEST_F(SecretsTest, AMissingPasswordTakesTheDefault) {
    FakeSecrets secrets;
    {
        SettingsStore s(file());
        // With false as last argument the default is only returned. Without it, as two lines
        // below, the default is stored like a written password: marker in the file, "factory" in
        // the keyring.
        EXPECT_EQ(secrets->readPassword(s, "Profiles Password 0", "", false), "");
        EXPECT_FALSE(s.contains("Profiles Password 0"));
        EXPECT_EQ(secrets->readPassword(s, "Dreambox Password", "factory"), "factory");
    }
    EXPECT_EQ(RawIni(file()).at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), "factory");

    // A marker whose keyring entry was removed meanwhile.
    secrets.fake->entries.clear();
    SettingsStore s(file());
    EXPECT_EQ(secrets->readPassword(s, "Dreambox Password", "factory"), "factory");
    // An entry that is not there differs from a keyring that cannot be reached: the default is
    // used, but the store does not fall back to session-only passwords.
    EXPECT_FALSE(secrets->sessionOnly());
}

TEST_F(SecretsTest, WithoutAKeyringPasswordsLastForTheSessionAndTheUserIsToldOnce) {
    WriteFile(dir.path() / "Kestrova.ini",
              "[General]\nDreambox%20Password=geheim\nProfiles%20Password%200=<keyring>\n");
    FakeSecrets secrets;
    // Must be set before the first read, because it is that read which discovers the missing
    // keyring.
    secrets.fake->available = false;
    {
        SettingsStore s(file());
        // The plain text is still accepted, and the file keeps it: nothing better can hold it.
        EXPECT_EQ(secrets->readPassword(s, "Dreambox Password", "def"), "geheim");
        EXPECT_TRUE(secrets->sessionOnly());
        // Taking the notice also clears it, so a second call returns false, even after further
        // passwords are kept for the session only.
        EXPECT_TRUE(secrets->takeNotice());
        EXPECT_FALSE(secrets->takeNotice());
        const int calls = secrets.fake->calls;

        // The marker itself must never be returned as a password; with no entry within reach the
        // caller gets the default.
        EXPECT_EQ(secrets->readPassword(s, "Profiles Password 0", "def"), "def");
        secrets->writePassword(s, "Profiles Password 0", "typed");
        EXPECT_EQ(secrets->readPassword(s, "Profiles Password 0", "def"), "typed");
        // Rewriting the same plain text leaves it; a new password never goes into the file.
        secrets->writePassword(s, "Dreambox Password", "geheim");
        secrets->writePassword(s, "Profiles Password 1", "n3w");
        EXPECT_EQ(secrets.fake->calls, calls);  // the keyring is not asked again
        EXPECT_FALSE(secrets->takeNotice());
    }
    const std::map<QString, QString> raw = RawIni(file());
    EXPECT_EQ(raw.at("Dreambox Password"), "geheim");
    EXPECT_EQ(raw.at("Profiles Password 0"), "<keyring>");
    // A new password leaves the marker behind although no keyring holds it, so the next start
    // finds a marker without an entry and uses the default.
    EXPECT_EQ(raw.at("Profiles Password 1"), "<keyring>");
    EXPECT_EQ(fileText().find("typed"), std::string::npos);
    EXPECT_EQ(fileText().find("n3w"), std::string::npos);

    // After a restart the session's passwords are gone, as the notice said.
    FakeSecrets restarted;
    restarted.fake->available = false;
    SettingsStore s(file());
    EXPECT_EQ(restarted->readPassword(s, "Profiles Password 1", "def"), "def");
    EXPECT_TRUE(restarted->takeNotice());
}

TEST_F(SecretsTest, PeekingNeverChangesTheFile) {
    WriteFile(dir.path() / "Kestrova.ini", "[General]\nDreambox%20Password=geheim\n");
    const std::string before = fileText();
    FakeSecrets secrets;
    {
        SettingsStore s(file());
        // Unlike readPassword, peeking at plain text neither moves it to the keyring nor puts a
        // marker in its place, and a missing name does not get its default stored.
        EXPECT_EQ(secrets->peekPassword(s, "Dreambox Password", "def"), "geheim");
        EXPECT_EQ(secrets->peekPassword(s, "Profiles Password 0", "def"), "def");
    }
    EXPECT_EQ(fileText(), before);
    EXPECT_TRUE(secrets.fake->entries.empty());
}

TEST_F(SecretsTest, RemovingAPasswordRemovesItsKeyringEntry) {
    FakeSecrets secrets;
    SettingsStore s(file());
    secrets->writePassword(s, "Profiles Password 3", "x");
    // Removal ignores case too, and has to clear both places: the name in the file and the entry
    // in the keyring.
    secrets->removePassword(s, "profiles password 3");
    EXPECT_FALSE(s.contains("Profiles Password 3"));
    EXPECT_TRUE(secrets.fake->entries.empty());
}

TEST(KeychainBackendTest, WithoutAnApplicationObjectTheKeyringIsUnavailable) {
    KeychainBackend keyring(QStringLiteral("Kestrova"), 200);
    QString secret;
    // The secret comes back through the reference parameter and success through the status, so the
    // status has to be checked before the secret is used.
    EXPECT_EQ(keyring.read("dreambox password", secret), SecretStatus::Unavailable);
    EXPECT_EQ(keyring.write("dreambox password", "x"), SecretStatus::Unavailable);
}

}  // namespace
