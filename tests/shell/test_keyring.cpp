// The real system keyring: the test runs itself again inside a private D-Bus session with its own
// keyring daemon and throw-away home folder, so the user's keyring is never touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <iostream>

#include "Secrets.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The exit status by which the session half says that it could not run, as opposed to having
// failed. The script below writes the same number out, so both must change together.
constexpr int kSkip = 77;

// Starts the daemon, makes sure it serves the secrets interface, then runs the session half.
const char* const kSessionScript = R"(
out=$(printf 'kestrova-test' | gnome-keyring-daemon --unlock --components=secrets 2>&1) || { echo "$out"; exit 77; }
eval "$out" 2>/dev/null
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i+1)); [ $i -gt 50 ] && { echo "no secrets service on the bus"; exit 77; }
  sleep 0.1
done
exec "$1" --keyring-session "$2"
)";

// Returns 1 from the enclosing function, because the session half runs without GoogleTest. The
// message reaches the outer test through the merged output. The do-while makes the macro a single
// statement, usable in an if without braces.
#define SESSION_CHECK(cond)                                               \
    do {                                                                  \
        if (!(cond)) {                                                    \
            std::cerr << "failed: " #cond " (line " << __LINE__ << ")\n"; \
            return 1;                                                     \
        }                                                                 \
    } while (0)

// The half that runs inside the private session.
int RunInSession(int argc, char** argv, const QString& folder) {
    // The keyring calls go through Qt, which needs an application object for its event handling.
    QCoreApplication app(argc, argv);
    KeychainBackend keyring;
    QString secret;
    // The backend is tried on its own first, so a fault there is told apart from one in
    // SecretStore. After the removal the answer must be NotFound, not a general error.
    SESSION_CHECK(keyring.write("dreambox password", "s3cret") == SecretStatus::Ok);
    SESSION_CHECK(keyring.read("dreambox password", secret) == SecretStatus::Ok && secret == "s3cret");
    SESSION_CHECK(keyring.remove("dreambox password") == SecretStatus::Ok);
    SESSION_CHECK(keyring.read("dreambox password", secret) == SecretStatus::NotFound);

    // A plain-text password moves into the keyring and a later session finds it there.
    const QString file = folder + "/Kestrova.ini";
    {
        // The block ends the life of both objects. The later SecretStore therefore cannot know the
        // password from memory and has to fetch it from the keyring.
        SettingsStore store(file);
        store.writeString("Profiles Password 0", "alpha");
        SecretStore secrets;
        SESSION_CHECK(secrets.readPassword(store, "Profiles Password 0", "") == "alpha");
        // The password must have reached the keyring and not be kept just for this run.
        SESSION_CHECK(!secrets.sessionOnly());
    }
    SESSION_CHECK(RawIni(file).at("Profiles Password 0") == SecretStore::Marker());
    SettingsStore store(file);
    SecretStore later;
    SESSION_CHECK(later.readPassword(store, "Profiles Password 0", "") == "alpha");
    later.removePassword(store, "Profiles Password 0");
    // Asks the backend directly, under the lower-case entry name, so the removal is confirmed
    // without going through SecretStore.
    SESSION_CHECK(keyring.read("profiles password 0", secret) == SecretStatus::NotFound);
    return 0;
}

TEST(RealKeyring, PasswordsGoThroughTheSystemKeyring) {
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() ||
        QStandardPaths::findExecutable("dbus-send").isEmpty()) {
        GTEST_SKIP() << "dbus-run-session, dbus-send or gnome-keyring-daemon is not installed";
    }
    TempDir dir;
    // Home, data, config, cache and runtime folders all lie in the temporary folder, so the daemon
    // keeps its files there. The last one, work, holds the ini file.
    for (const char* sub : {"home", "data", "config", "cache", "run", "work"}) {
        std::filesystem::create_directory(dir.path() / sub);
    }
    // The runtime folder must be accessible to its owner alone, as the XDG rules demand.
    std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Q(dir.path() / "home"));
    env.insert("XDG_DATA_HOME", Q(dir.path() / "data"));
    env.insert("XDG_CONFIG_HOME", Q(dir.path() / "config"));
    env.insert("XDG_CACHE_HOME", Q(dir.path() / "cache"));
    env.insert("XDG_RUNTIME_DIR", Q(dir.path() / "run"));
    for (const char* name :
         {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL"}) {
        // With these left in place, a program in the session could find the user's own bus,
        // display or keyring daemon.
        env.remove(name);
    }

    QProcess session;
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // The running binary's real path, which does not depend on how the test was called or on the
    // current folder.
    const QString self = Q(std::filesystem::read_symlink("/proc/self/exe"));
    // After the script text, "sh" becomes $0, the binary $1 and the work folder $2, which the
    // script passes on as the session half's arguments.
    session.start("dbus-run-session", {"--", "sh", "-c", kSessionScript, "sh", self, Q(dir.path() / "work")});
    ASSERT_TRUE(session.waitForStarted(10000));
    // Longer than the script's own wait for the service, which gives up after about 50 pauses of
    // 0.1 seconds, so a missing service normally ends as a skip and not here.
    if (!session.waitForFinished(60000)) {
        session.kill();
        session.waitForFinished(5000);
        FAIL() << "the keyring session did not end";
    }
    const std::string output = session.readAll().toStdString();
    // The exit code means something only after a normal exit, so a crash cannot be taken for a
    // skip.
    if (session.exitStatus() == QProcess::NormalExit && session.exitCode() == kSkip) {
        GTEST_SKIP() << "the keyring daemon could not be started: " << output;
    }
    EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.exitCode(), 0) << output;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before GoogleTest starts, because the inner run must do the session half and not run
    // the tests again, which would start yet another session.
    if (argc >= 3 && std::string(argv[1]) == "--keyring-session") return RunInSession(argc, argv, argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
