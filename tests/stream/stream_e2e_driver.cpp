// The real program (its start-up, main window, lists and receiver and stream commands) with a
// user's stream added: once the window is up, the first service with a real name is streamed;
// when it plays and shows a title, a snapshot is taken; then what happened is printed as
// "name=value" lines for tests/peers/e2e_stream.py, and the program's own state dump and
// screenshot follow.
//
// Environment: KESTROVA_E2E_STREAM_PORT (the stream stand-in's port), besides the program's own.
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EditingLists.h"
#include "FtpCommands.h"
#include "Player.h"
#include "ServiceColumns.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "StreamPanel.h"
#include "TFormMain.h"
#include "WebCommandsUi.h"
#include "e2e_state_dump.h"

using namespace kestrova;
using namespace kestrova::ui;

namespace {

constexpr int kStepMs = 200;
constexpr int kSteps = 600;  // two minutes at most

std::string S(const QString& s) {
    return s.toStdString();
}

void Report(TFormMain& main, StreamCommandsUi& stream, const char* result) {
    std::string out = std::string("stream.result=") + result + "\n";
    out += "stream.vlc=" + stream.vlcVersion() + "\n";
    out += "stream.visible=" + std::string(stream.panel()->isVisible() ? "1" : "0") + "\n";
    out += "stream.service=" + S(stream.panel()->serviceLabel()->text()) + "\n";
    out += "stream.event=" + S(stream.panel()->eventLabel()->text()) + "\n";
    out += "stream.snapshot=" + S(stream.lastSnapshot()) + "\n";
    if (StreamController* c = stream.controller()) {
        for (const AudioTrackItem& t : c->audioTrackItems())
            out += "stream.track=" + t.caption + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // A moment of pictures for the screenshot.
    QTimer::singleShot(1500, &main, [&main] { main.setProperty("kestrovaTestBusy", false); });
}

void Step(TFormMain& main, StreamCommandsUi& stream, int step) {
    if (step == 0) {
        // The window's first show may run the event loop before the window is up.
        if (!main.isVisible()) {
            QTimer::singleShot(kStepMs, &main, [&main, &stream] { Step(main, stream, 0); });
            return;
        }
        if (!stream.vlcEnabled()) return Report(main, stream, "no-player");
        // The first service with a real name, so the label has something to show.
        auto& lists = static_cast<EditingLists&>(main.lists());
        const ServiceView& services = lists.services();
        int row = 0;
        while (static_cast<size_t>(row) + 1 < services.rowCount() &&
               services.cellText(static_cast<size_t>(row), ServCol::Service).size() < 3)
            ++row;
        lists.widgets().lvServ->setFocus();
        lists.widgets().lvServ->selectRow(row);
        if (!stream.streamServices()) return Report(main, stream, "not-started");
    } else if (step > kSteps) {
        return Report(main, stream, "timeout");
    }
    // Pictures run once the player's cache is full.
    Player* player = stream.player();
    const bool playing = player && player->isPlaying() && player->timeMs() > 1000;
    if (playing && stream.lastSnapshot().isEmpty() && !stream.snapshotPending()) stream.snapshot();
    if (playing && !stream.lastSnapshot().isEmpty() && !stream.panel()->eventLabel()->text().isEmpty())
        return Report(main, stream, "playing");
    QTimer::singleShot(kStepMs, &main, [&main, &stream, step] { Step(main, stream, step + 1); });
}

}  // namespace

int main(int argc, char** argv) {
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        kestrova::ui::test::ScheduleStateDump(main);
        InstallFtpCommands(main, context);
        InstallWebCommands(main);
        StreamCommandsUi* stream = InstallStreamCommands(main);
        if (!stream) return;
        if (const char* port = std::getenv("KESTROVA_E2E_STREAM_PORT"))
            stream->setStreamPort(std::atoi(port));
        // The state dump waits for the stream.
        main.setProperty("kestrovaTestBusy", true);
        QTimer::singleShot(300, &main, [&main, stream] { Step(main, *stream, 0); });
    });
}
