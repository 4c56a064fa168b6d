// The alternatives list's model over the panel: Qt's model checker while a group is made, filled,
// reordered and emptied; texts, alignment and row shades.
#include <QAbstractItemModelTester>
#include <QtTest>

#include "AlternativesModel.h"
#include "DndTestSupport.h"
#include "ListColors.h"

using namespace kestrova;
using namespace kestrova::ui;

// Takes an alternatives group from creation to removal through the editing commands and reads the
// model as a view would. The panel is the shared state: commands change it, and reload() brings
// the model up to date before the next read. The steps build on each other, so their order
// matters.
class AlternativesModelTest : public QObject {
    Q_OBJECT
  private slots:
    void followsThePanelThroughAGroupsLife() {
        kestrova::test::DndEnv env;
        env.set.SettingsVersion = 4;
        for (const char* n : {"Sport", "B", "C"})
            env.add(n);
        env.bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.fav.tv");
        env.entry(BouquetKind::TV, 0, env.set.cdsSERV[0]);
        env.ready();
        env.show(env.tv(0));

        AlternativesPanel panel;
        AlternativesModel model(panel, env.options.RowColor);
        // Attached before the first change so that it watches every later reload; in QtTest mode a
        // broken model rule fails this test. Declared after the model and the panel, it is
        // destroyed before them.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Only three titles are given; column 3 keeps its own heading, "SID".
        model.setTitles({"Dienst", "Typ", "Position"});
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Dienst"));
        QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("SID"));

        // The group is made from the selected contents entry, which becomes its first member,
        // hence one row.
        env.shown.select(0);
        QVERIFY(AddAlternatives(env.ctx, panel));
        model.reload();
        QCOMPARE(model.rowCount(), 1);
        env.selectServices({"B", "C"});
        // Without a target row the services go behind the existing member: 1 + 2 = 3 rows, with B
        // in row 1.
        QCOMPARE(DropServicesOnAlternatives(env.ctx, panel, std::nullopt), 2);
        model.reload();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QString("B"));
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QString("TV"));
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QString("19.2"));
        QCOMPARE(model.data(model.index(1, 3), Qt::DisplayRole).toString(), QString("2"));
        QCOMPARE(model.data(model.index(1, 7), Qt::DisplayRole).toString(), QString("Sport"));
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter));
        // Row 0 takes the configured colour, row 1 a shade derived from white.
        QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(),
                 StoredColour(env.options.RowColor));
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(),
                 ColourLessOne(QColor(Qt::white)));

        // No view is involved, so the selection is set by hand; row 2 is C, which moves to the
        // front.
        panel.selected = {2};
        QVERIFY(MoveWithinAlternatives(env.ctx, panel, 0));
        model.reload();
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString("C"));

        panel.selected = {0, 1, 2};
        // The answer must be queued before the call, because deleting asks for confirmation.
        env.ui.answers = {Answer::Yes};
        QCOMPARE(DeleteAlternatives(env.ctx, panel), 3);
        model.reload();
        QCOMPARE(model.rowCount(), 0);
        // Removing the last member also hides the panel.
        QVERIFY(!panel.visible);
    }
};

QTEST_MAIN(AlternativesModelTest)
#include "test_ui_alternatives_model.moc"
