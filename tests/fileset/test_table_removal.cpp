#include <gtest/gtest.h>

#include "Tables.h"

using namespace kestrova;

namespace {

ServiceRow Service(int32_t sid, int32_t type, int32_t ace) {
    ServiceRow r;
    r.servSID = sid;
    r.servType = type;
    r.servUniq = 0xC00000;
    r.servAceNr = ace;
    return r;
}

// Every lookup after a removal answers as a table built from the rows left would.
void ExpectSameAsRebuilt(const ServiceTable& t) {
    ServiceTable fresh;
    for (const ServiceRow& r : t.rows())
        fresh.append(r);
    for (const ServiceRow& r : t.rows()) {
        EXPECT_EQ(t.find(r.key()), fresh.find(r.key())) << r.servAceNr;
        EXPECT_EQ(t.findByAceNr(r.servAceNr), fresh.findByAceNr(r.servAceNr)) << r.servAceNr;
        EXPECT_EQ(t.findAnyType(r.servSID, r.servUniq, r.servTSID, r.servNID),
                  fresh.findAnyType(r.servSID, r.servUniq, r.servTSID, r.servNID))
            << r.servAceNr;
    }
}

TEST(ServiceTableRemoval, IndexesFollowTheRowsAndASharedKeyPassesToTheNextRow) {
    ServiceTable t;
    // Rows 0 and 2 share an identity, rows 0, 1 and 2 a transponder and SID across types.
    for (const ServiceRow& r : {Service(1, 1, 1), Service(1, 2, 2), Service(1, 1, 3), Service(4, 1, 4),
                                Service(5, 1, 5), Service(6, 1, 6)})
        t.append(r);
    const uint64_t generation = t.generation();
    EXPECT_EQ(t.eraseRows({true, false, false, true, false, false}), 2u);
    EXPECT_GT(t.generation(), generation);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.find(Service(1, 1, 0).key()), 1);  // the second row of the identity takes over
    EXPECT_EQ(t.findByAceNr(1), -1);
    EXPECT_EQ(t.findByAceNr(4), -1);
    EXPECT_EQ(t.findByAceNr(6), 3);
    EXPECT_EQ(t.findAnyType(1, 0xC00000, 0, 0), 0);
    ExpectSameAsRebuilt(t);
    EXPECT_EQ(t.eraseRows({false, false, false, false}), 0u);
    t.append(Service(7, 1, 7));
    EXPECT_EQ(t.findByAceNr(7), 4);
}

TEST(EntryTableRemoval, SetsAndKeysFollowTheRows) {
    EntryTable t;
    auto entry = [](int32_t set, int32_t sid, int32_t seq) {
        EntryRow e;
        e.SetNr = set;
        e.SID = sid;
        e.SeqNr = seq;
        return e;
    };
    for (const EntryRow& e : {entry(0, 1, 0), entry(0, 2, 1), entry(1, 1, 0), entry(0, 1, 2), entry(1, 3, 1)})
        t.append(e);
    EXPECT_EQ(t.eraseRows({true, false, false, false, true}), 2u);
    EXPECT_EQ(t.rowsOfSet(0), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(t.rowsOfSet(1), (std::vector<size_t>{1}));
    EXPECT_EQ(t.find(0, entry(0, 1, 0).key()), 2);  // the repeated entry is found again
    EXPECT_EQ(t.find(1, entry(1, 3, 0).key()), -1);
    t.append(entry(1, 3, 5));
    EXPECT_EQ(t.find(1, entry(1, 3, 0).key()), 3);
    EXPECT_EQ(t.rowsOfSet(1), (std::vector<size_t>{1, 3}));
}

// The append that keeps only the bouquet index: every lookup afterwards answers as after plain appends,
// whichever indexes were built before it.
TEST(EntryTableAppend, KeepingSetsAnswersAsPlainAppends) {
    auto entry = [](int32_t set, int32_t sid, int32_t seq) {
        EntryRow e;
        e.SetNr = set;
        e.SID = sid;
        e.SeqNr = seq;
        e.T = sid == 9 ? kEntryMarker : kEntryService;
        return e;
    };
    const std::vector<EntryRow> first = {entry(0, 1, 0), entry(1, 1, 0)};
    const std::vector<EntryRow> more = {entry(0, 2, 1), entry(2, 1, 0), entry(0, 1, 2), entry(2, 9, 1)};
    EntryTable plain, kept;
    for (const EntryRow& e : first) {
        plain.append(e);
        kept.append(e);
    }
    // Build every index of the second table first, so the appends have something to keep or drop.
    ASSERT_EQ(kept.find(1, entry(1, 1, 0).key()), 1);
    ASSERT_EQ(kept.rowsWithKey(entry(0, 1, 0).key()).size(), 2u);
    ASSERT_TRUE(kept.hasSet(0));
    for (const EntryRow& e : more) {
        plain.append(e);
        kept.appendKeepingSets(e);
        EXPECT_EQ(kept.hasSet(e.SetNr), true);
    }
    for (int32_t set : {0, 1, 2, 3}) {
        EXPECT_EQ(kept.rowsOfSet(set), plain.rowsOfSet(set)) << set;
        EXPECT_EQ(kept.numberedCount(set), plain.numberedCount(set)) << set;
        for (int32_t sid : {1, 2, 9})
            EXPECT_EQ(kept.find(set, entry(set, sid, 0).key()), plain.find(set, entry(set, sid, 0).key()));
    }
    EXPECT_EQ(kept.rowsWithKey(entry(0, 1, 0).key()), plain.rowsWithKey(entry(0, 1, 0).key()));
    EXPECT_EQ(kept.find(0, entry(0, 1, 0).key()), 0);  // the first row of a repeated entry stays
}

}  // namespace
