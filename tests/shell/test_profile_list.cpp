// The receiver profiles as the options dialog edits them: loading, picking, new, save, delete,
// reordering and writing the list back.
#include <gtest/gtest.h>

#include <functional>

#include "Config.h"
#include "ProfileList.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

ReceiverProfile Named(const QString& name, const QString& password = {}) {
    ReceiverProfile p;
    p.prName = name;
    p.prIPAddress = "10.0.0." + QString::number(name.size());
    p.prHTTPPort = "80";
    p.prFTPPort = "21";
    p.prUsername = "root";
    p.prPassword = password.isEmpty() ? "pw-" + name : password;
    p.prPathServices = "/etc/enigma2/";
    p.prPathUserbouquets = "/etc/enigma2/";
    p.prPathSatellites = "/etc/tuxbox/";
    return p;
}

// Builds the list in memory, without a settings file. A selected value of -1 means that no row is
// picked, and the tests rely on it to reach the NoSelection refusals.
ProfileList ListOf(const QStringList& names, int selected = -1) {
    std::vector<ReceiverProfile> rows;
    for (const QString& n : names)
        rows.push_back(Named(n));
    ProfileList list;
    list.assign(rows, selected);
    return list;
}

// Googletest builds a new fixture object for each test, so no test sees the ini file or the
// keyring entries of another.
class ProfileListTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova.ini"); }
    TempDir dir;
    FakeSecrets secrets;
};

TEST_F(ProfileListTest, LoadingSelectsTheCurrentNameExactlyAndFillsMissingSwitches) {
    // A %20 in a key stands for a space. Row 0 has no SSL, FTP SSL or IPV6 value and an empty
    // cache format, while row 1 has them all set to 1, so filled-in values can be told from stored
    // ones.
    WriteFile(dir.path() / "Kestrova.ini",
              "[General]\nProfiles=2\n"
              "Profiles%20Name%200=Living room\nProfiles%20IP%20Address%200=192.168.1.10\n"
              "Profiles%20Password%200=alpha\nProfiles%20FTP%20Type%20Passive%200=1\n"
              "Profiles%20PID%20Cache%20Format%200=\n"
              "Profiles%20Name%201=Bedroom\nProfiles%20SSL%201=1\nProfiles%20FTP%20SSL%201=1\n"
              "Profiles%20IPV6%201=1\nProfiles%20PID%20Cache%20Format%201=1\n");
    ProfileList list;
    {
        // The store lives in its own block so that it is closed before the file is opened again or
        // read raw. Where a test keeps a store open instead, it calls sync() before looking at the
        // file.
        SettingsStore s(file());
        list.load(s, *secrets, "Bedroom");
    }
    ASSERT_EQ(list.names(), (QStringList{"Living room", "Bedroom"}));
    EXPECT_EQ(list.selected(), 1);
    const ReceiverProfile& first = list.at(0);
    EXPECT_FALSE(first.prSSL);
    EXPECT_FALSE(first.prFTPSSL);
    EXPECT_FALSE(first.prIPV6);
    EXPECT_EQ(first.prPIDCacheFormat, "0");
    EXPECT_EQ(first.prPassword, "alpha");
    EXPECT_TRUE(list.at(1).prIPV6);
    {
        SettingsStore s(file());
        ProfileList other;
        // Picking the current row is stricter than the check for unique names, which ignores case:
        // "bedroom" does not select "Bedroom" here, yet it would count as taken when saving.
        other.load(s, *secrets, "bedroom");
        EXPECT_EQ(other.selected(), -1);  // the current name is matched exactly
    }
    // Written back, the missing switches are there, off; the password is in the keyring.
    {
        SettingsStore s(file());
        // The rows were loaded through a store that is gone by now, so the list has to hold its
        // own copy of them, passwords included.
        list.write(s, *secrets);
    }
    const auto raw = RawIni(file());
    EXPECT_EQ(raw.at("Profiles SSL 0"), "0");
    EXPECT_EQ(raw.at("Profiles FTP SSL 0"), "0");
    EXPECT_EQ(raw.at("Profiles IPV6 0"), "0");
    EXPECT_EQ(raw.at("Profiles PID Cache Format 0"), "0");
    EXPECT_EQ(raw.at("Profiles Password 0"), SecretStore::Marker());
    // The keyring entry is named like the ini value but in lower case, and it holds the plain
    // password while the ini keeps just the marker.
    EXPECT_EQ(secrets.fake->entries.at("profiles password 0"), "alpha");
}

TEST(ProfileList, PickingGivesTheRowsValuesAndChangesNothing) {
    ProfileList list = ListOf({"A", "B"});
    EXPECT_EQ(list.selected(), -1);
    // The result is an optional: it holds the row's values for a valid index and is empty
    // otherwise, so callers must test it before use.
    std::optional<ReceiverProfile> b = list.select(1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->prName, "B");
    EXPECT_EQ(b->prPassword, "pw-B");
    EXPECT_EQ(list.selected(), 1);
    // Index 5 is outside a list of two. The call returns nothing and also drops the earlier
    // selection of row 1, so a later save cannot land in a row the user no longer has picked.
    EXPECT_FALSE(list.select(5));
    EXPECT_EQ(list.selected(), -1);
    EXPECT_EQ(list.names(), (QStringList{"A", "B"}));
}

TEST(ProfileList, SaveProfileStoresTheNormalisedEditsInTheSelectedRow) {
    ProfileList list = ListOf({"A", "B"});
    ReceiverProfile edits = Named("Garage");
    // Both paths need normalising: this one lacks its outer slashes, and a picon path of "/" is
    // replaced by the default picon folder.
    edits.prPathServices = "etc/enigma2";
    edits.prRemotePathPicons = "/";
    EXPECT_EQ(list.storeSelected(edits), ProfileRefusal::NoSelection);
    list.select(0);
    EXPECT_EQ(list.storeSelected(edits), ProfileRefusal::None);
    EXPECT_EQ(edits.prPathServices, "/etc/enigma2/");  // the edits show what is stored
    EXPECT_EQ(list.at(0), edits);
    EXPECT_EQ(list.at(0).prRemotePathPicons, "/media/usb/picons/");
    // Names are unique ignoring case; the row may keep its own name in another case.
    ReceiverProfile clash = Named("b");
    // Row 0 is selected and "b" matches "B" in row 1. A refusal must leave the stored row as it
    // was, hence the check that row 0 is still "Garage".
    EXPECT_EQ(list.storeSelected(clash), ProfileRefusal::NameTaken);
    EXPECT_EQ(list.at(0).prName, "Garage");
    // The search for a clash has to leave out the selected row, or "GARAGE" would be refused
    // because of "Garage" in that same row.
    ReceiverProfile recased = Named("GARAGE");
    EXPECT_EQ(list.storeSelected(recased), ProfileRefusal::None);
    EXPECT_EQ(list.names(), (QStringList{"GARAGE", "B"}));
}

TEST(ProfileList, NewProfileTwiceIsRefusedUntilTheFirstIsRenamed) {
    ProfileList list = ListOf({"A"}, 0);
    ReceiverProfile edits = Named("A");
    edits.prIPAddress = "10.9.9.9";
    ReceiverProfile picked;
    // The new row takes its values from the edits, apart from the name. The edits are called "A"
    // like row 0, which does not matter since the name is replaced. The row is appended, selected
    // and handed back through the optional pointer.
    ASSERT_EQ(list.addNew(edits, &picked), ProfileRefusal::None);
    EXPECT_EQ(list.names(), (QStringList{"A", "New profile"}));
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(picked.prName, "New profile");
    EXPECT_EQ(picked.prIPAddress, "10.9.9.9");
    EXPECT_EQ(list.addNew(edits), ProfileRefusal::NewProfileExists);
    EXPECT_EQ(list.size(), 2);
    // Another case of the name counts too.
    ReceiverProfile shouting = picked;
    // This renames the row added above, which is still selected because the refused addNew left
    // the selection alone. The rename to "Kitchen" below depends on the same rule.
    shouting.prName = "NEW PROFILE";
    ASSERT_EQ(list.storeSelected(shouting), ProfileRefusal::None);
    EXPECT_EQ(list.addNew(edits), ProfileRefusal::NewProfileExists);
    ReceiverProfile renamed = picked;
    renamed.prName = "Kitchen";
    ASSERT_EQ(list.storeSelected(renamed), ProfileRefusal::None);
    EXPECT_EQ(list.addNew(edits), ProfileRefusal::None);
    EXPECT_EQ(list.names(), (QStringList{"A", "Kitchen", "New profile"}));
}

TEST(ProfileList, DeleteSelectsTheRowNowAtItsPlaceAndKeepsTheLastOne) {
    ProfileList list = ListOf({"A", "B", "C"});
    EXPECT_EQ(list.removeSelected(), ProfileRefusal::NoSelection);
    list.select(2);
    ReceiverProfile picked;
    // Index 2 no longer exists once "C" is gone, so the selection steps back to 1, the new last
    // row.
    ASSERT_EQ(list.removeSelected(&picked), ProfileRefusal::None);
    EXPECT_EQ(list.names(), (QStringList{"A", "B"}));
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(picked.prName, "B");
    list.select(0);
    // Deleting row 0 lets "B" slide into its place, so the selection stays at 0. That is why the
    // next call is refused as LastProfile and not as NoSelection.
    ASSERT_EQ(list.removeSelected(&picked), ProfileRefusal::None);
    EXPECT_EQ(list.names(), QStringList{"B"});
    EXPECT_EQ(picked.prName, "B");
    EXPECT_EQ(list.removeSelected(), ProfileRefusal::LastProfile);
    EXPECT_EQ(list.names(), QStringList{"B"});
    ProfileList middle = ListOf({"A", "B", "C"}, 1);
    ASSERT_EQ(middle.removeSelected(&picked), ProfileRefusal::None);
    EXPECT_EQ(picked.prName, "C");
}

// The target is an index in the list as it was before the move, and -1 means the end. Moved rows
// keep their relative order whatever the order of the indexes given.
TEST(ProfileList, DraggingMovesTheRowsBeforeTheTargetInTheirOrder) {
    struct Case {
        QStringList rows;
        std::vector<int> moved;
        int target;
        QStringList after;
    };
    // Traced for A B C D with rows 0 and 2 moved to target 2: B is the one unmoved row ahead of
    // the target, so it comes first, then A and C, then D. A target that is itself among the moved
    // rows is therefore allowed.
    const Case cases[] = {
        {{"A", "B", "C"}, {0, 1}, -1, {"C", "A", "B"}},  // the first two below the third
        {{"A", "B", "C"}, {1, 0}, -1, {"C", "A", "B"}},  // in list order, however picked
        {{"A", "B", "C"}, {0, 1}, 2, {"A", "B", "C"}},
        {{"A", "B", "C"}, {2}, 0, {"C", "A", "B"}},
        {{"A", "B", "C"}, {1}, 1, {"A", "B", "C"}},  // dropped on itself
        {{"A", "B", "C", "D"}, {0, 2}, 2, {"B", "A", "C", "D"}},
        {{"A", "B", "C", "D"}, {1, 3}, 0, {"B", "D", "A", "C"}},
        {{"A", "B", "C", "D"}, {0, 3}, -1, {"B", "C", "A", "D"}},
        {{"A", "B"}, {}, 0, {"A", "B"}},
    };
    for (const Case& c : cases) {
        ProfileList list = ListOf(c.rows);
        list.move(c.moved, c.target);
        EXPECT_EQ(list.names(), c.after) << c.rows.join(",").toStdString() << " -> " << c.target;
    }
}

TEST(ProfileList, ReorderKeepsRowsApartThatShareAName) {
    ProfileList list;
    // assign accepts rows with equal names, so a move has to work by index. The two passwords are
    // what tells one "Box" from the other.
    list.assign({Named("Box", "first"), Named("Other"), Named("Box", "second")}, 2);
    list.move({2}, 0);
    ASSERT_EQ(list.names(), (QStringList{"Box", "Box", "Other"}));
    EXPECT_EQ(list.at(0).prPassword, "second");
    EXPECT_EQ(list.at(1).prPassword, "first");
    // The edits still belong to the row that was picked.
    EXPECT_EQ(list.selected(), 0);
}

TEST_F(ProfileListTest, ShrinkingTheListRemovesTheValuesOfTheRowsGone) {
    {
        SettingsStore s(file());
        ProfileList four = ListOf({"A", "B", "C", "D"});
        ReceiverProfile withPin = Named("D");
        four.select(3);
        // The pin is given to the last row, at place 3, so that shrinking the list has an optional
        // value to clean up.
        withPin.prFTPTLSFingerprint = QString(64, 'f');
        four.storeSelected(withPin);
        four.write(s, *secrets);
    }
    EXPECT_EQ(RawIni(file()).at("Profiles FTP TLS Fingerprint 3"), QString(64, 'f'));
    // An empty fingerprint is not written at all, so row 0 has no such value in the file.
    EXPECT_EQ(RawIni(file()).count("Profiles FTP TLS Fingerprint 0"), 0u);
    ProfileList list;
    {
        SettingsStore s(file());
        list.load(s, *secrets, "A");
    }
    EXPECT_EQ(list.at(3).prFTPTLSFingerprint, QString(64, 'f'));
    // Removing row 1 leaves A, C, D with "C" selected. Row 2 must be picked anew to delete "D";
    // without that the second call would delete "C".
    list.select(1);
    list.removeSelected();
    list.select(2);
    list.removeSelected();
    ASSERT_EQ(list.names(), (QStringList{"A", "C"}));
    {
        SettingsStore s(file());
        list.write(s, *secrets);
    }
    const auto raw = RawIni(file());
    EXPECT_EQ(raw.at("Profiles"), "2");
    EXPECT_EQ(raw.at("Profiles Name 1"), "C");
    // The place is the last part of a value name, so looking for the endings " 2" and " 3" covers
    // every kind of profile value without naming each.
    for (const auto& [name, value] : raw) {
        EXPECT_FALSE(name.endsWith(" 2") || name.endsWith(" 3")) << name.toStdString();
    }
    EXPECT_EQ(secrets.fake->entries.count("profiles password 2"), 0u);
    EXPECT_EQ(secrets.fake->entries.count("profiles password 3"), 0u);
    // "C" moved from place 2 to place 1, so its password has to move to the entry of that place,
    // replacing the one of "B".
    EXPECT_EQ(secrets.fake->entries.at("profiles password 1"), "pw-C");
}

// Three receivers with a web pin each: whatever the list does, every pin stays with its profile,
// none is left at a place a profile left, and a switch makes the profile's pin the current one.
TEST_F(ProfileListTest, WebPinsStayWithTheirProfilesThroughDeleteReorderAndSwitch) {
    const QString pinA(64, 'a'), pinB(64, 'b'), pinC(64, 'c');
    using Rows = std::vector<std::pair<QString, QString>>;  // name, web pin
    // The change runs between loading and writing back; after lists the rows expected then, with
    // an empty pin for a profile that has none.
    struct Case {
        const char* what;
        std::function<void(ProfileList&)> change;
        Rows after;
    };
    const Case cases[] = {
        {"unchanged", [](ProfileList&) {}, {{"A", pinA}, {"B", pinB}, {"C", pinC}}},
        {"first deleted",
         [](ProfileList& l) {
             l.select(0);
             l.removeSelected();
         },
         {{"B", pinB}, {"C", pinC}}},
        {"middle deleted",
         [](ProfileList& l) {
             l.select(1);
             l.removeSelected();
         },
         {{"A", pinA}, {"C", pinC}}},
        {"last moved to the top",
         [](ProfileList& l) { l.move({2}, 0); },
         {{"C", pinC}, {"A", pinA}, {"B", pinB}}},
        {"first moved below the last",
         [](ProfileList& l) { l.move({0}, -1); },
         {{"B", pinB}, {"C", pinC}, {"A", pinA}}},
        {"middle one's trust cleared",
         [](ProfileList& l) {
             // select returns a copy, so clearing the pin there changes nothing in the list until
             // storeSelected puts it back.
             ReceiverProfile b = *l.select(1);
             b.prWebTLSFingerprint.clear();
             l.storeSelected(b);
         },
         {{"A", pinA}, {"B", {}}, {"C", pinC}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder, while the keyring of the fixture carries over from case to
        // case.
        TempDir here;
        const QString path = Q(here.path() / "Kestrova.ini");
        {
            std::vector<ReceiverProfile> rows = {Named("A"), Named("B"), Named("C")};
            rows[0].prWebTLSFingerprint = pinA;
            rows[1].prWebTLSFingerprint = pinB;
            rows[2].prWebTLSFingerprint = pinC;
            ProfileList three;
            three.assign(rows);
            SettingsStore s(path);
            three.write(s, *secrets);
            Config config;
            // Making "A" current first puts a pin among the current values, which later switches
            // must replace.
            ASSERT_TRUE(ApplyProfile(s, *secrets, config, "A"));
        }
        ProfileList list;
        {
            SettingsStore s(path);
            list.load(s, *secrets, "A");
            c.change(list);
            list.write(s, *secrets);
        }
        const auto raw = RawIni(path);
        // A missing value reads as "(none)" and an empty one as an empty string, so a cleared pin
        // passes only if its value was removed.
        const auto pinAt = [&raw](const QString& name) {
            return raw.count(name) ? raw.at(name) : QString("(none)");
        };
        // The loop runs one place past the end on purpose: after a delete leaves two rows, place 2
        // must hold no pin.
        for (size_t i = 0; i <= c.after.size(); ++i) {
            const QString name = ProfileValueName("Profiles Web TLS Fingerprint ", static_cast<int>(i));
            const QString want =
                i < c.after.size() && !c.after[i].second.isEmpty() ? c.after[i].second : "(none)";
            EXPECT_EQ(pinAt(name), want) << name.toStdString();
        }
        // Profiles are applied in turn on the same file, so "B" with its pin cleared follows "A"
        // and would show pinA if the switch left the old value behind.
        for (const auto& [profile, pin] : c.after) {
            SettingsStore s(path);
            Config config;
            ASSERT_TRUE(ApplyProfile(s, *secrets, config, profile));
            s.sync();
            EXPECT_EQ(config.WebTLSFingerprint, pin) << profile.toStdString();
            const auto current = RawIni(path);
            EXPECT_EQ(current.count("Web TLS Fingerprint") ? current.at("Web TLS Fingerprint") : QString(),
                      pin)
                << profile.toStdString();
        }
    }
}

}  // namespace
