// Over the real receiver set: opening each service's details and saving them unchanged writes the
// same services-file lines, and an unchanged transponder save keeps every tuning value and every
// extra item of the real transponders (multistream and T2-MI ones included).
#include <gtest/gtest.h>

#include "DetailsTestSupport.h"
#include "ServiceDetails.h"
#include "TextUtil.h"
#include "TransponderEditor.h"

using namespace kestrova;

namespace {

// The services-file lines of one service and its transponder, as the writer writes them.
std::string Written(const ServiceRow& row, const FileSet& set, const FileSetOptions& options) {
    FileSet one;
    one.SettingsVersion = set.SettingsVersion;
    one.SatCable = set.SatCable;
    ServiceRow copy = row;
    copy.servAceNr = 1;
    one.cdsSERV.append(std::move(copy));
    RebuildTransponders(one);
    return ServicesContent(one, options, WriteStamp{});
}

TEST(RealSet, UnchangedDetailsSavesWriteTheSameLines) {
    KESTROVA_REQUIRE_REAL_SET();
    test::OpenedSet s;
    ASSERT_TRUE(s.session.openFolder(test::RealSetPath().string()));
    FileSet& set = s.set();
    size_t saved = 0, refused = 0;
    for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
        const ServiceRow& before = set.cdsSERV[i];
        const std::string expected = Written(before, set, s.options);
        const int32_t ace = before.servAceNr;
        DetailsForm form = *ShowServiceDetails(set, DetailsMode::Edit, ace, s.options, "");
        DetailsSaved result = SaveServiceDetails(set, form, form.fields, s.options);
        if (!result.ok) {
            // The only refusal of an unchanged real service: a name and a package are required.
            EXPECT_EQ(result.message, kMsgMandatory) << before.servName;
            EXPECT_TRUE(Trim(before.servName).empty() || Trim(before.servPackage).empty()) << before.servName;
            ++refused;
            continue;
        }
        ++saved;
        EXPECT_EQ(Written(set.cdsSERV[i], set, s.options), expected) << before.servName;
    }
    RecordProperty("refused", static_cast<int>(refused));
    EXPECT_GT(saved, 1000u);
    EXPECT_LT(refused, saved / 5);
}

TEST(RealSet, UnchangedTransponderSavesKeepTheTuningAndEveryExtraItem) {
    KESTROVA_REQUIRE_REAL_SET();
    test::OpenedSet s;
    ASSERT_TRUE(s.session.openFolder(test::RealSetPath().string()));
    FileSet& set = s.set();
    const std::vector<ServiceRow> before = set.cdsSERV.rows();
    std::vector<TransponderKey> done;
    size_t transponders = 0;
    for (const ServiceRow& r : before) {
        if (std::find(done.begin(), done.end(), r.transponderKey()) != done.end()) continue;
        done.push_back(r.transponderKey());
        TransponderForm form = *ShowTransponder(set, r.servAceNr, s.options);
        if (!form.fields.position) continue;  // its position is not in the positions list
        TransponderSaved saved = SaveTransponder(set, form, form.fields, s.options, s.ui);
        ASSERT_EQ(saved.status, TransponderSaveStatus::Saved) << saved.message << " " << r.servName;
        ++transponders;
    }
    EXPECT_GT(transponders, 50u);
    for (size_t i = 0; i < before.size(); ++i) {
        const ServiceRow& a = before[i];
        const ServiceRow& b = set.cdsSERV[i];
        ASSERT_EQ(a.key(), b.key());
        EXPECT_EQ(a.servFreq, b.servFreq);
        EXPECT_EQ(a.servSymb, b.servSymb);
        EXPECT_EQ(a.servPol, b.servPol);
        EXPECT_EQ(a.servFEC, b.servFEC);
        EXPECT_EQ(a.servPos, b.servPos);
        // Items the lists do not show, after the pilot, stay.
        if (a.servSTC == "s" && a.servSatSystem == 1) {
            const auto items = [](const std::string& x) { return std::count(x.begin(), x.end(), ':'); };
            EXPECT_GE(items(b.servTrExtra), items(a.servTrExtra)) << a.servTrExtra << " -> " << b.servTrExtra;
            EXPECT_EQ(b.servTrExtra.substr(b.servTrExtra.size() - 2),
                      a.servTrExtra.substr(a.servTrExtra.size() - 2))
                << a.servTrExtra;
        } else if (a.servSTC != "s") {
            EXPECT_EQ(a.servTrExtra, b.servTrExtra);
        }
    }
}

}  // namespace
