// The models of the three lists: Qt's model checker over a real set while the lists are filtered,
// sorted and edited; cell texts, colours, pictures and alignment against the editing core; menu
// captions.
#include <QAbstractItemModelTester>
#include <QIcon>
#include <QLineEdit>

#include "ListColors.h"
#include "ListCommands.h"

#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

QColor Colour(const QVariant& v) {
    return v.value<QColor>();
}

}  // namespace

class ListsModelsTest : public QObject {
    Q_OBJECT
  private slots:
    // Every change the lists go through keeps the models consistent for Qt's views.
    void modelsPassTheChecker() {
        ListsWindow w;
        w.show();
        KESTROVA_QSKIP_WITHOUT_REAL_SET();
        QVERIFY(w.open(kestrova::test::RealSetPath().string()));
        QAbstractItemModelTester servTester(w.lvServ()->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester detTester(w.lvDet()->model(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester treeTester(w.tv()->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        EditingLists& lists = w.lists();
        const int total = w.lvServ()->model()->rowCount();
        QVERIFY(total > 1000);

        // Filters and sorts.
        QTest::keyClicks(w.form().eName, "%sky%");
        const int sky = w.lvServ()->model()->rowCount();
        QVERIFY(sky > 0 && sky < total);
        w.form().cbTVRadio->setCurrentIndex(1);
        QVERIFY(w.lvServ()->model()->rowCount() <= sky);
        for (int column :
             {ServicesModel::columnFor(ServCol::Frequency), ServicesModel::columnFor(ServCol::SatPos),
              ServicesModel::columnFor(ServCol::Service)})
            w.clickHeader(w.lvServ(), column);
        w.form().eName->clear();
        w.form().cbTVRadio->setCurrentIndex(0);
        QCOMPARE(w.lvServ()->model()->rowCount(), total);

        // Bouquets shown one after another, entries deleted and sorted.
        QAbstractItemModel* tree = w.tv()->model();
        QModelIndex tvRoot = tree->index(0, 0);
        QVERIFY(tree->rowCount(tvRoot) > 3);
        for (int r : {1, 2, 0})
            w.clickNode(tree->index(r, 0, tvRoot).data().toString());
        QVERIFY(lists.shown().size() > 2);
        w.clickRow(w.lvDet(), 1);
        w.ui->answers = {Answer::Yes};
        w.lvDet()->setFocus();
        QTest::keyClick(w.lvDet(), Qt::Key_Delete);
        w.ui->answers = {Answer::Yes};
        w.clickHeader(w.lvDet(), 1);

        // Tree commands: insert, rename, lock, sort, delete.
        w.clickNode(tree->index(0, 0, tvRoot).data().toString());
        w.tv()->setFocus();
        QTest::keyClick(w.tv(), Qt::Key_Insert);
        QModelIndex fresh = w.node("<new user bouquet>");
        QVERIFY(fresh.isValid());
        QVERIFY(tree->setData(fresh, "Zz test", Qt::EditRole));
        QTRY_VERIFY(w.node("Zz test").isValid());
        lists.tree().toggleLock();
        lists.tree().sortSection();
        w.clickNode("Zz test");
        w.ui->answers = {Answer::Yes};
        QTest::keyClick(w.tv(), Qt::Key_Delete);
        QVERIFY(!w.node("Zz test").isValid());

        // The set opened again replaces every row.
        w.ui->answers = {Answer::No};
        w.ui->dirAnswers.push_back(w.setPath().toStdString());
        QVERIFY(w.main->tbOpenClick());
        QCOMPARE(w.lvServ()->model()->rowCount(), total);
        QCOMPARE(w.lvDet()->model()->rowCount(), static_cast<int>(lists.shown().size()));
    }

    // Every cell of the services list is the core's text of that row and column, decoded.
    void servicesCellsAreTheCoresTexts() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(KESTROVA_TEST_FIXTURES "/v4"));
        ServiceView& view = w.lists().services();
        QAbstractItemModel* m = w.lvServ()->model();
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(m->columnCount(), kServColumnCount);
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < kServColumnCount; ++c)
                QCOMPARE(m->index(r, c).data().toString(),
                         Utf8(view.cellText(static_cast<size_t>(r), ServCol(c))));
        // Names are shown decoded from their UTF-8 bytes.
        QVERIFY(w.servRowOf(QString::fromUtf8("Новости")) >= 0);
        QCOMPARE(w.servText(0, ServCol::Service), QString("Cable One"));
        // Titles in data order; "System" and "Modulation" are shown after "FEC"; "AceNr" is hidden.
        QCOMPARE(m->headerData(ServicesModel::columnFor(ServCol::System), Qt::Horizontal).toString(),
                 QString("System"));
        QHeaderView* h = w.lvServ()->horizontalHeader();
        QCOMPARE(h->visualIndex(ServicesModel::columnFor(ServCol::System)), 9);
        QCOMPARE(h->visualIndex(ServicesModel::columnFor(ServCol::Modulation)), 10);
        QCOMPARE(h->visualIndex(ServicesModel::columnFor(ServCol::SatPos)), 11);
        QVERIFY(w.lvServ()->isColumnHidden(ServicesModel::columnFor(ServCol::AceNr)));
        QCOMPARE(
            Qt::Alignment(
                m->index(0, ServicesModel::columnFor(ServCol::ChNr)).data(Qt::TextAlignmentRole).toInt()),
            Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(
            Qt::Alignment(
                m->index(0, ServicesModel::columnFor(ServCol::Type)).data(Qt::TextAlignmentRole).toInt()),
            Qt::AlignHCenter | Qt::AlignVCenter);
        // While a bulk command changes the services, nothing is fetched.
        view.setServEdit(true);
        QVERIFY(!m->index(0, 0).data().isValid());
        view.setServEdit(false);
        QVERIFY(m->index(0, 0).data().isValid());
    }

    // Row backgrounds, fonts and the encryption picture of the services list.
    void servicesColours() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(KESTROVA_TEST_FIXTURES "/v4"));
        QAbstractItemModel* m = w.lvServ()->model();
        FileSet& set = w.main->session().set();
        const QColor base = w.lvServ()->palette().color(QPalette::Base);
        // Even rows in the option colour (stored as 0x00BBGGRR), odd rows the list colour less one.
        QCOMPARE(Colour(m->index(0, 0).data(Qt::BackgroundRole)), QColor(235, 235, 235));
        QCOMPARE(Colour(m->index(1, 3).data(Qt::BackgroundRole)), ColourLessOne(base));
        QCOMPARE(ColourLessOne(QColor(255, 255, 255)), QColor(254, 255, 255));
        QCOMPARE(ColourLessOne(QColor(0, 0, 1)), QColor(255, 255, 0));

        // A locked service has a red font in blacklist mode; encrypted services show the picture.
        const int zdf = w.servRowOf("ZDF");
        QCOMPARE(Colour(m->index(zdf, 2).data(Qt::ForegroundRole)), QColor(255, 0, 0));
        QVERIFY(!m->index(w.servRowOf("Radio Eins"), 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!m->index(zdf, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!m->index(zdf, 1).data(Qt::DecorationRole).isValid());
        QVERIFY(!m->index(w.servRowOf("Cable One"), 0).data(Qt::DecorationRole).isValid());

        // Own marks and new services have colours of their own, the mark first.
        ServiceView& view = w.lists().services();
        const int cable = w.servRowOf("Cable One"), eins = w.servRowOf("Radio Eins");
        set.cdsSERV.mutableRow(view.tableRow(static_cast<size_t>(cable))).servFlags |=
            kFlagNew | kFlagOwnMark;
        set.cdsSERV.mutableRow(view.tableRow(static_cast<size_t>(eins))).servFlags |= kFlagNew;
        QCOMPARE(Colour(m->index(cable, 4).data(Qt::BackgroundRole)), QColor(192, 220, 192));
        QCOMPARE(Colour(m->index(eins, 4).data(Qt::BackgroundRole)), QColor(255, 223, 170));
        // In whitelist mode a locked service has no colour of its own.
        set.BlackList = false;
        QVERIFY(!m->index(zdf, 2).data(Qt::ForegroundRole).isValid());
    }

    // The contents list: the four shown columns in display order, the hidden ones after them, and
    // the colours of the entry kinds.
    void contentsCellsAndColours() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(KESTROVA_TEST_FIXTURES "/v4"));
        ShownBouquet& shown = w.lists().shown();
        QAbstractItemModel* m = w.lvDet()->model();
        QCOMPARE(Utf8(shown.DetName()), QString("Favourites (TV)"));
        QCOMPARE(m->rowCount(), static_cast<int>(shown.size()));
        QCOMPARE(m->columnCount(), 15);
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"Nr.", "Service", "Type", "Satpos"}));
        for (int c = 4; c < 15; ++c)
            QVERIFY(w.lvDet()->isColumnHidden(c));
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < 15; ++c) {
                DetCol col = ContentsModel::columnOf(c);
                if (col == DetCol::Service) continue;
                QCOMPARE(m->index(r, c).data().toString(), Utf8(shown.cellText(static_cast<size_t>(r), col)));
            }
        }
        // Markers are red and unnumbered, own names green, stream entries olive, locked rows red.
        const int marker = w.detRowOf("Main");
        QVERIFY(marker >= 0);
        QCOMPARE(w.detText(marker, DetCol::Type), QString("----"));
        QCOMPARE(w.detText(marker, DetCol::ChannelNr), QString());
        QCOMPARE(Colour(m->index(marker, 1).data(Qt::ForegroundRole)), QColor(255, 0, 0));
        const int renamed = w.detRowOf("Zweites");
        QCOMPARE(Colour(m->index(renamed, 1).data(Qt::ForegroundRole)), QColor(0, 128, 0));
        QCOMPARE(Colour(m->index(renamed, 1).data(Qt::BackgroundRole)), QColor(255, 0, 0));
        QCOMPARE(Colour(m->index(w.detRowOf("My Stream"), 1).data(Qt::ForegroundRole)), QColor(128, 128, 0));
        const int plain = w.detRowOf("Das Erste HD");
        QCOMPARE(Colour(m->index(plain, 1).data(Qt::ForegroundRole)), QColor(0, 0, 0));
        QCOMPARE(Colour(m->index(0, 0).data(Qt::BackgroundRole)), QColor(235, 235, 235));
        // Channel numbers skip the marker.
        QCOMPARE(w.detText(marker + 1, DetCol::ChannelNr), QString("1"));
        QCOMPARE(Qt::Alignment(m->index(0, 0).data(Qt::TextAlignmentRole).toInt()),
                 Qt::AlignHCenter | Qt::AlignVCenter);
    }

    // The tree model: three roots, bouquets below them, renaming only for bouquets, locked bouquets
    // coloured by the lock mode.
    void treeNodes() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(KESTROVA_TEST_FIXTURES "/v4"));
        QAbstractItemModel* m = w.tv()->model();
        QCOMPARE(m->rowCount(), 3);
        QStringList roots;
        for (int r = 0; r < 3; ++r)
            roots << m->index(r, 0).data().toString();
        QCOMPARE(roots, QStringList({"TV User Bouquets", "Radio User Bouquets", "Providers"}));
        QModelIndex tvRoot = m->index(0, 0);
        QCOMPARE(m->rowCount(tvRoot), 2);
        QCOMPARE(m->index(0, 0, tvRoot).data().toString(), QString("Favourites (TV)"));
        QCOMPARE(m->parent(m->index(1, 0, tvRoot)), tvRoot);
        QVERIFY(!(m->flags(tvRoot) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->index(0, 0, tvRoot)) & Qt::ItemIsEditable);
        QVERIFY(!m->setData(tvRoot, "x", Qt::EditRole));
        QVERIFY(w.tv()->isExpanded(tvRoot));
        // "News" is locked in the blacklist.
        QModelIndex news = w.node("News");
        QCOMPARE(Colour(news.data(Qt::BackgroundRole)), QColor(255, 0, 0));
        QVERIFY(!w.node("Favourites (TV)").data(Qt::BackgroundRole).isValid());
        w.main->session().set().BlackList = false;
        QCOMPARE(Colour(news.data(Qt::BackgroundRole)), QColor(163, 247, 138));
        // The edit text is the stored name.
        QCOMPARE(news.data(Qt::EditRole).toString(), QString("News"));
    }

    void menuCaptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addRow("key column") << "Delete entry  Del"
                                    << "Delete entry\tDel";
        QTest::addRow("ampersand") << "Copy & Edit this service"
                                   << "Copy && Edit this service";
        QTest::addRow("no key") << "Sort alphabetically"
                                << "Sort alphabetically";
        QTest::addRow("wide gap") << "Cut    Ctrl+X"
                                  << "Cut\tCtrl+X";
    }
    // Captions keep "&" as text and put the key name into the menu's key column.
    void menuCaptions() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MenuCaption(text.toStdString()), shown);
    }

    // A command another part binds runs from its popup entry, its list key and the double click
    // mapped to it, and stops running when the part that bound it goes.
    void boundCommandsRunFromEntryKeyAndDoubleClickWhileTheirOwnerLives() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(KESTROVA_TEST_FIXTURES "/v4"));
        auto owner = std::make_unique<QObject>();
        int renames = 0, details = 0;
        w.lists().contentsCommands().bind("DetRenameService", owner.get(), [&] { ++renames; });
        w.lists().servicesCommands().bind("EditDetails1", owner.get(), [&] { ++details; });

        // An entry that can be renamed, so the popup entry is enabled.
        QAction* rename = nullptr;
        for (int row = 0; row < w.lvDet()->model()->rowCount() && !rename; ++row) {
            w.clickRow(w.lvDet(), row);
            QAction* a = w.lists().preparedContentsPopup().action("DetRenameService");
            if (a->isEnabled()) rename = a;
        }
        QVERIFY(rename);
        QTest::keyClick(w.lvDet(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(renames, 1);
        rename->trigger();
        QCOMPARE(renames, 2);
        // A double click on a service shows its details (the zap key is not the double click).
        const QModelIndex cell = w.lvServ()->model()->index(0, 1);
        const QPoint at = w.lvServ()->visualRect(cell).center();
        QTest::mouseClick(w.lvServ()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.lvServ()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(details, 1);
        QTest::keyClick(w.lvServ(), Qt::Key_Return);
        QCOMPARE(details, 2);

        owner.reset();
        QTest::keyClick(w.lvDet(), Qt::Key_R, Qt::ControlModifier);
        rename->trigger();
        QTest::keyClick(w.lvServ(), Qt::Key_Return);
        QCOMPARE(renames, 2);
        QCOMPARE(details, 2);
    }
};

KESTROVA_QTEST_MAIN(ListsModelsTest)
#include "test_ui_lists_models.moc"
