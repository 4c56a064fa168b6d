#pragma once
// What the end-to-end drivers of the real window share: their "name=value" output, waiting with
// the event loop running, answering message boxes as a user does, and the window's picture.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "MainForm.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TFormMain.h"

namespace kestrova::ui::test {

// The main window as the program makes it at start-up (the user's settings folder, a keyring of
// its own for the run), shown and exposed, with the given lists.
struct ProgramWindow {
    explicit ProgramWindow(MainListsFactory lists) : main(context, {}, std::move(lists)) {}
    // False when the window did not come up.
    bool show() {
        main.createDialogs();
        main.FormShow();
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) {
            std::fprintf(stderr, "window not shown\n");
            return false;
        }
        main.activateWindow();
        return true;
    }

    SettingsStore settings{SettingsStore::DefaultPath()};
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context{settings, secrets, config, LanguageFolders(), "0.1.0.0"};
    TFormMain main;
};

inline void Out(const std::string& name, const std::string& value) {
    std::cout << name << "=" << value << "\n";
    std::cout.flush();
}

// Runs the event loop until the condition holds; false when it did not within ms.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Answers each message box that comes up by clicking the button with the next expected text (or,
// with none expected, the standing answer when there is one), and keeps the boxes' texts.
class BoxAnswerer : public QObject {
  public:
    explicit BoxAnswerer(QString standing = {}) : standing_(std::move(standing)) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::look);
        timer_.start();
    }
    void expect(std::initializer_list<const char*> buttons) {
        for (const char* b : buttons)
            buttons_.push_back(b);
    }
    bool done() const { return buttons_.empty(); }
    std::vector<std::string> texts;

  private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QString wanted = buttons_.empty() ? standing_ : buttons_.front();
        if (wanted.isEmpty()) return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove('&') != wanted) continue;
            if (!buttons_.empty()) buttons_.pop_front();
            texts.push_back(box->text().toStdString());
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    QTimer timer_;
    std::deque<QString> buttons_;
    QString standing_;
};

// The window as the screen shows it (its own rendering where the screen gives nothing).
inline void Screenshot(QWidget& window, const QString& path) {
    if (path.isEmpty()) return;
    QTest::qWait(300);
    QPixmap picture;
    if (QScreen* screen = window.screen()) picture = screen->grabWindow(window.winId());
    if (picture.isNull() || picture.width() < 10) picture = window.grab();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!picture.save(path)) std::fprintf(stderr, "screenshot not written: %s\n", qPrintable(path));
}

}  // namespace kestrova::ui::test
