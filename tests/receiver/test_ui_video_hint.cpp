// The video panel's hint through the web worker against the receiver's stand-in, offscreen.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include "VideoPanelHint.h"
#include "WebTelnetPeers.h"

using namespace kestrova;

class VideoHintTest : public QObject {
    Q_OBJECT
  private slots:
    void programmeArrivesWithoutBlockingTheUiThread();
};

void VideoHintTest::programmeArrivesWithoutBlockingTheUiThread() {
    test::WebPeer peer;
    WebWorker worker([](std::function<void()> f) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
    });
    ui::VideoPanelHint hint(worker);
    QSignalSpy texts(&hint, &ui::VideoPanelHint::hintChanged);
    QSignalSpy labels(&hint, &ui::VideoPanelHint::streamEventChanged);
    hint.request(peer.settings(), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    // The call returned at once; a second one while it runs is dropped.
    QVERIFY(hint.pending());
    hint.request(peer.settings(), "1:0:19:283D:3FB:1:C00000:0:0:0:");
    QVERIFY(texts.wait(10000));
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("News & Weather\n\nHeadlines"));
    QCOMPARE(labels.at(0).at(0).toString(), QStringLiteral(" - News & Weather"));
    QVERIFY(!hint.pending());
}

QTEST_GUILESS_MAIN(VideoHintTest)
#include "test_ui_video_hint.moc"
