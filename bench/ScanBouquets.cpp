/*
 * Builds bouquet nodes and their entry rows from the services already in cdsSERV, so the services
 * must be loaded first. Both functions clear their own tree and entry table before filling them,
 * which makes a second call replace the first. A node and its entries are tied by number: the
 * node's number is the SetNr of its rows.
 */
#include "ScanBouquets.h"

#include <map>
#include <string>

namespace kestrova::bench {

namespace {

EntryRow ServiceEntry(const ServiceRow& s, int32_t setNr, int32_t seqNr) {
    EntryRow e;
    e.SeqNr = seqNr;
    e.SetNr = setNr;
    e.SID = s.servSID;
    e.Uniq = s.servUniq;
    e.TSID = s.servTSID;
    e.NID = s.servNID;
    e.ServType = s.servType;
    e.AceNr = s.servAceNr;
    e.Name = s.servCleanName;
    return e;
}

}  // namespace

void AddUserBouquets(FileSet& set, size_t userBouquets, size_t emptyBouquets) {
    set.tree.tv().clear();
    set.cdsFTV.clear();
    const size_t total = userBouquets + emptyBouquets;
    for (size_t b = 0; b < total; ++b) {
        set.tree.tv().add(
            "Bouquet " + std::to_string(b),
            TListData{"userbouquet.b" + std::to_string(b) + ".tv", static_cast<int32_t>(b), false});
    }
    // The empty bouquets' nodes already stand by now; leaving here keeps the modulo below from
    // dividing by zero.
    if (userBouquets == 0) return;
    set.cdsFTV.reserve(set.cdsSERV.size() + userBouquets);
    int32_t seq = 0;
    // The markers take the numbers 1 to userBouquets before any service, so each one is the lowest
    // SeqNr of its bouquet.
    for (size_t b = 0; b < userBouquets; ++b) {
        EntryRow m;
        m.SeqNr = ++seq;
        m.SetNr = static_cast<int32_t>(b);
        m.T = kEntryMarker;
        m.Name = m.Descr = "Marker " + std::to_string(b);
        set.cdsFTV.append(m);
    }
    for (size_t i = 0; i < set.cdsSERV.size(); ++i)
        set.cdsFTV.append(ServiceEntry(set.cdsSERV[i], static_cast<int32_t>(i % userBouquets), ++seq));
}

void AddScanProviderBouquets(FileSet& set, size_t providerBouquets) {
    set.tree.providers().clear();
    set.cdsFBQ.clear();
    if (providerBouquets == 0) return;
    for (size_t b = 0; b < providerBouquets; ++b)
        set.tree.providers().add("Provider " + std::to_string(b),
                                 TListData{{}, static_cast<int32_t>(b), false});
    set.cdsFBQ.reserve(set.cdsSERV.size());
    // A provider holds whole transponders, mostly of one position, some of two: each position has
    // its own run of providers, and the runs of the last positions wrap onto the first ones.
    const size_t perPosition = providerBouquets / 9 + 1;
    std::map<int32_t, size_t> positions;
    int32_t seq = 0;
    for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
        const ServiceRow& s = set.cdsSERV[i];
        // Positions are numbered in the order they first appear; try_emplace leaves a known
        // position's number alone.
        const size_t posIndex = positions.try_emplace(s.servPos, positions.size()).first->second;
        // Only position and TSID decide, so a transponder is never split. With 20 providers
        // perPosition is 3, and position 7 with TSID 10 gives (21 + 1) % 20 = 2. The unsigned cast
        // keeps the remainder from going negative.
        const size_t provider =
            (posIndex * perPosition + static_cast<uint32_t>(s.servTSID) % perPosition) % providerBouquets;
        set.cdsFBQ.append(ServiceEntry(s, static_cast<int32_t>(provider), ++seq));
    }
}

}  // namespace kestrova::bench
