// What the window says about the things a list row or the status bar cannot show by itself: the
// status bar's panels explain themselves, entries of missing services and bouquets named inside a
// bouquet stand out in the contents list and say what they are.
#include <QFont>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolTip>

#include "QtText.h"
#include "RichHints.h"
#include "StatusBarHints.h"
#include "lists_ui_support.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

const std::string kRealForms = KESTROVA_TEST_FIXTURES "/v4-real-forms";

// The tooltip a resting pointer at a widget's point brings up.
QString ToolTipAt(QWidget* widget, const QPoint& at) {
    QToolTip::hideText();
    QHelpEvent tip(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class ListMarksTest : public QObject {
    Q_OBJECT
  private slots:
    // Every panel gives its own text in the window's language, the profile name as plain text;
    // the profile panel's label answers for its panel, the space after the last panel for the last.
    void statusBarPanelsExplainThemselves() {
        QTemporaryDir languages;
        WriteText(languages.path() + "/Deutsch.lng",
                  "V1.2.3.4\r\nD2026-01-01 10:00:00\r\n"
                  "mFormMain.message.This field shows the IP settings of the currently active profile.="
                  "Dieses Feld zeigt die IP-Einstellungen des aktiven Profils.\r\n"
                  "mFormMain.message.The currently active profile is \"%\".~You can define profiles on the "
                  "options panel.=Das aktive Profil ist \"%\".\r\n");
        MainWindowFixture f({languages.path()},
                            [](SettingsStore& s) { s.writeString("Language", "Deutsch"); });
        f.show();
        TFormMain& m = *f.main;
        m.config().ProfilesName = "<b>Wohnzimmer</b>";
        QVERIFY(InstallStatusBarHints(m));
        QStatusBar* bar = m.statusBar();

        const QString expected[6] = {
            "Das aktive Profil ist \"<b>Wohnzimmer</b>\".",
            "Dieses Feld zeigt die IP-Einstellungen des aktiven Profils.",
            FromBytes(m.ztLngTrns("This field shows the receiver type (Satellite/Cable) for the "
                                  "not-multiple-receiver Dreambox models")),
            FromBytes(
                m.ztLngTrns("This field shows the version type of the currently loaded settings.~You "
                            "can switch between versions in the \"Tools\" menu (normally not needed).")),
            FromBytes(m.ztLngTrns("This field shows the choosen type of parental control: Blacklist or "
                                  "Whitelist.~You can choose "
                                  "the type to be used on your Dreambox (only with newer Dreamboxes that use "
                                  "settings-type 3 or "
                                  "4!).~~When using Blacklist: all locked services are shown in red,~with "
                                  "Whitelist all allowed "
                                  "services are shown in green.")),
            "Kestrova 1.2.3.4",
        };
        for (int i = 0; i < 6; ++i) {
            auto* panel = bar->findChild<QWidget*>(QString("_sbPanel%1").arg(i));
            QVERIFY(panel);
            QWidget* target = i == 0 ? panel->findChild<QLabel*>("_lProfile") : panel;
            const QString tip = ToolTipAt(target, target->rect().center());
            if (i == 0) {
                // Shown as it stands, never as markup.
                QVERIFY2(tip.contains("&lt;b&gt;Wohnzimmer&lt;/b&gt;"), qPrintable(tip));
                QVERIFY(Qt::mightBeRichText(tip));
                continue;
            }
            QCOMPARE(tip, expected[i]);
        }
        QCOMPARE(ToolTipAt(bar, QPoint(bar->width() - 2, bar->height() / 2)), expected[5]);
        // Another language: the hints follow at once.
        m.fmLanguageClick("English");
        auto* address = bar->findChild<QWidget*>("_sbPanel1");
        QCOMPARE(ToolTipAt(address, address->rect().center()),
                 QString("This field shows the IP settings of the currently active profile."));
        QToolTip::hideText();
    }

    // An entry whose service the services file lacks is italic, named even without a text of its
    // own, and its hint says it is kept; a bouquet inside the bouquet is bold with a folder picture,
    // and its hint names its file instead of a service reference. Showing them changes nothing.
    void missingServicesAndNestedBouquetsShowAsSuch() {
        ListsWindow w;
        w.show();
        QVERIFY(w.open(kRealForms));
        w.clickNode("Main");
        const ShownBouquet& shown = w.lists().shown();
        QVERIFY(shown.size() > 0);
        std::optional<int> missing, nested, regular;
        for (size_t i = 0; i < shown.size(); ++i) {
            const DetRow& r = shown.row(i);
            if (r.SID == 0x77) missing = static_cast<int>(i);
            if (r.isBouquetReference()) nested = static_cast<int>(i);
            if (r.T == kEntryService && r.AceNr != 0) regular = static_cast<int>(i);
        }
        QVERIFY(missing && nested && regular);
        QAbstractItemModel* model = w.lvDet()->model();
        const int name = *ContentsModel::columnFor(DetCol::Service);
        auto font = [&](int row) { return model->index(row, name).data(Qt::FontRole); };

        QVERIFY(shown.row(static_cast<size_t>(*missing)).serviceMissing());
        QCOMPARE(w.detText(*missing, DetCol::Service), QString("(not in the services file)"));
        QVERIFY(font(*missing).value<QFont>().italic());
        const std::string missingHint = ContentsListHint(
            w.main->session().set(), shown.row(static_cast<size_t>(*missing)), w.main->port());
        QVERIFY2(missingHint.find("The services file holds no service for this entry") != std::string::npos,
                 missingHint.c_str());
        QVERIFY(missingHint.find("SID 119, Namespace 12582912, TSID 1025, NID 1, Type 1") !=
                std::string::npos);
        QVERIFY(missingHint.find("subservice") == std::string::npos);
        QVERIFY(missingHint.find("Service reference 1_0_1_77_401_1_C00000_0_0_0") != std::string::npos);

        QCOMPARE(w.detText(*nested, DetCol::Service), QString("Sub"));
        QVERIFY(font(*nested).value<QFont>().bold());
        QVERIFY(!model->index(*nested, name).data(Qt::DecorationRole).value<QIcon>().isNull());
        const std::string nestedHint = ContentsListHint(
            w.main->session().set(), shown.row(static_cast<size_t>(*nested)), w.main->port());
        QVERIFY2(
            nestedHint.find("This is not a service but a bouquet inside this bouquet") != std::string::npos,
            nestedHint.c_str());
        QVERIFY(nestedHint.find("Filename: userbouquet.sub.tv") != std::string::npos);
        QVERIFY(nestedHint.find("Service reference") == std::string::npos);
        QVERIFY(ContentsHintReference(shown.row(static_cast<size_t>(*nested))).empty());

        // A service the set has keeps the list's own font and no picture.
        QVERIFY(!font(*regular).isValid());
        QVERIFY(!model->index(*regular, name).data(Qt::DecorationRole).isValid());
        QVERIFY(!w.main->session().changed());
    }
};

KESTROVA_QTEST_MAIN(ListMarksTest)
#include "test_ui_list_marks.moc"
