// The lists in the main window: the filter boxes, sorting by a column, the search commands, the
// bouquet tree's selection and commands with their questions, the contents list's commands, the
// popup menus' rules, the column layout, and a save that writes what the lists show.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "ListColors.h"
#include "ListCommands.h"

#include "TFormOptions.h"
#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kV4 = KESTROVA_TEST_FIXTURES "/v4";

// The label editor the tree opened, if any.
QLineEdit* TreeEditor(QTreeView* tv) {
    for (QLineEdit* e : tv->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Enabled(const QAction* a) {
    return a->isEnabled();
}

}  // namespace

class ListsWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Each filter box narrows the list at once; the counters follow; a box of blanks is emptied;
    // the service selected first stays selected when it still passes.
    void filterBoxes() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        MainForm& f = w.form();
        QCOMPARE(f._lServT->text(), QString("6"));
        QCOMPARE(f._lServD->text(), QString("6"));
        QVERIFY(f.eName->toolTip().startsWith("Use % as substitute for zero or more characters"));
        QCOMPARE(f.ePackage->toolTip(), f.eName->toolTip());

        w.clickRow(w.lvServ(), w.servRowOf("Radio Eins"));
        QCOMPARE(w.lists().services().selectedCount(), size_t(1));
        f.eName->setText("%eins%");
        QCOMPARE(w.lvServ()->model()->rowCount(), 2);
        QCOMPARE(f._lServD->text(), QString("2"));
        QCOMPARE(f._lServT->text(), QString("6"));
        const int eins = w.servRowOf("Radio Eins");
        QVERIFY(w.lvServ()->selectionModel()->isRowSelected(eins, {}));
        QCOMPARE(w.lvServ()->currentIndex().row(), eins);

        // Typed on, the name no longer passes on the way ("%e"): the selection is gone.
        f.eName->clear();
        QTest::keyClicks(f.eName, "%eins%");
        QCOMPARE(w.lvServ()->model()->rowCount(), 2);
        QVERIFY(w.lvServ()->selectionModel()->selectedRows().isEmpty());

        f.cbTVRadio->setCurrentIndex(4);  // "Radio"
        QCOMPARE(w.lvServ()->model()->rowCount(), 1);
        QCOMPARE(w.config.TVRadioSelection, 4);
        f.cbTVRadio->setCurrentIndex(0);
        f.eName->clear();
        QTest::keyClicks(f.eName, "   ");
        QCOMPARE(f.eName->text(), QString());
        QCOMPARE(w.lvServ()->model()->rowCount(), 6);

        f.cbSatSystem->setCurrentIndex(4);  // "DVB-T"
        QCOMPARE(w.lvServ()->model()->rowCount(), 1);
        QCOMPARE(w.servText(0, ServCol::Service), QString("DVB-T Eins"));
        f.cbSatSystem->setCurrentIndex(0);

        // The satellite choices carry their positions.
        const FileSet& set = w.main->session().set();
        std::vector<SatelliteChoice> choices = SatelliteChoices(set);
        QCOMPARE(f.cbSatName->count(), static_cast<int>(choices.size()) + 1);
        QVERIFY(!choices.empty());
        f.cbSatName->setCurrentIndex(1);
        int onPosition = 0;
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servSTC == "s" && NormalPosition(s.servPos) == NormalPosition(choices[0].position))
                ++onPosition;
        QCOMPARE(w.lvServ()->model()->rowCount(), onPosition);
        // Dropping the list down builds the choices again and keeps the one made.
        QTest::mousePress(f.cbSatName, Qt::LeftButton);
        f.cbSatName->hidePopup();
        QCOMPARE(f.cbSatName->currentIndex(), 1);

        f.cbCrypto->setCurrentIndex(1);  // "encrypted"
        int encrypted = 0;
        for (const ServiceRow& s : set.cdsSERV.rows())
            if (s.servCrypto == 1 && s.servSTC == "s" &&
                NormalPosition(s.servPos) == NormalPosition(choices[0].position))
                ++encrypted;
        QCOMPARE(w.lvServ()->model()->rowCount(), encrypted);

        // A save empties the text boxes and puts the choices but the type on their first items.
        f.cbTVRadio->setCurrentIndex(1);
        QTest::keyClicks(f.ePackage, "Z");
        w.main->resetServiceFilters();
        QCOMPARE(f.ePackage->text(), QString());
        QCOMPARE(f.cbSatName->currentIndex(), 0);
        QCOMPARE(f.cbCrypto->currentIndex(), 0);
        QCOMPARE(f.cbTVRadio->currentIndex(), 1);
        QCOMPARE(w.lvServ()->model()->rowCount(), 5);  // the TV services
    }

    // A click on a column title sorts by that column; a second click sorts the same way; the
    // selected service stays selected.
    void sortByColumn() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        w.clickRow(w.lvServ(), w.servRowOf("ZDF"));
        const int satPos = ServicesModel::columnFor(ServCol::SatPos);
        w.clickHeader(w.lvServ(), satPos);
        ServiceView& view = w.lists().services();
        QCOMPARE(view.order(), ServiceOrder::Column(ServCol::SatPos));
        QStringList first;
        for (int r = 0; r < 6; ++r)
            first << w.servText(r, ServCol::Service);
        // Satellite positions first (all at 19.2), then terrestrial and cable rows.
        QCOMPARE(first.mid(4), QStringList({"DVB-T Eins", "Cable One"}));
        w.clickHeader(w.lvServ(), satPos);
        QStringList again;
        for (int r = 0; r < 6; ++r)
            again << w.servText(r, ServCol::Service);
        QCOMPARE(again, first);
        const int zdf = w.servRowOf("ZDF");
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().front().row(), zdf);
        QCOMPARE(view.selectedAceNrs().size(), size_t(1));
    }

    // Ctrl+F asks for the argument and selects the first hit; F3 goes on from the selection and
    // says so when nothing more is found; the Edit menu's commands do the same.
    void searchCommands() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        MainForm& f = w.form();
        QVERIFY(!f.fmSearchRepeat->isEnabled());
        w.lvServ()->setFocus();
        w.ui->inputAnswers = {std::string("EINS")};
        QTest::keyClick(w.lvServ(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w.ui->inputs.size(), size_t(1));
        QCOMPARE(w.ui->inputs[0].caption, std::string("Search"));
        QCOMPARE(w.ui->inputs[0].prompt, std::string("Enter the search argument"));
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(w.lvServ()->currentIndex().row(), w.servRowOf("DVB-T Eins"));
        QVERIFY(f.fmSearchRepeat->isEnabled());
        QCOMPARE(w.main->lists().state().SearchArg, std::string("EINS"));

        QTest::keyClick(w.lvServ(), Qt::Key_F3);
        QCOMPARE(w.lvServ()->currentIndex().row(), w.servRowOf("Radio Eins"));
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().size(), 1);
        f.fmSearchRepeat->trigger();
        QCOMPARE(w.ui->boxes.size(), size_t(1));
        QCOMPARE(w.ui->boxes[0].text, std::string("No (more) occurrences of \"EINS\" found in services."));
        QVERIFY(w.lvServ()->selectionModel()->selectedRows().isEmpty());

        // The menu's "Search..." asks again, filled with the last argument; cancel keeps all.
        f.fmSearch->trigger();
        QCOMPARE(w.ui->inputs.size(), size_t(2));
        QCOMPARE(w.ui->inputs[1].prefilled, std::string("EINS"));
        QCOMPARE(w.main->lists().state().SearchArg, std::string("EINS"));
    }

    // Selecting a bouquet shows it; channel numbers continue from the bouquets above; a root shows
    // nothing new; Ctrl-clicks keep the order in which nodes were picked.
    void treeShowsTheSelectedBouquet() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        MainForm& f = w.form();
        ShownBouquet& shown = w.lists().shown();
        // The first TV bouquet is shown after the open.
        QCOMPARE(f._lDetName->text(), QString("Favourites (TV)"));
        QCOMPARE(f.sLabel2->text(), QString("TV User Bouquet details"));
        QCOMPARE(f._lDetT->text(), QString::number(shown.size()));
        QCOMPARE(w.main->lists().state().DetType, std::string("T"));
        QVERIFY(w.tv()->selectionModel()->isSelected(w.node("Favourites (TV)")));
        QVERIFY(f._lDetName->toolTip().contains("userbouquet.favourites.tv"));
        int above = 0;
        for (const DetRow& r : shown.rows())
            if (!r.isMarker() || r.T == kEntryFastscan) ++above;

        w.clickNode("News");
        QCOMPARE(f._lDetName->text(), QString("News"));
        QCOMPARE(w.main->lists().state().DetName, std::string("News"));
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(f._lDetT->text(), QString("2"));
        QCOMPARE(w.detText(1, DetCol::ChannelNr), QString::number(above + 1));
        QVERIFY(!w.main->session().changed());

        w.clickNode("Radio User Bouquets");
        QCOMPARE(Utf8(shown.DetName()), QString("News"));

        w.clickNode("News");
        w.clickNode("Favourites (TV)", Qt::ControlModifier);
        const auto& sel = w.lists().tree().selection();
        QCOMPARE(sel.size(), size_t(2));
        QCOMPARE(Utf8(sel[0].node->text), QString("News"));
        QCOMPARE(Utf8(sel[1].node->text), QString("Favourites (TV)"));
        QCOMPARE(f._lDetName->text(), QString("Favourites (TV)"));
    }

    // Insert, rename in place, lock, sort and delete, with the questions and refusals; the set is
    // changed and the counters follow.
    void treeCommands() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        MainForm& f = w.form();
        QCOMPARE(f._lBouqT->text(), QString("3"));
        w.clickNode("News");
        w.tv()->setFocus();
        QTest::keyClick(w.tv(), Qt::Key_Insert);
        QCOMPARE(f._lBouqT->text(), QString("4"));
        QVERIFY(w.main->session().changed());
        QCOMPARE(f._lDetName->text(), QString("<new user bouquet>"));
        QCOMPARE(f._lDetT->text(), QString("0"));
        QModelIndex fresh = w.node("<new user bouquet>");
        QCOMPARE(fresh.row(), 2);
        QVERIFY(w.tv()->selectionModel()->isSelected(fresh));
        QLineEdit* editor = TreeEditor(w.tv());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Sport");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(w.node("Sport").isValid());
        QCOMPARE(f._lDetName->text(), QString("Sport"));
        QCOMPARE(w.main->runLog().rows().back().Text,
                 std::string("Bouquet <new user bouquet> renamed to Sport"));
        QTRY_VERIFY(w.tv()->selectionModel()->isSelected(w.node("Sport")));

        // Control characters are refused with a box; the name stays.
        QVERIFY(!w.tv()->model()->setData(w.node("Sport"), "Sp\tort", Qt::EditRole));
        QCOMPARE(w.ui->boxes.back().text, std::string("A bouquet name cannot contain control characters."));
        QVERIFY(w.node("Sport").isValid());

        // The lock colours the node.
        TreeCommands& menu = w.lists().preparedTreePopup();
        QVERIFY(Enabled(menu.action("tvToggleParentalLock1")));
        menu.action("tvToggleParentalLock1")->trigger();
        QCOMPARE(w.node("Sport").data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));

        // Sorting the section puts "Favourites (TV)", "News", "Sport" in order; it stays so.
        w.lists().preparedTreePopup().action("tvSort")->trigger();
        QCOMPARE(w.node("Favourites (TV)").row(), 0);
        QCOMPARE(w.node("Sport").row(), 2);

        // Delete with the question; No keeps the node, Yes removes it and its entries and shows the
        // first bouquet.
        w.clickNode("News");
        const int32_t news = w.lists().shown().DetSetNr();
        QVERIFY(!w.main->session().set().cdsFTV.rowsOfSet(news).empty());
        w.ui->answers = {Answer::No};
        QTest::keyClick(w.tv(), Qt::Key_Delete);
        QCOMPARE(w.ui->questions.back().text,
                 std::string("Are you sure you want to delete \"News\" from TV User Bouquets?"));
        QVERIFY(w.node("News").isValid());
        w.ui->answers = {Answer::Yes};
        QTest::keyClick(w.tv(), Qt::Key_Delete);
        QVERIFY(!w.node("News").isValid());
        QCOMPARE(f._lBouqT->text(), QString("3"));
        QCOMPARE(f._lDetName->text(), QString("Favourites (TV)"));
        QVERIFY(w.tv()->selectionModel()->isSelected(w.node("Favourites (TV)")));
        QVERIFY(w.main->session().set().cdsFTV.rowsOfSet(news).empty());

        // The last radio bouquet cannot go.
        QModelIndex radioRoot = w.tv()->model()->index(1, 0);
        const QString radio = w.tv()->model()->index(0, 0, radioRoot).data().toString();
        w.clickNode(radio);
        const size_t boxes = w.ui->boxes.size();
        QTest::keyClick(w.tv(), Qt::Key_Delete);
        QCOMPARE(w.ui->boxes.size(), boxes + 1);
        QCOMPARE(
            w.ui->boxes.back().text,
            std::string(
                "You can not delete the last TV or Radio user bouquet, there must always remain at least "
                "one list in each category."));
        QVERIFY(w.node(radio).isValid());
    }

    // The tree popup's rules: a root offers insert and (TV, radio) sort; several nodes only delete.
    void treePopupRules() {
        ListsWindow w;
        w.show();
        TreeCommands& off = w.lists().preparedTreePopup();
        QVERIFY(!Enabled(off.action("tvInsert")) && !Enabled(off.action("tvCollapseAll")));
        QVERIFY(w.open(kV4));
        w.clickNode("TV User Bouquets");
        TreeCommands& m = w.lists().preparedTreePopup();
        QVERIFY(!m.action("tvShowServices")->isVisible());
        QVERIFY(Enabled(m.action("tvInsert")) && Enabled(m.action("tvSort")) &&
                Enabled(m.action("tvExpandAll")));
        QVERIFY(!Enabled(m.action("tvRename")) && !Enabled(m.action("tvDelete")) &&
                !Enabled(m.action("tvToggleParentalLock1")) && !Enabled(m.action("tvPrefix")));
        QCOMPARE(m.action("tvRename")->text(), QString("Rename Bouquet\tCtrl+R"));
        w.clickNode("Favourites (TV)");
        w.clickNode("News", Qt::ControlModifier);
        w.lists().preparedTreePopup();
        QVERIFY(Enabled(m.action("tvDelete")));
        QVERIFY(!Enabled(m.action("tvInsert")) && !Enabled(m.action("tvRename")) &&
                !Enabled(m.action("tvSort")) && !Enabled(m.action("tvExpandAll")));
        // Collapse and expand work on every node.
        w.clickNode("Favourites (TV)");
        w.lists().preparedTreePopup().action("tvCollapseAll")->trigger();
        QVERIFY(!w.tv()->isExpanded(w.tv()->model()->index(0, 0)));
        w.lists().preparedTreePopup().action("tvExpandAll")->trigger();
        QVERIFY(w.tv()->isExpanded(w.tv()->model()->index(0, 0)));
    }

    // Deleting entries with the Delete key, sorting by a column title after the question, and
    // locating an entry's service.
    void contentsCommands() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        MainForm& f = w.form();
        ShownBouquet& shown = w.lists().shown();
        const size_t before = shown.size();
        const int dvbt = w.detRowOf("DVB-T Eins");
        const QString nextNumber = w.detText(dvbt + 1, DetCol::ChannelNr);
        w.clickRow(w.lvDet(), dvbt);
        w.lvDet()->setFocus();
        w.ui->answers = {Answer::Yes};
        QTest::keyClick(w.lvDet(), Qt::Key_Delete);
        QCOMPARE(w.ui->questions.back().text,
                 std::string("Are you sure you want to delete 1 services from this bouquet?"));
        QCOMPARE(w.ui->boxes.back().text, std::string("Entry DVB-T Eins deleted"));
        QCOMPARE(shown.size(), before - 1);
        QCOMPARE(f._lDetT->text(), QString::number(before - 1));
        QCOMPARE(w.detRowOf("DVB-T Eins"), -1);
        QCOMPARE(w.detText(dvbt, DetCol::ChannelNr).toInt(), nextNumber.toInt() - 1);
        QVERIFY(w.main->session().changed());
        QVERIFY(f.tbSave->isEnabled());

        // A column title sorts after the question; No leaves the order.
        QStringList order;
        for (int r = 0; r < w.lvDet()->model()->rowCount(); ++r)
            order << w.detText(r, DetCol::Service);
        w.ui->answers = {Answer::No};
        w.clickHeader(w.lvDet(), 1);
        QCOMPARE(w.ui->questions.back().text,
                 std::string("Are you sure you want to sort the services within this bouquet?"));
        QCOMPARE(w.detText(0, DetCol::Service), order[0]);
        w.ui->answers = {Answer::Yes};
        w.clickHeader(w.lvDet(), 1);
        QStringList sorted = order;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(w.detText(0, DetCol::Service), sorted[0]);
        // The channel number column does not sort.
        const size_t asked = w.ui->questions.size();
        w.clickHeader(w.lvDet(), 0);
        QCOMPARE(w.ui->questions.size(), asked);

        // Enter locates the entry's service in the services list.
        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        QTest::keyClick(w.lvDet(), Qt::Key_Return);
        QCOMPARE(w.lvServ()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(w.lvServ()->currentIndex().row(), w.servRowOf("Das Erste HD"));
        // Hidden by the filter: the box, and nothing selected.
        f.cbTVRadio->setCurrentIndex(4);
        QTest::keyClick(w.lvDet(), Qt::Key_Return);
        QVERIFY(w.ui->boxes.back().text.starts_with(
            "The service you selected in the details panel is currently not"));
        QVERIFY(w.lvServ()->selectionModel()->selectedRows().isEmpty());
        // A stream entry has no service.
        w.clickRow(w.lvDet(), w.detRowOf("My Stream"));
        w.lists().preparedContentsPopup().action("DetLocateInServices1")->trigger();
        QVERIFY(w.ui->boxes.back().text.find("\"streaming service\"") != std::string::npos);
    }

    // The contents popup follows the selection and the shown bouquet.
    // Options saved in the dialog change the lists at once, not at the next start: each switch
    // turned off through the dialog, then the list acts without it.
    void savedOptionsTakeEffectAtOnce() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        const int shaded = [&] {
            const QColor row = StoredColour(static_cast<uint32_t>(w.main->config().RowColor));
            for (int r = 0; r < w.lvServ()->model()->rowCount(); ++r)
                if (w.lvServ()->model()->index(r, 1).data(Qt::BackgroundRole).value<QColor>() == row)
                    return r;
            return -1;
        }();
        QVERIFY(shaded >= 0);

        TFormOptions* dlg = w.main->formOptions();
        dlg->afterConnectWaitMs = 0;
        dlg->show();
        for (const char* box : {"cbConfirmSort", "cbShowResult"}) {
            auto* b = dlg->findChild<QCheckBox*>(box);
            QVERIFY2(b && b->isChecked(), box);
            b->setChecked(false);
        }
        dlg->setRowColor(0x0000FF);
        QVERIFY(dlg->bSaveClick());

        QCOMPARE(w.lvServ()->model()->index(shaded, 1).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 0, 0));
        const size_t questions = w.ui->questions.size();
        const size_t boxes = w.ui->boxes.size();
        ShownBouquet& shown = w.lists().shown();
        const size_t before = shown.size();
        w.clickRow(w.lvDet(), w.detRowOf("DVB-T Eins"));
        w.lvDet()->setFocus();
        w.ui->answers = {Answer::Yes};
        QTest::keyClick(w.lvDet(), Qt::Key_Delete);  // this delete always asks; no result box now
        QCOMPARE(shown.size(), before - 1);
        QCOMPARE(w.ui->questions.size(), questions + 1);
        w.clickHeader(w.lvDet(), 1);  // sorted without a question
        QCOMPARE(w.ui->questions.size(), questions + 1);
        QCOMPARE(w.ui->boxes.size(), boxes);
    }

    void contentsPopupRules() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        ContentsCommands& none = w.lists().preparedContentsPopup();
        QVERIFY(!Enabled(none.action("DetDeleteEntry")) && !Enabled(none.action("DetLocateInServices1")) &&
                !Enabled(none.action("DetCut")));
        QVERIFY(Enabled(none.action("DetSort")));
        QCOMPARE(none.action("DetZaptoservice")->text(), QString("ZAP to service (disabled in options)"));
        QVERIFY(!none.action("StreamService_Det")->isVisible());
        QVERIFY(none.action("DetIPTV")->isVisible() && Enabled(none.action("DetIPTV")) &&
                Enabled(none.action("StreamEdit_Add")));

        w.clickRow(w.lvDet(), w.detRowOf("Main"));
        ContentsCommands& marker = w.lists().preparedContentsPopup();
        QVERIFY(Enabled(marker.action("DetDeleteEntry")) && Enabled(marker.action("DetMarkerEdit")) &&
                Enabled(marker.action("DetMarkerInsert")));
        QVERIFY(!Enabled(marker.action("DetRenameService")) && !Enabled(marker.action("DetLock")) &&
                !Enabled(marker.action("AssignPiconDet")));
        QVERIFY(!Enabled(marker.action("DetPaste")));

        w.clickRow(w.lvDet(), w.detRowOf("Das Erste HD"));
        ContentsCommands& one = w.lists().preparedContentsPopup();
        QVERIFY(Enabled(one.action("DetRenameService")) && Enabled(one.action("DetLocateInServices1")) &&
                Enabled(one.action("DetLock")) && Enabled(one.action("AddAlternatives")));
        QVERIFY(!Enabled(one.action("DetMarkerEdit")));
        QCOMPARE(one.action("DetDeleteEntry")->text(), QString("Delete entry\tDel"));
        // "Sort alphabetically" from the menu sorts by name and marks the set changed.
        one.action("DetSort")->trigger();
        QVERIFY(w.main->session().changed());
        QCOMPARE(w.detText(0, DetCol::Service), QString("Das Erste HD"));
    }

    // The services popup follows the selection: single-row entries, captions with the row's
    // satellite and package, the "Delete Satellite" entries, entries hidden without a player.
    void servicesPopupRules() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        QApplication::clipboard()->clear();
        ServicesCommands& none = w.lists().preparedServicesPopup();
        QVERIFY(!Enabled(none.action("ServCreateBouquet")) && !Enabled(none.action("DeleteService1")) &&
                !Enabled(none.action("EditDetails1")));
        QVERIFY(Enabled(none.action("AddNewService1")) && Enabled(none.action("MarkservicesnotinBouquet1")));
        QVERIFY(!Enabled(none.action("Renumberallservices1")));  // a version-4 set
        QVERIFY(!none.action("StreamService_Serv")->isVisible());

        w.clickRow(w.lvServ(), w.servRowOf("Das Erste HD"));
        ServicesCommands& one = w.lists().preparedServicesPopup();
        QVERIFY(Enabled(one.action("EditDetails1")) && Enabled(one.action("EditTransponder")) &&
                Enabled(one.action("DeleteSatellite")));
        QVERIFY(!Enabled(one.action("ServPaste")));
        const QString sat = w.servText(w.servRowOf("Das Erste HD"), ServCol::Satellite);
        QCOMPARE(one.action("MakeBouquetForThisSatellite")->text(), "Make Bouquet for satellite " + sat);
        QCOMPARE(one.action("MakeBouquetForThisPackage")->text(), QString("Make Bouquet for package ARD"));
        QCOMPARE(one.submenu("DeleteSatellite")->actions().size(),
                 static_cast<int>(DeleteSatelliteChoices(w.main->session().set()).size()));
        QCOMPARE(one.action("DeleteService1")->text(), QString("Delete Service(s)\tDel"));

        w.clickRow(w.lvServ(), w.servRowOf("ZDF"), Qt::ControlModifier);
        ServicesCommands& two = w.lists().preparedServicesPopup();
        QVERIFY(Enabled(two.action("ServCreateBouquet")) && Enabled(two.action("ServCut")) &&
                Enabled(two.action("servLock")));
        QVERIFY(!Enabled(two.action("EditDetails1")) && !Enabled(two.action("MakeBouquetForThisSatellite")) &&
                !Enabled(two.action("AssignPiconServ")));
        QCOMPARE(two.action("MakeBouquetForThisSatellite")->text(),
                 QString("Make Bouquet for this satellite"));
        QCOMPARE(two.action("MakeBouquetForThisPackage")->text(), QString("Make Bouquet for this package"));

        // Ctrl+A selects every row.
        w.lvServ()->setFocus();
        QTest::keyClick(w.lvServ(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.lists().services().selectedCount(), size_t(6));
    }

    // Column widths come from the stored values by data column; "AceNr" stays hidden; the widths
    // are stored again when the window closes.
    void columnLayout() {
        ListsWindow w([](SettingsStore& s) {
            s.writeInteger("lvServ.4.Width", 77);
            s.writeInteger("lvServ.22.Width", 99);
            s.writeInteger("lvDet.1.Width", 120);
        });
        w.show();
        QHeaderView* serv = w.lvServ()->horizontalHeader();
        QCOMPARE(serv->sectionSize(ServicesModel::columnFor(ServCol::Satellite)), 77);
        QCOMPARE(serv->sectionSize(ServicesModel::columnFor(ServCol::System)), 99);
        QCOMPARE(serv->sectionSize(ServicesModel::columnFor(ServCol::Service)), 125);
        QCOMPARE(serv->sectionSize(ServicesModel::columnFor(ServCol::APID)), 36);
        QVERIFY(w.lvServ()->isColumnHidden(ServicesModel::columnFor(ServCol::AceNr)));
        QHeaderView* det = w.lvDet()->horizontalHeader();
        QCOMPARE(det->sectionSize(0), 38);
        QCOMPARE(det->sectionSize(1), 120);
        serv->resizeSection(ServicesModel::columnFor(ServCol::Package), 140);
        w.main->close();
        auto s = w.reread();
        QCOMPARE(s->readInteger("lvServ.1.Width", 0, false), 140);
        QCOMPARE(s->readInteger("lvServ.21.Width", -1, false), 0);
        QCOMPARE(s->readInteger("lvServ.22.Width", 0, false), 99);
        QCOMPARE(s->readInteger("lvDet.1.Width", 0, false), 120);
        QCOMPARE(s->readInteger("lvDet.3.Width", 0, false), 46);
    }

    // After a read the channel-number column shows only in settings version 2, whatever width was
    // stored; the TV/radio choice stored at the last close comes back when the options keep it.
    void columnsAndTypeChoiceAfterARead() {
        struct Case {
            const char* fixture;
            bool keepChoice;
            bool numbers;
            int choice;
        };
        for (const Case& c : {Case{"/v4", true, false, 2}, Case{"/v2", false, true, 0}}) {
            ListsWindow w([&c](SettingsStore& s) {
                s.writeInteger("lvServ.3.Width", 60);
                s.writeBool("Save TV and Radio Checkbox", c.keepChoice);
                s.writeInteger("TV and Radio Services Selection", 2);
            });
            w.show();
            QComboBox* types = w.form().cbTVRadio;
            types->setCurrentIndex(1);
            QVERIFY(w.open(std::string(KESTROVA_TEST_FIXTURES) + c.fixture));
            const int chNr = ServicesModel::columnFor(ServCol::ChNr);
            QCOMPARE(w.lvServ()->isColumnHidden(chNr), !c.numbers);
            if (c.numbers) QCOMPARE(w.lvServ()->horizontalHeader()->sectionSize(chNr), 45);
            QVERIFY(w.lvServ()->isColumnHidden(ServicesModel::columnFor(ServCol::AceNr)));
            QCOMPARE(types->currentIndex(), c.keepChoice ? c.choice : 1);
        }
    }

    // A save stores the shown bouquet first: the deleted entry is gone from its file, and the set
    // opened again shows the bouquet as it was left.
    void saveWritesWhatTheListsShow() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        const size_t before = w.lists().shown().size();
        w.clickRow(w.lvDet(), w.detRowOf("DVB-T Eins"));
        w.ui->answers = {Answer::Yes};
        w.lists().preparedContentsPopup().action("DetDeleteEntry")->trigger();
        const QString file = w.setPath() + "/userbouquet.favourites.tv";
        QVERIFY(ReadAll(file).contains("1:0:1:10:1:1:EEEE0000"));
        QVERIFY(w.main->tbSaveClick());
        QVERIFY(!w.main->session().changed());
        QVERIFY(!ReadAll(file).contains("1:0:1:10:1:1:EEEE0000"));
        QVERIFY(ReadAll(file).contains("1:0:1:4:403:1:C00000"));
        // The list still shows the bouquet after the save.
        QCOMPARE(w.lists().shown().size(), before - 1);
        QCOMPARE(w.form()._lDetName->text(), QString("Favourites (TV)"));

        w.ui->dirAnswers.push_back(w.setPath().toStdString());
        QVERIFY(w.main->tbOpenClick());
        QCOMPARE(w.lists().shown().size(), before - 1);
        QCOMPARE(w.detRowOf("DVB-T Eins"), -1);
        QVERIFY(!w.main->session().changed());
    }

    // The state dump names what the lists show.
    void stateDump() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kV4));
        std::string dump = w.main->stateDump();
        QVERIFY(dump.find("det.name=Favourites (TV)\n") != std::string::npos);
        QVERIFY(dump.find("services.rows=6\n") != std::string::npos);
        QVERIFY(dump.find("det.type=T\n") != std::string::npos);
    }
};

KESTROVA_QTEST_MAIN(ListsWindowTest)
#include "test_ui_lists_window.moc"
