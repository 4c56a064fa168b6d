// The video panel's hint in the window, without a playing stream: the pointer resting on the
// panel brings the streamed service's programme from the receiver's web-interface stand-in on a
// worker, asked anew while it rests, and nothing more once it leaves.
#include <QEnterEvent>
#include <QLabel>

#include "HintPanel.h"
#include "StreamPanel.h"
#include "VideoHintUi.h"
#include "WebTelnetPeers.h"
#include "test_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;
using kestrova::test::WebPeer;

namespace {

const std::string kReference = "1:0:19:283D:3FB:1:C00000:0:0:0:";

// Paints that reach a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

int ProgrammeRequests(const WebPeer& web) {
    int n = 0;
    for (const std::string& t : web.targets())
        if (t.rfind("/web/epgservicenow", 0) == 0) ++n;
    return n;
}

void Hover(QWidget* panel) {
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), panel->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(panel, &enter);
}

void Leave(QWidget* panel) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel, &leave);
}

}  // namespace

class VideoHintPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void programmeWhileThePointerRests();
    void nothingStreamedAsksNothing();
};

void VideoHintPanelTest::programmeWhileThePointerRests() {
    WebPeer web;
    // Names as plain text; each programme request takes a while, as a busy receiver's does.
    web.configure(R"({"title": "Tor &amp; &lt;b&gt;Spiel&lt;/b&gt;", "description": "Zweite Halbzeit",
                      "extended": "", "rules": [{"prefix": "/web/epgservicenow", "delay": 1.0}]})");
    MainWindowFixture f({}, [&](SettingsStore& s) {
        s.writeString("Dreambox IP Address", "127.0.0.1");
        s.writeString("Dreambox HTTP Port Number", QString::number(web.port()));
        s.writeString("Dreambox Username", "root");
        s.writeString("Dreambox Password", "dreambox");
    });
    f.show();
    auto* video = new StreamPanel(f.main.get(), false);
    video->resize(400, 240);
    video->show();
    PaintCounter counter;
    video->installEventFilter(&counter);
    std::string streamed = kReference;
    auto* hint = new VideoHintUi(*f.main, video, [&streamed] { return streamed; });

    Hover(video);
    QVERIFY(hint->pending());
    // The window paints while the receiver is still answering.
    const int before = counter.paints;
    video->update();
    QTRY_VERIFY(counter.paints > before);
    QVERIFY(hint->pending());

    QTRY_VERIFY_WITH_TIMEOUT(hint->panel()->isVisible(), 15000);
    QCOMPARE(hint->panel()->label()->textFormat(), Qt::PlainText);
    QCOMPARE(hint->panel()->label()->text(), QString("Tor & <b>Spiel</b>\n\nZweite Halbzeit"));
    QCOMPARE(video->eventLabel()->text(), QString(" - Tor & <b>Spiel</b>"));
    QCOMPARE(video->eventLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!hint->panel()->hasPicture());

    // Asked again while the pointer stays, with the new programme.
    web.configure(R"({"title": "Nachrichten", "description": ""})");
    QTRY_COMPARE_WITH_TIMEOUT(hint->panel()->label()->text(), QString("Nachrichten"), 15000);
    QCOMPARE(video->eventLabel()->text(), QString(" - Nachrichten"));

    // Left while a request is out: its answer shows nothing, and no request follows.
    web.configure(R"({"title": "Zu spaet", "rules": [{"prefix": "/web/epgservicenow", "delay": 1.0}]})");
    QTRY_VERIFY_WITH_TIMEOUT(hint->pending(), 15000);
    Leave(video);
    QVERIFY(!hint->panel()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!hint->pending(), 15000);
    const int asked = ProgrammeRequests(web);
    QTest::qWait(3200);  // two of the hint's periods
    QCOMPARE(ProgrammeRequests(web), asked);
    QVERIFY(!hint->panel()->isVisible());
}

void VideoHintPanelTest::nothingStreamedAsksNothing() {
    WebPeer web;
    MainWindowFixture f({}, [&](SettingsStore& s) {
        s.writeString("Dreambox IP Address", "127.0.0.1");
        s.writeString("Dreambox HTTP Port Number", QString::number(web.port()));
    });
    f.show();
    auto* video = new StreamPanel(f.main.get(), false);
    video->show();
    auto* hint = new VideoHintUi(*f.main, video, [] { return std::string(); });
    Hover(video);
    QVERIFY(!hint->pending());
    QTest::qWait(1700);
    QVERIFY(web.targets().empty());
    QVERIFY(!hint->panel()->isVisible());
}

KESTROVA_QTEST_MAIN(VideoHintPanelTest)
#include "test_ui_video_hint_panel.moc"
