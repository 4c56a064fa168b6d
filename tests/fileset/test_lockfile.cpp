/*
 * Writes small lock files, reads them with ReadLockFile and compares the text that LockFileContent
 * builds from the set. A lock that matches a service becomes servLock on its row; other valid
 * lines stay as rows in cdsLock. The bouquet readers run after that and turn matching rows into
 * the Locked flag of their tree nodes, so the lock file has to be read before them. Writing
 * gathers the locks again from all three places: service flags, kept rows and tree.
 */
#include <gtest/gtest.h>

#include "BouquetTestSupport.h"
#include "LockFile.h"
#include "ProviderBouquets.h"
#include "UserBouquets.h"

using namespace kestrova;
using kestrova::test::BouquetSet;

namespace {

// Lock lines spell this value as C00000; a service matches its lock only if both agree.
constexpr int32_t kAstra = 0xC00000;

// The two services differ in number and type, so the check on row 1 shows that a lock reaches its
// own service and not every service of the same transponder.
TEST(LockFile, ServiceLockBecomesFlagAndIsWrittenBackAsRead) {
    BouquetSet b;
    b.addService(0x283D, kAstra, 0x3FB, 1, 0x19, "Das Erste HD");
    b.addService(0x1, kAstra, 0x3FB, 1, 1, "Other");
    // The byte order mark in front and the empty line at the end are accepted without an error,
    // and neither is written back.
    b.write("blacklist",
            "\xEF\xBB\xBF"
            "1:0:19:283D:3FB:1:C00000:0:0:0:\n\n");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    // The lock now lives in the service's flag alone; a row kept as well would be a second source
    // for the same line.
    EXPECT_EQ(b.set.cdsLock.size(), 0u);
    EXPECT_EQ(b.set.cdsSERV[0].servLock, 1);
    EXPECT_EQ(b.set.cdsSERV[1].servLock, 0);
    EXPECT_EQ(LockFileContent(b.set, b.options), "1:0:19:283D:3FB:1:C00000:0:0:0:\n");
}

// No service is added here, so no line can become a flag and all five stay as rows.
TEST(LockFile, KeepsOtherLinesAndWritesThemInIndexOrder) {
    BouquetSet b;
    b.write(
        "blacklist",
        "1:0:1:2:3fb:1:c00000:0:0:0:\n"                      // no such service: kept, written in upper case
        "1:0:1:1:3FB:1:C00000:0:0:0:/media/parental/x.ts\n"  // "parental" in a path is a lock like any other
        "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.a.tv\" ORDER BY bouquet\n"
        "1:0:2:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.b.radio\" ORDER BY bouquet\n"
        "1:0:1:0:0:0:0:0:0:0:/etc/enigma2/alternatives.c\n");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    // The rows keep the order of the file; sorting happens when the content is written. In the
    // output the fourth field rises 0, 0, 1, 2, while the third reads 1, 2, 1, 1, so the fourth
    // outranks the third.
    ASSERT_EQ(b.set.cdsLock.size(), 5u);
    // lockString is the rest of the line after the tenth colon, and lockFilename is the bare name
    // in it, taken from after the last slash or from between the quotes.
    EXPECT_EQ(b.set.cdsLock.rows()[1].lockString, "/media/parental/x.ts");
    EXPECT_EQ(b.set.cdsLock.rows()[1].lockFilename, "x.ts");
    EXPECT_EQ(b.set.cdsLock.rows()[2].lockFilename, "alternatives.a.tv");
    EXPECT_EQ(b.set.cdsLock.rows()[4].lockFilename, "alternatives.c");
    // The alternatives row without ".tv"/".radio" and a quote is not written.
    EXPECT_EQ(LockFileContent(b.set, b.options),
              "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.a.tv\" ORDER BY bouquet\n"
              "1:0:2:0:0:0:0:0:0:0:FROM BOUQUET \"alternatives.b.radio\" ORDER BY bouquet\n"
              "1:0:1:1:3FB:1:C00000:0:0:0:/media/parental/x.ts\n"
              "1:0:1:2:3FB:1:C00000:0:0:0:\n");
}

// Six lines are each wrong in one way and the last is good, which shows that a bad line is counted
// and skipped without ending the read.
TEST(LockFile, BadLinesAreCountedAndNeverKept) {
    BouquetSet b;
    b.write("blacklist",
            "1:0:1:zz:3FB:1:C00000:0:0:0:\n"         // not hexadecimal
            "1:0:1:1:3FB\n"                          // too short
            "1-2:0:1:1:3FB:1:C00000:0:0:0:\n"        // passes the lenient check, is no number
            "1:0:1:123456789:3FB:1:C00000:0:0:0:\n"  // more than 32 bits
            "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"../x.tv\" ORDER BY bouquet\n"
            "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"a\x01.tv\" ORDER BY bouquet\n"
            "1:0:1:1:3FB:1:C00000:0:0:0:\n");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 6);
    ASSERT_EQ(b.set.cdsLock.size(), 1u);
    EXPECT_EQ(b.set.cdsLock.rows()[0].lockSID, 1);
    // Parameters are numbered from 1, so "zz" in the fourth field is reported as parameter 4.
    EXPECT_TRUE(b.ui.logged("missing or invalid not-hexadecimal parameter 4"));
    EXPECT_TRUE(b.ui.logged("not enough parameters"));
    // "1-2" gets past the character check and fails only when it is converted, hence a range
    // message and not one about its characters.
    EXPECT_TRUE(b.ui.logged("number out of range in parameter 1"));
    EXPECT_TRUE(b.ui.logged("number out of range in parameter 4"));
    // Both names are refused: "../x.tv" points out of the folder and the other holds a control
    // character.
    EXPECT_EQ(b.ui.logCount("Invalid file name in " + b.folder.path("blacklist").string() + " skipped:"), 2u);
}

// Both lock files exist and name different services, so the number that was read, 2 and not 1,
// tells which file was used.
TEST(LockFile, WhitelistChosenBySettingsFile) {
    BouquetSet b;
    b.write("settings", "config.ParentalControl.type=WhiteList\n");
    b.write("blacklist", "1:0:1:1:3FB:1:C00000:0:0:0:\n");
    b.write("whitelist", "1:0:1:2:3FB:1:C00000:0:0:0:\n");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    EXPECT_FALSE(b.set.BlackList);
    EXPECT_EQ(b.set.lockFilename(), "whitelist");
    EXPECT_EQ(b.ui.status[4], "Parental control: Whitelist");
    ASSERT_EQ(b.set.cdsLock.size(), 1u);
    EXPECT_EQ(b.set.cdsLock.rows()[0].lockSID, 2);

    // The settings file asks for a whitelist here too, but the set stays on the blacklist. The
    // title line of services.locked is neither an error nor a row.
    BouquetSet v2(2);  // version 2 has no whitelist
    v2.write("settings", "whitelist");
    v2.write("services.locked", "Parentallocked Services\n1:0:1:1:3FB:1:C00000:0:0:0:\n");
    EXPECT_EQ(ReadLockFile(v2.set, v2.folder, v2.ui), 0);
    EXPECT_TRUE(v2.set.BlackList);
    EXPECT_EQ(v2.set.cdsLock.size(), 1u);
}

TEST(LockFile, BouquetLocksAreTakenByTheirBouquetsAndWrittenFromTheTree) {
    BouquetSet b;
    b.addService(0x1, kAstra, 0x3FB, 1, 1, "One");
    // The first line locks the provider bouquet: its 1a is 26, the number that the "bouquets" file
    // below gives to Provider. The other three lock by file name, and the last of them names a
    // bouquet found in no index.
    b.write("blacklist",
            "1:15:fffffffd:12:1a:ffffffff:0:0:0:0:\n"
            "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
            "1:0:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\n"
            "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.gone.tv\" ORDER BY bouquet\n");
    b.write("bouquets", "eDVB bouquets /2/\nbouquets\n26\nProvider\n0001:00c00000:03fb:0001:1\n/\nend\n");
    b.write("bouquets.tv",
            "#NAME User - bouquets (TV)\n"
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.b.tv\" ORDER BY bouquet\n");
    b.write("bouquets.radio",
            "#NAME User - bouquets (Radio)\n"
            "#SERVICE 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\n");
    b.write("userbouquet.a.tv", "#NAME A\n");
    b.write("userbouquet.b.tv", "#NAME B\n");
    b.write("userbouquet.r.radio", "#NAME R\n");
    // The order matters: the three bouquet reads below look for their locks among the rows that
    // this call leaves in cdsLock.
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    EXPECT_EQ(ReadProviderBouquets(b.set, b.folder, b.options, b.ui), 0);
    EXPECT_EQ(ReadUserBouquets(b.set, BouquetKind::TV, b.folder, b.options, b.ui), 0);
    EXPECT_EQ(ReadUserBouquets(b.set, BouquetKind::Radio, b.folder, b.options, b.ui), 0);
    EXPECT_TRUE(b.set.tree.providers().child(0).data.Locked);
    EXPECT_TRUE(b.set.tree.tv().child(0).data.Locked);
    EXPECT_FALSE(b.set.tree.tv().child(1).data.Locked);
    EXPECT_TRUE(b.set.tree.radio().child(0).data.Locked);
    ASSERT_EQ(b.set.cdsLock.size(), 1u);  // the lock of a bouquet the set does not hold stays
    EXPECT_EQ(b.set.cdsLock.rows()[0].lockFilename, "userbouquet.gone.tv");

    // Setting the flag is enough to get a line written; no row in cdsLock is needed for a service.
    b.set.cdsSERV.mutableRow(0).servLock = 1;
    // The kept row and the service come first, followed by the locks taken from the tree in the
    // order TV, radio, provider. The input had the provider first, so the order of the file is not
    // kept.
    EXPECT_EQ(LockFileContent(b.set, b.options),
              "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.gone.tv\" ORDER BY bouquet\n"
              "1:0:1:1:3FB:1:C00000:0:0:0:\n"
              "1:0:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.a.tv\" ORDER BY bouquet\n"
              "1:0:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.r.radio\" ORDER BY bouquet\n"
              "1:15:fffffffd:12:1a:ffffffff:0:0:0:0:\n");
}

// Service 2 is added before service 1 while the lock file has them the other way round, so the
// output shows which of the two orders is followed.
TEST(LockFile, Version2WritesHeaderServicesInRunningOrderAndPathLocks) {
    BouquetSet b(2);
    b.addService(0x2, kAstra, 0x3FB, 1, 1, "Two");
    b.addService(0x1, kAstra, 0x3FB, 1, 1, "One");
    b.write("services.locked",
            "Parentallocked Services\n"
            "1:0:1:1:3FB:1:C00000:0:0:0:\n"
            "1:0:1:2:3FB:1:C00000:0:0:0:\n"
            "4097:7:0:ace01:0:0:0:0:0:0:/var/etc/userbouquet.ace01.tv\n");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    ASSERT_EQ(b.set.cdsLock.size(), 1u);
    EXPECT_EQ(b.set.cdsLock.rows()[0].lockFilename, "userbouquet.ace01.tv");
    // The kept row is cleared after a locked bouquet with the same file name is added, so the last
    // output line can come only from the tree.
    b.set.tree.tv().add("Fav", {"userbouquet.ace01.tv", 0, true});
    b.set.cdsLock.clear();
    // The path of the written line is taken from this option: "/var/etc/" was read,
    // "/etc/enigma2/" is written.
    b.options.PathServices = "/etc/enigma2/";
    EXPECT_EQ(LockFileContent(b.set, b.options),
              "Parentallocked Services\n"
              "1:0:1:2:3FB:1:C00000:0:0:0:\n"
              "1:0:1:1:3FB:1:C00000:0:0:0:\n"
              "4097:7:0:ace01:0:0:0:0:0:0:/etc/enigma2/userbouquet.ace01.tv\n");
}

// A set without locks is normal, so neither a missing file nor one holding just a byte order mark
// counts as an error.
TEST(LockFile, MissingOrEmptyFileReadsNothing) {
    BouquetSet b;
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    b.write("blacklist", "\xEF\xBB\xBF");
    EXPECT_EQ(ReadLockFile(b.set, b.folder, b.ui), 0);
    EXPECT_EQ(b.set.cdsLock.size(), 0u);
    EXPECT_EQ(LockFileContent(b.set, b.options), "");
}

}  // namespace
