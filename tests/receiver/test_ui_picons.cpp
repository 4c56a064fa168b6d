// The Qt side of picons and stream entries on the offscreen platform: the display copies of the
// cache, assigning a picture through the cache, the stream entry dialog and the paste from the
// clipboard's text.
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "EditorHooks.h"
#include "PiconCache.h"
#include "PiconCommands.h"
#include "StreamCommands.h"
#include "TFormStreamEdit.h"
#include "TestSupport.h"
#include "ui_TFormStreamEdit.h"

namespace fs = std::filesystem;
using namespace kestrova;
using namespace kestrova::ui;
using kestrova::test::ReadFile;
using kestrova::test::TempDir;

namespace {

// A picture with a transparent left half and a red right half.
QImage HalfTransparent(int w, int h) {
    // The format has an alpha channel; without one the left half could not be transparent.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The width is the remainder and not another half, so odd sizes are covered too: for 5 pixels
    // the red starts at 2 and is 3 wide.
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(255, 0, 0));
    return image;
}

// Gives the lists the hooks they require without a window behind them: changes to the set are
// counted and the other notifications do nothing.
struct NoHooks : EditorHooks {
    int changed = 0;
    void setChanged() override { ++changed; }
    void updateCounters() override {}
    void repaintServices() override {}
    void shownBouquetChanged() override {}
    void treeChanged() override {}
    void treeSelectionChanged() override {}
    void editTreeLabel(const TreeItem&) override {}
    void enableRepeatSearch() override {}
};

}  // namespace

class TestUiPicons : public QObject {
    Q_OBJECT

  private slots:
    void cacheScalesOnceOnTheBackgroundAndRemembersMissingPicons() {
        TempDir dir;
        const std::string stem = "1_0_1_1_1_1_C00000_0_0_0";
        // 400 by 240 has the same proportions as 50 by 30, so the scaled copy fills the size
        // exactly, at an eighth of each side.
        QVERIFY(
            HalfTransparent(400, 240).save(QString::fromStdString((dir.path() / (stem + ".png")).string())));
        PiconCache cache;
        cache.configure(dir.path(), PiconSizeFor(3), 0xFFFFFF);
        const QImage* a = cache.picon(stem);
        QVERIFY(a);
        QCOMPARE(a->size(), QSize(50, 30));
        // The halves meet at x = 25. Points 2 and 47 lie far from that edge, where smoothing could
        // mix the colours.
        QCOMPARE(QColor(a->pixel(2, 15)), QColor(255, 255, 255));  // transparent part on white
        QCOMPARE(QColor(a->pixel(47, 15)), QColor(255, 0, 0));
        // Decoded once: the file can go, the copy stays until the stem is forgotten.
        fs::remove(dir.path() / (stem + ".png"));
        // Compares the pointers: the same image object comes back, so the file was not read again.
        QCOMPARE(cache.picon(stem), a);
        cache.forget(stem);
        // After forget the cache goes back to the disk, and the file is gone by now.
        QVERIFY(!cache.picon(stem));
        QCOMPARE(cache.cached(), size_t(1));  // the missing picon is remembered
        // Another size empties the cache.
        cache.configure(dir.path(), PiconSizeFor(1), 0xFFFFFF);
        QCOMPARE(cache.cached(), size_t(0));
    }

    void aPictureOfThePiconSizeIsNotResampled() {
        TempDir dir;
        QImage image(50, 30, QImage::Format_RGB32);
        // Nearly every pixel differs from its neighbours, so any smoothing would show. Pixel (10,
        // 20), for example, has red 50, green 160 and blue 200.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                image.setPixel(x, y, qRgb(x * 5, y * 8, (x * y) % 256));
        const fs::path file = dir.path() / "p.png";
        QVERIFY(image.save(QString::fromStdString(file.string())));
        auto shown = LoadPiconPicture(file, 0xFFFFFF, PiconSizeFor(3));
        QVERIFY(shown);
        // Converted to the source format first, so the comparison is about the pixels and not
        // about how they are stored.
        QCOMPARE(shown->convertToFormat(QImage::Format_RGB32), image);
    }

    void assignCopiesTheChosenFileAndShowsIt() {
        TempDir dir;
        const fs::path chosen = dir.path() / "logo.png";
        QVERIFY(HalfTransparent(120, 80).save(QString::fromStdString(chosen.string())));
        const fs::path bad = dir.path() / "bad.png";
        // The length is given because the text holds zero bytes, at which a plain literal would
        // end. The 16 bytes are the 8-byte PNG signature, a 4-byte length and the name IHDR.
        kestrova::test::WriteFile(bad, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + "broken");
        kestrova::test::ScriptedUi port;
        PiconCache cache;
        // The cache's folder does not exist yet, so the assignment has to work with a fresh
        // folder.
        cache.configure(dir.path() / "picon", PiconSizeFor(3), 0xFFFFFF);
        QVERIFY(AssignPiconFile(chosen, "4097_0_1_0_0_0_0_0_0_0", cache, port));
        // The chosen file is copied byte for byte; scaling affects only the display copy.
        QCOMPARE(ReadFile(dir.path() / "picon" / "4097_0_1_0_0_0_0_0_0_0.png"), ReadFile(chosen));
        QVERIFY(cache.picon("4097_0_1_0_0_0_0_0_0_0"));
        // A file that only starts like a PNG is refused before anything is copied.
        QVERIFY(!AssignPiconFile(bad, "1_0_1_2_1_1_0_0_0_0", cache, port));
        // The one box belongs to the refused file, so the successful assignment before it showed
        // none.
        QCOMPARE(port.boxes.size(), size_t(1));
        QVERIFY(!fs::exists(dir.path() / "picon" / "1_0_1_2_1_1_0_0_0_0.png"));
    }

    void removeFromTheContentsListCountsOnlyRowsShowingAPicon() {
        TempDir dir;
        kestrova::test::ScriptedUi port;
        FileSet set;
        set.tree.root(BouquetKind::TV).add("Fav", TListData{"userbouquet.fav.tv", 0, false});
        // Two stream entries that differ in their SID; only the one with SID 2 gets a picon file
        // below.
        for (int32_t sid : {1, 2}) {
            EntryRow e;
            e.SID = sid;
            e.ServType = 1;
            e.T = kEntryStream4097;
            e.StreamURL = "http%3a//x";
            e.SeqNr = sid;
            set.entries(BouquetKind::TV).append(e);
        }
        FileSetOptions fileOptions;
        ListOptions options;
        NoHooks hooks;
        ShownBouquet shown(fileOptions, options, port, hooks);
        shown.ShowDetails(set, BouquetKind::TV, 0, "Fav", "userbouquet.fav.tv", 0);
        QVERIFY(HalfTransparent(60, 40).save(
            QString::fromStdString((dir.path() / "4097_0_1_2_0_0_0_0_0_0.png").string())));
        PiconCache cache;
        cache.configure(dir.path(), PiconSizeFor(3), 0xFFFFFF);
        shown.selectAll();
        // Both rows are selected, but the count is 1, because the entry with SID 1 has no picon to
        // remove.
        QCOMPARE(runRemovePiconsOfEntries(shown, cache, port), 1);
        QVERIFY(fs::exists(dir.path() / "backup" / "4097_0_1_2_0_0_0_0_0_0.png"));
        QVERIFY(!cache.picon("4097_0_1_2_0_0_0_0_0_0"));
        QCOMPARE(shown.selectedCount(), size_t(0));
        QCOMPARE(port.boxes.size(), size_t(1));
    }

    // Takes one dialog through an add with a missing field, the completed add, a second add and an
    // edit, to show what carries over between them.
    void dialogChecksBeforeItClosesAndShowsTheTypeGroups() {
        kestrova::test::ScriptedUi port;
        TFormStreamEdit dialog(port, port.translator);
        auto& f = dialog.form();
        dialog.prepare(TFormStreamEdit::Mode::Add);
        dialog.show();
        QVERIFY(f.rbNonTs->isChecked());
        // The two groups exclude each other: the stream type decides which one is shown, and the
        // click below swaps them.
        QVERIFY(f.sGroupBox2->isHidden());
        QVERIFY(!f.sRadioServiceType->isHidden());
        QCOMPARE(f.bOK->text(), QString("Add"));
        f.rbDvbTs->click();
        QVERIFY(!f.sGroupBox2->isHidden());
        QVERIFY(f.sRadioServiceType->isHidden());
        // Fills every field the check needs except the namespace, so the first press of the button
        // has to be refused.
        for (QLineEdit* e : {f.eName, f.eURL, f.eType, f.eSID, f.eTSID, f.eNID})
            QTest::keyClicks(e, "1");
        f.bOK->click();
        QCOMPARE(port.boxes.size(), size_t(1));
        QCOMPARE(port.boxes[0].text, std::string("Enter something in all fields!"));
        QVERIFY(dialog.isVisible());
        // The last empty field is filled, and the same button now closes the dialog.
        QTest::keyClicks(f.eNamespace, "1");
        f.bOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());

        // The choice stays for the next new entry; an edit shows the stored entry decoded.
        dialog.prepare(TFormStreamEdit::Mode::Add);
        QVERIFY(f.rbDvbTs->isChecked());
        QVERIFY(f.eName->text().isEmpty());
        StreamEntryInput entry;
        entry.name = "Stream";
        entry.url = DecodeStreamUrl("http%3a//h%3a1/x playpath=y");
        entry.serviceTypeChoice = 2;
        // Editing follows the entry and not the remembered choice: the type goes back from DVB to
        // the other one, and service type 2 ticks the radio button.
        dialog.prepare(TFormStreamEdit::Mode::Edit, entry);
        QCOMPARE(f.bOK->text(), QString("Save"));
        QVERIFY(f.rbNonTs->isChecked());
        QVERIFY(f.rbRadio->isChecked());
        QCOMPARE(f.eURL->text(), QString("http://h:1/x playpath=y"));
    }

    void addThroughTheDialogAndPasteFromTheClipboard() {
        kestrova::test::ScriptedUi port;
        FileSet set;
        // The stream menu depends on the version of the set: it is visible with 4 here and hidden
        // with 3 at the end.
        set.SettingsVersion = 4;
        set.tree.root(BouquetKind::TV).add("Fav", TListData{"userbouquet.fav.tv", 0, false});
        FileSetOptions fileOptions;
        ListOptions options;
        NoHooks hooks;
        ShownBouquet shown(fileOptions, options, port, hooks);
        shown.ShowDetails(set, BouquetKind::TV, 0, "Fav", "userbouquet.fav.tv", 0);
        QVERIFY(StreamMenuVisible(set, shown));

        TFormStreamEdit dialog(port, port.translator);
        // The call below blocks while the dialog is open, so the input is queued first and runs in
        // the dialog's event loop. With the dialog as context, it is dropped if the dialog is
        // destroyed.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(dialog.form().eName, "Added");
            QTest::keyClicks(dialog.form().eURL, "http://a:1");
            dialog.form().bOK->click();
        });
        QVERIFY(runStreamEditAdd(dialog, set, shown, fileOptions));
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown.row(0).StreamURL, std::string("http%3a//a%3a1"));

        QGuiApplication::clipboard()->setText("#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//b:Pasted\n");
        QVERIFY(StreamPasteEnabled());
        PasteOutcome o = runIptvPaste(set, shown, fileOptions, options, port);
        QCOMPARE(o.imported, 1);
        QCOMPARE(shown.row(1).caption(), std::string("Pasted"));
        // The pasted entry comes after the added one and takes the next channel number.
        QCOMPARE(shown.row(1).channelNr, 2);

        shown.select(1);
        QVERIFY(StreamEditEnabled(shown));
        set.SettingsVersion = 3;
        QVERIFY(!StreamMenuVisible(set, shown));
    }
};

// Starts the tests with a Qt application, which the dialog and the clipboard need.
QTEST_MAIN(TestUiPicons)
#include "test_ui_picons.moc"
