/*
 * Rewrites the references to a service or transponder in three places of a set: the entry tables
 * of each bouquet kind, the lock rows and the alternatives members. The shown bouquet holds rows
 * of its own, so the two key moves have a separate function for it, while the rename takes it as
 * an optional argument. The services table is only read here, by MergeDuplicatesIdentity, which
 * has to run while the services still carry the old transponder key. Tables whose key fields
 * changed are reindexed after their loop.
 */
#include "KeyChanges.h"

#include "Parsing.h"
#include "ShownBouquet.h"

namespace kestrova {

namespace {

constexpr BouquetKind kKinds[] = {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider};

// A lock row with a lockString is not matched by its key fields, so both moves pass over it.
bool LockNamesService(const LockRow& r) {
    return r.lockString.empty();
}

TransponderKey KeyOf(const EntryRow& e) {
    return {e.Uniq, e.TSID, e.NID};
}

}  // namespace

bool EntryNamesService(char kind) {
    return kind == kEntryService || kind == kEntryRenamed || kind == kEntryDescribed;
}

MovedReferences MoveServiceReferences(FileSet& set, const ServiceKey& from, const ServiceKey& to,
                                      const FileSetOptions& options) {
    MovedReferences moved;
    // Equal keys would match rows and count them as moved although nothing changes, so the counts
    // stay zero.
    if (from == to) return moved;
    for (BouquetKind kind : kKinds) {
        EntryTable& table = set.entries(kind);
        size_t here = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const EntryRow& e = table[i];
            if (!EntryNamesService(e.T) || e.key() != from) continue;
            EntryRow& m = table.mutableRow(i);
            // All five key fields change together; a row with only some of them set would refer to
            // a third identity.
            m.SID = to.sid;
            m.Uniq = to.uniq;
            m.TSID = to.tsid;
            m.NID = to.nid;
            m.ServType = to.type;
            ++here;
        }
        // One rebuild per table after the loop, and none when no row matched.
        if (here) table.reindex();
        moved.entries += here;
    }
    for (LockRow& r : set.cdsLock.rows()) {
        if (!LockNamesService(r) || r.key() != from) continue;
        r.lockSID = to.sid;
        r.lockUniq = to.uniq;
        r.lockTSID = to.tsid;
        r.lockNID = to.nid;
        r.lockServType = to.type;
        ++moved.locks;
    }
    // The matching row numbers are copied out before any key changes, so editing the members
    // cannot disturb the list being walked.
    const std::vector<size_t> members = set.cdsAlt.withKey(from);
    if (!members.empty()) {
        // Every member takes the same new type, so its text is worked out once, outside the loop.
        const std::string typeText = TrnsServType(to.type, options);
        for (size_t i : members) {
            AltRow& a = set.cdsAlt.mutableRow(i);
            a.altSID = to.sid;
            a.altUniq = to.uniq;
            a.altTSID = to.tsid;
            a.altNID = to.nid;
            a.altServType = to.type;
            a.altTypeTxt = typeText;
        }
        set.cdsAlt.reindex();
        moved.alternatives = members.size();
    }
    return moved;
}

size_t MoveShownServiceRows(ShownBouquet& shown, const ServiceKey& from, const ServiceKey& to,
                            const FileSetOptions& options) {
    size_t n = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const DetRow& r = shown.row(i);
        if (!EntryNamesService(r.T) || r.key() != from) continue;
        DetRow& m = shown.mutableRow(i);
        m.SID = to.sid;
        m.Uniq = to.uniq;
        m.TSID = to.tsid;
        m.NID = to.nid;
        m.ServType = to.type;
        // The row keeps its type as text too, which would go on showing the old type if only
        // ServType changed.
        m.typeText = TrnsServType(to.type, options);
        ++n;
    }
    return n;
}

size_t RenameServiceReferences(FileSet& set, const ServiceKey& key, const std::string& oldName,
                               const std::string& newName, ShownBouquet* shown) {
    size_t n = 0;
    if (oldName == newName) return n;
    for (BouquetKind kind : kKinds) {
        EntryTable& table = set.entries(kind);
        for (size_t i = 0; i < table.size(); ++i) {
            const EntryRow& e = table[i];
            // An alternatives entry's name is its group's, which the group files are matched by.
            if (e.T != kEntryService || !e.AltFilename.empty() || e.key() != key || e.Name != oldName)
                continue;
            table.mutableRow(i).Name = newName;
            ++n;
        }
    }
    // The name is no part of the service key, so this loop needs no reindex after its changes.
    for (size_t i : set.cdsAlt.withKey(key)) {
        if (set.cdsAlt[i].altName != oldName) continue;
        set.cdsAlt.mutableRow(i).altName = newName;
        ++n;
    }
    if (shown) {
        // These rows add to the same total, so a service that stands in both a stored table and
        // the shown bouquet counts once for each.
        for (size_t i = 0; i < shown->size(); ++i) {
            const DetRow& r = shown->row(i);
            if (r.T != kEntryService || r.hasAlternatives() || r.key() != key || r.Name != oldName) continue;
            shown->mutableRow(i).Name = newName;
            ++n;
        }
    }
    return n;
}

bool MergeDuplicatesIdentity(const FileSet& set, const TransponderKey& from, const TransponderKey& to) {
    // With equal keys each service would find itself below and be reported as a duplicate.
    if (from == to) return false;
    for (const ServiceRow& s : set.cdsSERV.rows()) {
        if (s.transponderKey() != from) continue;
        // Looks up the key each service would have after the move. With SID 100 and type 1 on both
        // transponders the lookup finds the row already on the target, and the answer is true;
        // with SID 100 but types 1 and 2 it finds none.
        if (set.cdsSERV.find(ServiceKey{s.servSID, to.uniq, to.tsid, to.nid, s.servType}) >= 0) return true;
    }
    return false;
}

MovedReferences MoveTransponderReferences(FileSet& set, const TransponderKey& from,
                                          const TransponderKey& to) {
    MovedReferences moved;
    if (from == to) return moved;
    for (BouquetKind kind : kKinds) {
        EntryTable& table = set.entries(kind);
        size_t here = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const EntryRow& e = table[i];
            if (!EntryNamesService(e.T) || KeyOf(e) != from) continue;
            EntryRow& m = table.mutableRow(i);
            // SID and service type stay as they are, so services sharing the transponder remain
            // distinct from one another.
            m.Uniq = to.uniq;
            m.TSID = to.tsid;
            m.NID = to.nid;
            ++here;
        }
        if (here) table.reindex();
        moved.entries += here;
    }
    for (LockRow& r : set.cdsLock.rows()) {
        if (!LockNamesService(r) || TransponderKey{r.lockUniq, r.lockTSID, r.lockNID} != from) continue;
        r.lockUniq = to.uniq;
        r.lockTSID = to.tsid;
        r.lockNID = to.nid;
        ++moved.locks;
    }
    // A full scan, because withKey needs a complete service key and a transponder key has neither
    // SID nor type.
    for (size_t i = 0; i < set.cdsAlt.size(); ++i) {
        const AltRow& a = set.cdsAlt[i];
        if (TransponderKey{a.altUniq, a.altTSID, a.altNID} != from) continue;
        AltRow& m = set.cdsAlt.mutableRow(i);
        m.altUniq = to.uniq;
        m.altTSID = to.tsid;
        m.altNID = to.nid;
        ++moved.alternatives;
    }
    // The lookup by service key depends on the three fields just changed, so it is rebuilt once
    // all members are done.
    if (moved.alternatives) set.cdsAlt.reindex();
    return moved;
}

size_t MoveShownTransponderRows(ShownBouquet& shown, const TransponderKey& from, const TransponderKey& to) {
    size_t n = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const DetRow& r = shown.row(i);
        if (!EntryNamesService(r.T) || TransponderKey{r.Uniq, r.TSID, r.NID} != from) continue;
        DetRow& m = shown.mutableRow(i);
        // Unlike the service move, this leaves typeText alone, since the type does not change with
        // the transponder.
        m.Uniq = to.uniq;
        m.TSID = to.tsid;
        m.NID = to.nid;
        ++n;
    }
    return n;
}

}  // namespace kestrova
