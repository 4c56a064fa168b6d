#pragma once
// Helpers for the window tests: a main window with its own settings file, a port that answers
// boxes and folder questions from a script, and a test main that keeps Qt's own files out of
// the user's folders.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MainForm.h"
#include "QtUiPort.h"
#include "TFormMain.h"

namespace kestrova::ui::test {

class ScriptedQtUi : public QtUiPort {
  public:
    using QtUiPort::QtUiPort;
    struct Box {
        BoxKind kind;
        std::string text;
    };
    void message(BoxKind kind, std::string_view text) override {
        boxes.push_back({kind, std::string(text)});
        waitShownAtBox.push_back(main_.formWait()->isVisible());
        if (onBox) onBox();
    }
    Answer ask(BoxKind kind, std::string_view text, Buttons) override {
        questions.push_back({kind, std::string(text)});
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool selectDir(std::string& folder, bool) override {
        if (dirAnswers.empty()) return false;
        folder = dirAnswers.front();
        dirAnswers.pop_front();
        return true;
    }
    std::deque<Answer> answers;
    std::deque<std::string> dirAnswers;
    std::vector<Box> boxes;
    std::vector<bool> waitShownAtBox;  // the progress window was up when the box came
    std::function<void()> onBox;       // runs after each box, as a user acting then would
    std::vector<Box> questions;
};

// A main window over a settings file of its own.
struct MainWindowFixture {
    explicit MainWindowFixture(QStringList languageFolders = {},
                               const std::function<void(SettingsStore&)>& presets = {})
        : settings(dir.path() + "/Kestrova.ini"),
          context{settings, secrets, config, std::move(languageFolders), "1.2.3.4"} {
        if (presets) presets(settings);
        main = std::make_unique<TFormMain>(context, [this](TFormMain& m) {
            auto p = std::make_unique<ScriptedQtUi>(m);
            ui = p.get();
            return p;
        });
    }
    // The first show, as start-up runs it.
    void show() {
        main->createDialogs();
        main->FormShow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    // Settings as another instance would read them from the file.
    std::unique_ptr<SettingsStore> reread() {
        settings.sync();
        return std::make_unique<SettingsStore>(dir.path() + "/Kestrova.ini");
    }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ScriptedQtUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
};

inline std::string SourcePath(const char* p) {
    return p;
}

// A writable copy of a fixture folder's files.
inline void CopySet(const std::string& from, const QString& to) {
    QDir().mkpath(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
        if (!e.is_regular_file()) continue;
        QFile::copy(QString::fromStdString(e.path().string()),
                    to + "/" + QString::fromStdString(e.path().filename().string()));
        QFile(to + "/" + QString::fromStdString(e.path().filename().string()))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

inline void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

}  // namespace kestrova::ui::test

// Qt Test main with the XDG folders pointed at a temporary folder, so nothing of a test run
// lands in the user's configuration.
#define KESTROVA_QTEST_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv) {                                                                    \
        QTemporaryDir xdg;                                                                               \
        qputenv("XDG_CONFIG_HOME", (xdg.path() + "/config").toUtf8());                                   \
        qputenv("XDG_DATA_HOME", (xdg.path() + "/data").toUtf8());                                       \
        qputenv("XDG_CACHE_HOME", (xdg.path() + "/cache").toUtf8());                                     \
        QDir().mkpath(xdg.path() + "/runtime");                                                          \
        QFile::setPermissions(xdg.path() + "/runtime",                                                   \
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); \
        qputenv("XDG_RUNTIME_DIR", (xdg.path() + "/runtime").toUtf8());                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");     \
        QApplication app(argc, argv);                                                                    \
        QApplication::setApplicationName("Kestrova");                                                    \
        TestClass tc;                                                                                    \
        return QTest::qExec(&tc, argc, argv);                                                            \
    }
