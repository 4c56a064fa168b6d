/*
 * Runs the service dialog without a window. A small services file is parsed into a set,
 * ShowServiceDetails turns one service into a form of text fields, a test changes a copy of those
 * fields, and CheckServiceDetails or SaveServiceDetails judges the copy against the form as it was
 * shown. Form and copy stay apart because the text can hold less than the row: 11229500 kHz is
 * shown as 11229, and a copy left at that text still stores 11229500. The tests cover what is
 * shown, then which message a bad field gives, then what lands in the rows.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CacheItems.h"
#include "DetailsTestSupport.h"
#include "ServiceDetails.h"
#include "ShownBouquet.h"

using namespace kestrova;
using test::Contains;

// GCC 12 warns falsely about short literals assigned through the table's std::function calls.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

// DVB-S2 transponder with a frequency that is no whole MHz and stream items after the pilot;
// a DVB-S one; cable and terrestrial.
constexpr const char* kLamedb =
    "eDVB services /4/\n"
    "transponders\n"
    "00c00000:0401:0001\n"
    "\ts 11229500:22000000:1:2:192:2:0:1:2:2:2:7:0:1\n"
    "/\n"
    "00c00000:0403:0001\n"
    "\ts 11362000:22000000:0:2:192:2:0\n"
    "/\n"
    "ffff0000:0005:0001\n"
    "\tc 346000:6900000:0:3:0:0:0\n"
    "/\n"
    "eeee0000:0001:0001\n"
    "\tt 474000000:0:0:0:0:0:0:0\n"
    "/\n"
    "end\n"
    "services\n"
    "0001:00c00000:0401:0001:1:0\n"
    "Das Erste HD\n"
    "p:ARD,c:001389,c:0113ea,c:03138a,f:141\n"
    "0002:00c00000:0401:0001:1:0\n"
    "ZDF\n"
    "p:ZDF,c:000100,c:100003,c:110044,f:80\n"
    "0003:00c00000:0403:0001:2:0\n"
    "Radio Eins\n"
    "p:RBB\n"
    "0010:eeee0000:0001:0001:1:0\n"
    "DVB-T Eins\n"
    "p:Terra\n"
    "0011:ffff0000:0005:0001:1:0\n"
    "Cable One\n"
    "p:Kabel\n"
    "end\n";

// Fixture over the five services of kLamedb. They take the running numbers 1 to 5, so the first
// service added by a test gets 6, and row index 0 is the service with SID 1. gtest builds a new
// fixture for each test, so rows changed in one test do not reach the next.
struct Details : ::testing::Test {
    FileSetOptions options;
    // Must stay below options: members are initialised in declaration order and this initialiser
    // reads them.
    std::unique_ptr<FileSet> set = test::SetFromServices(kLamedb, options);

    // Looks up by SID alone, which is enough because no two services in kLamedb share one; copies
    // made by the tests take unused SIDs for the same reason. An unknown SID gives 0.
    int32_t ace(int32_t sid) {
        for (const ServiceRow& s : set->cdsSERV.rows())
            if (s.servSID == sid) return s.servAceNr;
        return 0;
    }
    const ServiceRow& row(int32_t sid) {
        for (const ServiceRow& s : set->cdsSERV.rows())
            if (s.servSID == sid) return s;
        // A reference needs a row to refer to, so a missing service throws, and gtest reports that
        // as a failure of the running test.
        throw std::runtime_error("no service");
    }
    DetailsForm show(DetailsMode mode, int32_t sid) {
        auto form = ShowServiceDetails(*set, mode, ace(sid), options, "/picons");
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one. The empty form below lets the test run on to its own
        // failures.
        EXPECT_TRUE(form.has_value());
        return form.value_or(DetailsForm{});
    }
    // Takes the form as shown and the edited fields separately; passing fields taken from a
    // different form would compare the edits with the wrong starting values.
    DetailsSaved save(const DetailsForm& form, const DetailsFields& f) {
        return SaveServiceDetails(*set, form, f, options);
    }
};

// ---- what the dialog shows

TEST_F(Details, ShowsEveryFieldOfASatelliteService) {
    DetailsForm form = show(DetailsMode::Edit, 1);
    const DetailsFields& f = form.fields;
    EXPECT_EQ(f.name, "Das Erste HD");
    EXPECT_EQ(f.package, "ARD");
    EXPECT_EQ(f.serviceType, "1");
    EXPECT_EQ(f.serviceId, "1");
    // The c: items hold two digits of item number and four hex digits of value: c:001389 is item
    // 00 with 0x1389 = 5001, c:0113ea gives 0x13ea = 5098 and c:03138a gives 0x138a = 5002. The
    // fields show decimal.
    EXPECT_EQ(f.video, "5001");
    EXPECT_EQ(f.mpeg, "5098");
    EXPECT_EQ(f.pcr, "5002");
    EXPECT_EQ(f.teletext, "");
    // f:141 is hexadecimal. Apart from 0x100, which has no box in the dialog, it holds the bits
    // for keep and new, so these two are ticked and hide is not.
    EXPECT_TRUE(f.keep);
    EXPECT_TRUE(f.markedNew);
    EXPECT_FALSE(f.hide);
    EXPECT_EQ(f.positionText, "19.2");
    EXPECT_EQ(f.frequency, "11229");  // fraction dropped
    EXPECT_EQ(f.symbolRate, "22000");
    // The namespace is edited as a decimal number although the file and the picon name write it in
    // hex: 00c00000 becomes 12582912.
    EXPECT_EQ(f.namespaceText, std::to_string(0xC00000));
    // The satellite lists are filled from the items after the position. In :2:0:1:2:2:2:7:0:1
    // these are inversion 2, flags 0, system 1, modulation 2, rolloff 2 and pilot 2; the last
    // three, 7:0:1, have no list in the dialog.
    EXPECT_EQ(f.sat.inversion, 2);
    EXPECT_EQ(f.sat.system, 1);
    EXPECT_EQ(f.sat.modulation, 2);
    EXPECT_EQ(f.sat.rolloff, 2);
    EXPECT_EQ(f.sat.pilot, 2);
    // The picon name is the service reference with underscores: type 1, SID 1, TSID 401, network 1
    // and the namespace, in upper-case hex without leading zeros.
    EXPECT_EQ(form.piconFile, "/picons/1_0_1_1_401_1_C00000_0_0_0.png");
    EXPECT_TRUE(form.satelliteV4Shown());
    // Editing a service leaves its transponder alone, because other services may share it; the
    // new-service test below expects the opposite.
    EXPECT_FALSE(form.transponderEditable());

    // DVB-S: no modulation, rolloff or pilot; cable and terrestrial: one position item.
    EXPECT_EQ(show(DetailsMode::Edit, 3).fields.sat.modulation, kNoChoice);
    DetailsForm cable = show(DetailsMode::Copy, 0x11);
    ASSERT_EQ(cable.positions.size(), 1u);
    EXPECT_EQ(cable.positions[0].text, "Cable");
    // For cable the parameters start right after the frequency, so the symbol rate and FEC are
    // part of this text, unlike the satellite text that starts after the position.
    EXPECT_EQ(cable.fields.otherParameters, ":6900000:0:3:0:0:0");
    // Terrestrial frequencies are stored in Hz, so the divisor is 1000000 here and 1000 for
    // satellite and cable: 474000000 becomes 474.
    EXPECT_EQ(show(DetailsMode::Edit, 0x10).fields.frequency, "474");
}

TEST_F(Details, AudioFieldsFollowThePidCacheFormat) {
    // Format "0": the one audio PID of c:11 under its type of c:10.
    DetailsFields zdf = show(DetailsMode::Edit, 2).fields;
    // c:100003 names type 3, which is AAC, and c:110044 the PID 0x44 = 68, so the number appears
    // in the AAC field and the other two stay blank.
    EXPECT_EQ(zdf.aac, "68");
    EXPECT_EQ(zdf.heAac, "");
    EXPECT_EQ(zdf.ac3Plus, "");

    options.PIDCacheFormat = "1";
    // The set was parsed before the format changed, so the item is put straight into the row of
    // SID 1. In this format the AC3+ field reads its own item, 0x55 = 85, and needs no type from
    // c:10.
    set->cdsSERV.mutableRow(0).servC13PliEAC3 = 0x55;
    DetailsFields first = show(DetailsMode::Edit, 1).fields;
    EXPECT_EQ(first.ac3Plus, "85");
    EXPECT_EQ(first.aac, "");
}

TEST_F(Details, NewServiceStartsEmptyOnASatellite) {
    // The proposed number is MaxNr + 1, here 1501. It is separate from the running number of the
    // row, which continues from HighAceNr.
    set->MaxNr = 1500;
    // A new service has no source row, hence the 0 for the running number.
    DetailsForm form = *ShowServiceDetails(*set, DetailsMode::New, 0, options, "/picons");
    EXPECT_EQ(form.stype, "s");
    EXPECT_EQ(form.fields.number, "1501");
    EXPECT_EQ(form.fields.name, "");
    // The lock list starts on a real choice and not on kNoChoice, which the mandatory check would
    // refuse.
    EXPECT_EQ(form.fields.parentalLock, 0);
    // Inversion 2 and flags 0 are the whole satellite extra of a DVB-S transponder; system 0 below
    // agrees with that.
    EXPECT_EQ(form.fields.otherParameters, ":2:0");
    EXPECT_EQ(form.fields.sat.system, 0);
    EXPECT_TRUE(form.piconFile.empty());
    EXPECT_TRUE(form.transponderEditable());
}

// ---- the checks, in their order

struct CheckCase {
    // Printed with a failure, since the table's cases run under one test name with only an index
    // to tell them apart.
    const char* what;
    DetailsMode mode;
    int32_t sid;
    // Changes the shown fields in place. Whatever it leaves alone keeps a valid value, so the
    // message can be traced to this change.
    std::function<void(DetailsFields&)> change;
    const char* message;  // nullptr: the save is accepted
    // Most cases leave this out and so run with the format that accepts a single audio PID; a case
    // that needs several has to name another format.
    const char* format = "0";
};

// Adds the table parameter to the same fixture, so each case starts from an unedited set.
class DetailsChecks : public Details, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DetailsChecks, FirstFailingMessage) {
    const CheckCase& c = GetParam();
    options.PIDCacheFormat = c.format;
    DetailsForm form = show(c.mode, c.sid);
    DetailsFields f = form.fields;
    // Set before the case's own change so that a case can still override it: "SID range" puts
    // 65536 here, and "copy keeping the identity" puts back 1. Without it an otherwise valid copy
    // would be refused as a duplicate.
    if (c.mode != DetailsMode::Edit) f.serviceId = "99";  // a copy needs an identity of its own
    c.change(f);
    auto message = CheckServiceDetails(*set, form, f, options);
    // A null message takes the second branch. In the first, value_or turns a wrongly accepted save
    // into readable text instead of reading an empty optional.
    if (c.message)
        EXPECT_EQ(message.value_or("(accepted)"), c.message) << c.what;
    else
        EXPECT_FALSE(message) << c.what << ": " << *message;
}

using F = DetailsFields&;
const auto kCopy = DetailsMode::Copy;
const auto kEdit = DetailsMode::Edit;
// The wording is spelled out here, so a reworded message fails the table.
constexpr const char* kMandatory = "Enter something in all fields marked with a red *!";

// The limits come from the stored types. Frequencies go into 32-bit integers after scaling:
// 2147483 * 1000 = 2147483000 fits below 2147483647 and 2147484000 does not, while in Hz 2147 *
// 1000000 fits and 2148 * 1000000 does not. IDs and PIDs end at 65535. The line limit counts the
// whole line: "p:" and 230 letters, plus 27 characters of c: items and 6 of ",f:141", make 265,
// over 255, although the package alone is shorter.
INSTANTIATE_TEST_SUITE_P(
    Table, DetailsChecks,
    ::testing::Values(
        CheckCase{"unchanged edit", kEdit, 1, [](F) {}, nullptr},
        CheckCase{"copy with a new SID", kCopy, 1, [](F) {}, nullptr},
        CheckCase{"blank name", kEdit, 1, [](F f) { f.name = "  "; }, kMandatory},
        CheckCase{"no package", kEdit, 1, [](F f) { f.package.clear(); }, kMandatory},
        CheckCase{"no number", kEdit, 1, [](F f) { f.number.clear(); }, kMandatory},
        CheckCase{"no lock choice", kEdit, 1, [](F f) { f.parentalLock = kNoChoice; }, kMandatory},
        CheckCase{"edit ignores the transponder", kEdit, 1, [](F f) { f.frequency = "x"; }, nullptr},
        CheckCase{"no position", kCopy, 1, [](F f) { f.position.reset(); }, kMandatory},
        CheckCase{"no polarisation", kCopy, 1, [](F f) { f.polarisation = kNoChoice; }, kMandatory},
        CheckCase{"DVB-S2 without pilot", kCopy, 1, [](F f) { f.sat.pilot = kNoChoice; }, kMandatory},
        CheckCase{"DVB-S needs no modulation", kCopy, 3, [](F f) { f.sat.modulation = kNoChoice; }, nullptr},
        CheckCase{"satellite extra is rebuilt", kCopy, 1, [](F f) { f.otherParameters.clear(); }, nullptr},
        CheckCase{"cable needs other parameters", kCopy, 0x11, [](F f) { f.otherParameters.clear(); }, kMandatory},
        CheckCase{"frequency before type", kCopy, 1,
                  [](F f) {
                      // Both fields are bad, so the case pins the order: the frequency is reported
                      // and the type is not reached.
                      f.frequency = "1a";
                      f.serviceType = "x";
                  },
                  "Frequency must be a numeric value!"},
        CheckCase{"lone minus", kCopy, 1, [](F f) { f.frequency = "-"; }, "Frequency must be a numeric value!"},
        CheckCase{"negative frequency", kCopy, 1, [](F f) { f.frequency = "-1"; },
                  "Frequency must be a numeric value!"},
        CheckCase{"largest kHz frequency", kCopy, 1, [](F f) { f.frequency = "2147483"; }, nullptr},
        CheckCase{"kHz overflow", kCopy, 1, [](F f) { f.frequency = "2147484"; },
                  "Frequency must be a numeric value!"},
        CheckCase{"largest Hz frequency", kCopy, 0x10, [](F f) { f.frequency = "2147"; }, nullptr},
        CheckCase{"Hz overflow", kCopy, 0x10, [](F f) { f.frequency = "2148"; },
                  "Frequency must be a numeric value!"},
        CheckCase{"type", kCopy, 1, [](F f) { f.serviceType = "T"; }, "Service type must be a numeric value!"},
        CheckCase{"largest SID", kCopy, 1, [](F f) { f.serviceId = "65535"; }, nullptr},
        CheckCase{"SID range", kCopy, 1, [](F f) { f.serviceId = "65536"; }, "Service ID must be a numeric value!"},
        CheckCase{"negative SID", kEdit, 1, [](F f) { f.serviceId = "-1"; }, "Service ID must be a numeric value!"},
        CheckCase{"NID range", kCopy, 1, [](F f) { f.networkId = "65536"; }, "Network ID must be a numeric value!"},
        CheckCase{"minus inside digits", kCopy, 1, [](F f) { f.transponderId = "6-5"; },
                  "Transponder ID must be a numeric value!"},
        CheckCase{"namespace low end", kCopy, 1, [](F f) { f.namespaceText = "-2147483648"; }, nullptr},
        CheckCase{"namespace range", kCopy, 1, [](F f) { f.namespaceText = "2147483648"; },
                  "Namespace must be a numeric value!"},
        CheckCase{"number", kEdit, 1, [](F f) { f.number = "1.5"; }, "Number must be a numeric value!"},
        CheckCase{"symbol rate range", kCopy, 1, [](F f) { f.symbolRate = "2147484"; },
                  "Symbolrate must be a numeric value!"},
        CheckCase{"video", kEdit, 1, [](F f) { f.video = "65536"; }, "Video PID must be a numeric value!"},
        CheckCase{"mpeg", kEdit, 1, [](F f) { f.mpeg = "x"; }, "Audio PID must be a numeric value!"},
        CheckCase{"teletext", kEdit, 1, [](F f) { f.teletext = "1 2"; }, "Teletext PID must be a numeric value!"},
        CheckCase{"pcr", kEdit, 1, [](F f) { f.pcr = "-3"; }, "PCR PID must be a numeric value!"},
        CheckCase{"ac3", kEdit, 1, [](F f) { f.ac3 = "a"; }, "AC3 PID must be a numeric value!"},
        CheckCase{"negative delay", kEdit, 1, [](F f) { f.bitstreamDelay = "-5"; }, nullptr},
        CheckCase{"bitstream", kEdit, 1, [](F f) { f.bitstreamDelay = "9999999999"; },
                  "Bitstream Delay must be a numeric value!"},
        CheckCase{"pcm", kEdit, 1, [](F f) { f.pcmDelay = "p"; }, "PCM Delay must be a numeric value!"},
        CheckCase{"aac", kEdit, 1,
                  [](F f) {
                      // Service 1 already has MPEG PID 5098. Emptying it leaves AAC as the one
                      // audio field, so the value 65536, one past the largest PID, is all that is
                      // wrong.
                      f.mpeg.clear();
                      f.aac = "65536";
                  },
                  "AAC PID must be a numeric value!"},
        CheckCase{"he-aac", kEdit, 1, [](F f) { f.heAac = "h"; }, "HE-AAC PID must be a numeric value!"},
        CheckCase{"ac3+", kEdit, 1, [](F f) { f.ac3Plus = "+"; }, "AC3+ PID must be a numeric value!"},
        CheckCase{"two audio PIDs", kEdit, 1, [](F f) { f.ac3 = "200"; },
                  "Do not specify two different audio PIDs at once."},
        CheckCase{"a typed 0 is no PID", kEdit, 1, [](F f) { f.ac3 = "0"; }, nullptr},
        CheckCase{"any audio PIDs in format 1", kEdit, 1,
                  [](F f) {
                      // Together with MPEG PID 5098 this makes three audio PIDs. Under format "0"
                      // the second one is already refused, as in the "two audio PIDs" case.
                      f.ac3 = "200";
                      f.aac = "300";
                  },
                  nullptr, "1"},
        CheckCase{"line break in a name", kEdit, 1, [](F f) { f.name = "One\nTwo"; },
                  "Names and parameters cannot hold line breaks or control characters."},
        CheckCase{"edit onto another service", kEdit, 1, [](F f) { f.serviceId = "2"; },
                  "A service with this Service ID, Service Type, Namespace, Transponder ID and Network ID already "
                  "exists."},
        CheckCase{"copy keeping the identity", kCopy, 1, [](F f) { f.serviceId = "1"; },
                  "A service with this Service ID, Service Type, Namespace, Transponder ID and Network ID already "
                  "exists."},
        CheckCase{"longest name line", kEdit, 1, [](F f) { f.name = std::string(255, 'n'); }, nullptr},
        CheckCase{"name line too long", kEdit, 1, [](F f) { f.name = std::string(256, 'n'); },
                  "The name, package or parameters are too long: a line of the services file can hold at most 255 "
                  "characters."},
        CheckCase{"data line too long", kEdit, 1, [](F f) { f.package = std::string(230, 'p'); },
                  "The name, package or parameters are too long: a line of the services file can hold at most 255 "
                  "characters."}));

// ---- saving

TEST_F(Details, EditingTheNameKeepsTheTransponderAndForeignFlagBits) {
    DetailsForm form = show(DetailsMode::Edit, 1);
    DetailsFields f = form.fields;
    f.name = "Erstes";
    // Turning one flag off and another on shows that bits are cleared and set one by one; writing
    // the ticked boxes as a whole value would lose 0x100.
    f.keep = false;
    f.hide = true;
    ASSERT_TRUE(save(form, f).ok);
    const ServiceRow& s = row(1);
    EXPECT_EQ(s.servName, "Erstes");
    // The upper-case search name is derived from the name and has to be renewed with it, or it
    // would still say the old one.
    EXPECT_EQ(s.servCleanNameUpper, "ERSTES");
    // The form showed 11229, so a save that wrote the shown text back would lose the 500 kHz. An
    // edit leaves the transponder values of the row untouched.
    EXPECT_EQ(s.servFreq, 11229500);
    EXPECT_EQ(s.servTrExtra, ":2:0:1:2:2:2:7:0:1");
    // K off, H on; N and the bit 0x100 that the dialog does not show stay.
    EXPECT_EQ(s.servFlags, 0x100 | kFlagNew | kFlagHide);
    // An edit keeps the row's running number and takes no new one.
    EXPECT_EQ(set->HighAceNr, 5);

    // The file's 0x80 is written back; the program's own mark is not the dialog's either.
    DetailsForm zdf = show(DetailsMode::Edit, 2);
    ASSERT_TRUE(save(zdf, zdf.fields).ok);
    EXPECT_EQ(row(2).writtenFlags(), kFlagOwnMark);
}

TEST_F(Details, AudioPidsAreStoredByFormat) {
    // Format "0": the first filled of AAC, HE-AAC, AC3+ gives the type; emptying them all clears both.
    DetailsForm form = show(DetailsMode::Edit, 2);
    DetailsFields f = form.fields;
    f.mpeg.clear();
    f.aac.clear();
    f.ac3Plus = "77";
    ASSERT_TRUE(save(form, f).ok);
    // Type 7 stands for AC3+ in c:10, and the typed 77 is read as decimal.
    EXPECT_EQ(row(2).servC10AudioType, 7);
    EXPECT_EQ(row(2).servC11AudioPID, 77);
    // Shown again so that form and fields start from the stored type 7 and PID 77; emptying AC3+
    // is then a real change against what was shown.
    form = show(DetailsMode::Edit, 2);
    f = form.fields;
    f.ac3Plus.clear();
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(2).servC10AudioType, 0);
    EXPECT_EQ(row(2).servC11AudioPID, 0);

    // An audio type the fields do not stand for stays while they are left alone.
    set->cdsSERV.mutableRow(0).servC10AudioType = 9;
    set->cdsSERV.mutableRow(0).servC11AudioPID = 0x66;
    form = show(DetailsMode::Edit, 1);
    f = form.fields;
    f.name = "Renamed";
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(1).servC10AudioType, 9);
    EXPECT_EQ(row(1).servC11AudioPID, 0x66);

    // Other formats: each field to its own item; emptying the AAC field removes the AAC PID.
    options.PIDCacheFormat = "1";
    // 0x31 is 49, the text expected in the AAC field once the form is shown in this format.
    set->cdsSERV.mutableRow(0).servC14PliAAC = 0x31;
    form = show(DetailsMode::Edit, 1);
    f = form.fields;
    EXPECT_EQ(f.aac, "49");
    f.aac.clear();
    f.heAac = "50";
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(1).servC14PliAAC, 0);
    EXPECT_EQ(row(1).servC12PliHEAAC, 50);
    // Left over from the step above: with format "1" the save writes the separate items and does
    // not touch the type in c:10.
    EXPECT_EQ(row(1).servC10AudioType, 9);
}

TEST_F(Details, CopiesRebuildTheSatelliteExtraFromTheLists) {
    DetailsForm form = show(DetailsMode::Copy, 1);
    DetailsFields f = form.fields;
    f.serviceId = "77";
    // Changes one list value to show where it lands: the sixth item of the extra goes from 2 to 1,
    // and 7:0:1 behind it is carried over from the source service.
    f.sat.pilot = 1;
    DetailsSaved saved = save(form, f);
    ASSERT_TRUE(saved.ok) << saved.message;
    // HighAceNr was 5 after loading, so the copy gets 6 and the caller can find the new row by
    // this number.
    EXPECT_EQ(saved.aceNr, 6);
    const ServiceRow& copy = row(77);
    EXPECT_EQ(copy.servAceNr, 6);
    EXPECT_EQ(copy.servTrExtra, ":2:0:1:2:2:1:7:0:1");
    EXPECT_EQ(copy.servSatSystem, 1);
    EXPECT_EQ(copy.servModulation, 2);
    EXPECT_EQ(copy.servFreq, 11229500);  // frequency left as shown
    EXPECT_EQ(copy.servVPID, 0x1389);    // cache items come along
    EXPECT_EQ(set->cdsSERV.size(), 6u);

    form = show(DetailsMode::Copy, 3);
    f = form.fields;
    f.serviceId = "78";
    // A changed frequency is scaled from MHz to kHz, 11400 to 11400000, in contrast to the
    // untouched one above.
    f.frequency = "11400";
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(78).servTrExtra, ":2:0");
    EXPECT_EQ(row(78).servSatSystem, 0);
    EXPECT_EQ(row(78).servFreq, 11400000);

    // Switching a copy to DVB-S drops modulation, rolloff and pilot.
    form = show(DetailsMode::Copy, 1);
    f = form.fields;
    f.serviceId = "79";
    // The items after the pilot go as well: the extra shrinks from :2:0:1:2:2:2:7:0:1 to :2:0,
    // since without the S2 items in between they would move into the wrong places.
    f.sat.system = 0;
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(79).servTrExtra, ":2:0");
    EXPECT_EQ(row(79).servModulation, 0);
}

TEST_F(Details, CableAndTerrestrialCopiesKeepTheirKindAndParameters) {
    DetailsForm form = show(DetailsMode::Copy, 0x11);
    DetailsFields f = form.fields;
    f.serviceId = "300";
    ASSERT_TRUE(save(form, f).ok);
    const ServiceRow& c = row(300);
    EXPECT_EQ(c.servSTC, "c");
    EXPECT_EQ(c.servPos, kPosCable);
    EXPECT_EQ(c.servFreq, 346000);
    // Symbol rate and FEC agree with the parameter text: its first item is 6900000 and its third
    // is 3.
    EXPECT_EQ(c.servSymb, 6900000);
    EXPECT_EQ(c.servFEC, 3);
    EXPECT_EQ(c.servTrExtra, ":6900000:0:3:0:0:0");

    form = show(DetailsMode::Copy, 0x10);
    f = form.fields;
    f.serviceId = "301";
    // The typed MHz value is scaled by the kind of transponder, here to Hz: 482 becomes 482000000.
    f.frequency = "482";
    ASSERT_TRUE(save(form, f).ok);
    EXPECT_EQ(row(301).servPos, kPosTerrestrial);
    EXPECT_EQ(row(301).servFreq, 482000000);
}

TEST_F(Details, NewServiceGetsTheNextRunningNumber) {
    DetailsForm form = *ShowServiceDetails(*set, DetailsMode::New, 0, options, "");
    DetailsFields f = form.fields;
    f.name = "Neu";
    f.package = "Mine";
    f.serviceType = "1";
    f.serviceId = "500";
    // The list value and its text are set together, as a choice in the dialog would do; the
    // namespace is calculated from the text, and the mandatory check looks at the value.
    f.position = 192;
    f.positionText = "19.2";
    // Fields take decimal text: 1025 is TSID 0x401.
    f.transponderId = "1025";
    f.networkId = "1";
    f.frequency = "11500";
    f.symbolRate = "27500";
    f.polarisation = 1;
    f.fec = 3;
    // The result is either the namespace as text or an error message, so the kind is asserted
    // before it is read. With TSID 1025 on network 1 the frequency stays out of the low bits,
    // giving 0xC00000.
    auto ns = CalculateNamespace("s", {f.transponderId, f.networkId, f.positionText, f.frequency}, 4);
    ASSERT_TRUE(std::holds_alternative<std::string>(ns));
    f.namespaceText = std::get<std::string>(ns);
    f.video = "0";  // a typed 0 stores nothing
    DetailsSaved saved = save(form, f);
    ASSERT_TRUE(saved.ok) << saved.message;
    const ServiceRow& s = row(500);
    EXPECT_EQ(s.servAceNr, 6);
    EXPECT_EQ(s.servSTC, "s");
    EXPECT_EQ(s.servUniq, 0xC00000);
    EXPECT_EQ(s.servFreq, 11500000);
    EXPECT_EQ(s.servSymb, 27500000);
    EXPECT_EQ(s.servTrExtra, ":2:0");
    EXPECT_EQ(s.servTypeTxt, "TV");
    EXPECT_EQ(s.servVPID, 0);
    EXPECT_EQ(s.servFlags, 0);
}

TEST_F(Details, RefusedSaveChangesNothing) {
    // A copy of the rows, so that the comparison below does not look at the same data the save
    // might have changed.
    const std::vector<ServiceRow> before = set->cdsSERV.rows();
    DetailsForm form = show(DetailsMode::Copy, 1);
    DetailsFields f = form.fields;  // same identity
    // A different name makes an overwrite visible: if the refused copy had replaced the service
    // with the same identity, the names below would differ.
    f.name = "Copy";
    DetailsSaved saved = save(form, f);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(Contains(saved.message, "already exists"));
    ASSERT_EQ(set->cdsSERV.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(set->cdsSERV[i].servName, before[i].servName);
    // A refusal must not use up a running number either.
    EXPECT_EQ(set->HighAceNr, 5);
}

TEST_F(Details, CalculateNamespaceNeedsItsFields) {
    // std::get throws when the variant holds the other kind, so these lines also check that an
    // error comes back as a message and not as a namespace.
    EXPECT_EQ(std::get<const char*>(CalculateNamespace("s", {"1", "1", "", "11000"}, 4)),
              std::string("You must first enter the satellite position and frequency fields before you can "
                          "calculate the namespace."));
    EXPECT_EQ(std::get<const char*>(CalculateNamespace("s", {"1", "1", "19.2", "11.000"}, 4)),
              std::string("Frequency must be a numeric value!"));
    // ONID 1 with TSID 1 is not unique: the frequency goes into the low bits.
    EXPECT_EQ(std::get<std::string>(CalculateNamespace("s", {"1", "1", "19.2", "11000"}, 4)),
              std::to_string((192 << 16) | 11000));
    // West positions count on around the circle: -30.0 becomes 3600 - 300 = 3300 tenths of a
    // degree, which goes into the upper 16 bits.
    EXPECT_EQ(std::get<std::string>(CalculateNamespace("s", {"1", "1", "-30.0", "11000"}, 4)),
              std::to_string((3300 << 16) | 11000));
    // Cable has the fixed upper half FFFF and ignores the frequency. As a signed 32-bit value this
    // is -65536, which is why the namespace field has to accept a minus.
    EXPECT_EQ(std::get<std::string>(CalculateNamespace("c", {"5", "1", "Cable", "346"}, 4)),
              std::to_string(static_cast<int32_t>(0xFFFF0000u)));
}

}  // namespace
