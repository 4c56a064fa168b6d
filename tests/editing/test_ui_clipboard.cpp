// The system clipboard adapter on the offscreen platform: the block under the program's own
// type, byte for byte, text replacing it, and a copy in one list pasted through it.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include "BouquetRows.h"
#include "ClipboardCommands.h"
#include "ClipboardMime.h"
#include "DndTestSupport.h"

using namespace kestrova;

// Writes through ui::SystemClipboard, then reads back through the same object and, in the first
// test, straight from Qt's clipboard. Both tests use the one application-wide clipboard, so each
// places its own content before reading.
class TestUiClipboard : public QObject {
    Q_OBJECT
  private slots:
    void blockKeepsEveryByte() {
        ui::SystemClipboard board;
        std::string block = EncodeBlock({ServiceRecord{}});
        // A zero byte would end a C string and 0xff never occurs in valid UTF-8, so a detour
        // through text would damage the block. The block must be longer than 101 bytes.
        block[100] = '\0';
        block[101] = '\xff';
        QVERIFY(board.putBlock(block));
        QVERIFY(board.hasBlock());
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(ui::ServiceBlockMimeType()));
        QCOMPARE(board.block().value(), block);

        board.putText("1_0_1_1_1_1_C00000_0_0_0");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1_0_1_1_1_1_C00000_0_0_0"));
        QVERIFY(!board.hasBlock());
        QVERIFY(!board.block().has_value());
    }

    void servicesTravelThroughIt() {
        ui::SystemClipboard board;
        test::DndEnv from, to;
        from.add("Alpha");
        from.add("Beta");
        from.ready();
        test::EditSet::Service other;
        other.name = "Other";
        other.sid = 500;
        to.add(other);
        to.ready();
        // Each side has its own private clipboard, so only the board is common to both contexts.
        PrivateClipboard fromRecords, toRecords;
        ClipboardContext a{fromRecords, board}, b{toRecords, board};
        from.selectServices({"Alpha", "Beta"});
        QVERIFY(CutOrCopyServices(from.ctx, a, false));
        QCOMPARE(PasteIntoServices(to.ctx, b), 2);
        // One service was there and two were pasted, 1 + 2 = 3; Beta, copied last, sits at index
        // 2.
        QCOMPARE(to.set.cdsSERV.size(), size_t{3});
        QCOMPARE(to.set.cdsSERV[2].servCleanName, std::string("Beta"));
    }
};

QTEST_MAIN(TestUiClipboard)
#include "test_ui_clipboard.moc"
