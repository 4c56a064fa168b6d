#pragma once
// The typed tables of a loaded file-set. Texts are the raw bytes read; the display copies are the
// CleanText forms. Indexes are kept in step with appends; other changes mark them for a rebuild.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FlatIndex.h"
#include "ServiceKey.h"

namespace kestrova {

// Service flag bits.
enum ServiceFlag : int32_t {
    kFlagKeep = 0x01,
    kFlagHide = 0x02,
    kFlagCachedPids = 0x04,
    kFlagNew = 0x40,
    kFlagOwnMark = 0x80,  // "X": the program's own mark, never written as such
};

// One row of cdsSERV.
struct ServiceRow {
    int32_t servSID = 0;
    int32_t servUniq = 0;
    int32_t servTSID = 0;
    int32_t servNID = 0;
    int32_t servType = 0;
    std::string servName;     // name line as read, trailing blanks removed
    std::string servPackage;  // package as read
    std::optional<int32_t> servNr;
    int32_t servFreq = 0;
    int32_t servSymb = 0;
    int32_t servPol = 0;
    int32_t servFEC = 0;
    int32_t servPos = 0;
    int32_t servVPID = 0;
    int32_t servAPID = 0;
    int32_t servTPID = 0;
    int32_t servPPID = 0;
    int32_t serv3PID = 0;
    int32_t servC07BSDelay = 0;
    int32_t servC08PCMDelay = 0;
    int32_t servFlags = 0;
    int32_t servLock = 0;
    int32_t servAceNr = 0;
    std::string servTypeTxt;  // "TV", "Radio" or "Data"
    std::string servSTC;      // "s", "c" or "t"
    std::string servTrExtra;  // copy of the transponder's tsidExtra
    std::string servCleanName;
    std::string servExtra;  // data line items not taken, in file order
    int32_t servSatSystem = 0;
    int32_t servModulation = 0;
    int32_t servC09Subtitle = 0;
    std::string servCleanNameUpper;
    std::string servPackageUpper;
    int32_t servCrypto = 0;
    int32_t servC10AudioType = 0;
    int32_t servC11AudioPID = 0;
    int32_t servC12PliHEAAC = 0;
    int32_t servC13PliEAC3 = 0;
    int32_t servC14PliAAC = 0;

    // 0x80 was in the file's "f:" item: written back although the program's mark shares the bit.
    bool servFileFlag80 = false;
    // The transponder's data line as read when it failed its check; written back as it was
    // until the transponder data is edited (an editor clears it).
    std::string servTrRaw;
    // The identity line's fields after the sixth, as read with their leading ":"; written back.
    std::string servIdExtra;
    // Cache items (bit = item number) read from the file with the value 0: the receiver stores 0
    // as a value, so they are written back. A 0 typed or pasted leaves its bit clear (absent).
    uint16_t servZeroItems = 0;

    ServiceKey key() const { return {servSID, servUniq, servTSID, servNID, servType}; }
    TransponderKey transponderKey() const { return {servUniq, servTSID, servNID}; }
    // The flags as a services line carries them: the program's mark cleared, a file's 0x80 kept.
    int32_t writtenFlags() const { return (servFlags & ~kFlagOwnMark) | (servFileFlag80 ? kFlagOwnMark : 0); }
};

// One row of cdsTSID.
struct TransponderRow {
    int32_t tsidUniq = 0;
    int32_t tsidTsid = 0;
    int32_t tsidNid = 0;
    int32_t tsidFreq = 0;
    int32_t tsidSymb = 0;
    int32_t tsidPol = 0;
    int32_t tsidFEC = 0;
    int32_t tsidPos = 0;
    std::string tsidSTC;
    std::string tsidExtra;
    int32_t tsidInversion = 0;
    int32_t tsidFlags = 0;
    std::optional<int32_t> tsidSatSystem;
    int32_t tsidModulation = 0;
    int32_t tsidRolloff = 0;
    int32_t tsidPilot = 0;
    // The data line as read when it failed its check (kept and written back unchanged).
    std::string tsidRaw;

    TransponderKey key() const { return {tsidUniq, tsidTsid, tsidNid}; }
};

// Entry kinds of the bouquet tables (field T).
enum EntryKind : char {
    kEntryService = 'n',
    kEntryRenamed = 'r',
    kEntryMarker = 'm',
    kEntryFastscan = 'f',
    kEntryDescribed = 's',
    kEntryStream = 'x',
    kEntryStream4097 = 'y',
};

// One row of cdsFTV, cdsFRD or cdsFBQ (the prefix is the table's).
struct EntryRow {
    int32_t SeqNr = 0;
    std::string Name;  // CleanText display name
    int32_t SID = 0;
    int32_t Uniq = 0;
    int32_t TSID = 0;
    int32_t NID = 0;
    int32_t ServType = 0;
    int32_t SetNr = 0;
    std::string Descr;  // the entry's own text as read (raw bytes)
    int32_t AceNr = 0;
    char T = kEntryService;
    std::string AltFilename;
    std::string StreamURL;  // as written in the file, still encoded
    // The reference as read where the kind's own form would change it; 0 and empty: the kind's own.
    // RefType: a stream's reference type (5001, 5002, ...). RefFlags: a marker's flags (320, 832, ...)
    // or those of a list reference (a nested bouquet 7, a hidden one 519, a group 134). RefPath:
    // a list reference's text after its tenth field (the FROM BOUQUET clause), written as it is.
    int32_t RefType = 0;
    int32_t RefFlags = 0;
    std::string RefPath;

    ServiceKey key() const { return {SID, Uniq, TSID, NID, ServType}; }
};

// One row of cdsLock.
struct LockRow {
    int32_t lockI1 = 0;
    int32_t lockI2 = 0;
    int32_t lockServType = 0;
    int32_t lockSID = 0;
    int32_t lockTSID = 0;
    int32_t lockNID = 0;
    int32_t lockUniq = 0;
    std::string lockString;
    std::string lockFilename;

    ServiceKey key() const { return {lockSID, lockUniq, lockTSID, lockNID, lockServType}; }
};

// One row of cdsAlt: a member of an alternatives group.
struct AltRow {
    int32_t altServType = 0;
    int32_t altSID = 0;
    int32_t altTSID = 0;
    int32_t altNID = 0;
    int32_t altUniq = 0;
    std::string altFileName;
    std::string altName;  // servCleanName of the member's service
    int32_t altPos = 0;
    std::string altTypeTxt;
    std::string altDescr;  // CleanText of the group name
    int32_t altSeqNr = 0;
    std::string altDescrOrg;      // the group name as read
    std::string altBName;         // the user bouquet the group belongs to
    std::string altDescrRenamed;  // the member's own description as read

    ServiceKey key() const { return {altSID, altUniq, altTSID, altNID, altServType}; }
};

// One row of cdsPos.
struct PosRow {
    int32_t PosInt = 0;
    std::string PosStr;
    std::string PosName;
};

// One attribute of a satellites.xml transponder line that the row has no field for (multistream,
// T2-MI, inversion, rolloff, pilot, ...): kept as the file holds it and written back.
struct SatXmlAttribute {
    std::string name;
    std::string value;
    bool operator==(const SatXmlAttribute&) const = default;
};

// One row of cdsSatXML: a transponder of satellites.xml with its satellite's name, flags and
// position repeated.
struct SatXmlRow {
    int32_t Pos = 0;
    int32_t Freq = 0;
    int32_t Pol = 0;
    int32_t Symb = 0;
    int32_t FEC = 0;
    std::string Flags;
    std::optional<int32_t> System;
    std::optional<int32_t> Modulation;
    std::optional<int32_t> ONID;
    std::optional<int32_t> TSID;
    std::string Name;  // the file's bytes, entities as written
    int32_t SeqNr = 0;
    std::vector<SatXmlAttribute> Extra;  // in file order

    bool operator==(const SatXmlRow&) const = default;
};

// cdsSatXML with the header lines that come before "<satellites>" (SatXMLHdr).
struct SatXmlTable {
    std::vector<SatXmlRow> rows;
    std::vector<std::string> header;
    void clear() {
        rows.clear();
        header.clear();
    }
};

constexpr int32_t kPosTerrestrial = 8888;
constexpr int32_t kPosCable = 9999;

// cdsSERV: rows in table order, indexed by identity (first row wins) and by servAceNr.
class ServiceTable {
  public:
    const std::vector<ServiceRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const ServiceRow& operator[](size_t i) const { return rows_[i]; }
    // Changing identity or servAceNr through this needs reindex().
    ServiceRow& mutableRow(size_t i) {
        ++generation_;
        return rows_[i];
    }

    // Grows with every change (and every mutable access), so views know when to rebuild what
    // they derived from the rows.
    uint64_t generation() const { return generation_; }

    void append(ServiceRow row);
    // For bulk loads: appends without touching the indexes, which the next lookup rebuilds in
    // one pass (first row of an identity wins, as with append).
    void appendDeferred(ServiceRow row) {
        rows_.push_back(std::move(row));
        keyDirty_ = aceNrDirty_ = anyTypeDirty_ = true;
        ++generation_;
    }
    // For bulk loads: appends and indexes the identity at once (the row is still in the cache);
    // the other indexes are rebuilt at their next use.
    void appendIndexed(ServiceRow row) {
        ensureKeyIndex();
        byKey_.tryEmplace(row.key(), rows_.size());
        rows_.push_back(std::move(row));
        aceNrDirty_ = anyTypeDirty_ = true;
        ++generation_;
    }
    // For bulk loads filled in place (also on several threads): n default rows at the end; the
    // indexes are rebuilt at their next use.
    ServiceRow* appendBlank(size_t n) {
        const size_t at = rows_.size();
        rows_.resize(at + n);
        keyDirty_ = aceNrDirty_ = anyTypeDirty_ = true;
        ++generation_;
        return rows_.data() + at;
    }
    // For bulk loads filled in place that gathered the identities as the rows were made: the
    // identity index from keyOf(i), the identity of row i, as the next lookup would build it, without
    // going through the rows again.
    template <class KeyOf>
    void indexKeys(KeyOf&& keyOf) {
        if (byKey_.size() != 0) byKey_.clear();
        byKey_.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            byKey_.tryEmplace(keyOf(i), i);
        keyDirty_ = false;
    }
    void clear();
    // Room for n rows and their identity index, so a bulk load does not rehash.
    void reserve(size_t n);
    void reindex();
    template <class Pred>
    size_t eraseIf(Pred pred) {
        size_t before = rows_.size();
        std::erase_if(rows_, pred);
        if (rows_.size() != before) reindex();
        return before - rows_.size();
    }
    // Removes the rows whose positions are marked (marked.size() == size()); the indexes follow
    // the rows in place instead of being rebuilt, so removing a few rows of a large table is cheap.
    size_t eraseRows(const std::vector<bool>& marked);

    // Row position by identity or by running number; -1 when none.
    long find(const ServiceKey& key) const;
    long findByAceNr(int32_t aceNr) const;
    const ServiceRow* get(const ServiceKey& key) const;
    ServiceRow* getMutable(const ServiceKey& key);
    // First service on the transponder (any type) matching SID, namespace, TSID, NID.
    long findAnyType(int32_t sid, int32_t uniq, int32_t tsid, int32_t nid) const;

  private:
    // Each index is built at its first use after a change, so a load builds only what it reads.
    void ensureKeyIndex() const;
    void ensureAceNrIndex() const;
    void ensureAnyTypeIndex() const;
    std::vector<ServiceRow> rows_;
    mutable FlatIndex<ServiceKey, ServiceKeyHash> byKey_;
    mutable FlatIndex<int32_t, IntKeyHash> byAceNr_;
    mutable FlatIndex<ServiceKey, ServiceKeyHash> byKeyAnyType_;
    mutable bool keyDirty_ = false;
    mutable bool aceNrDirty_ = false;
    mutable bool anyTypeDirty_ = false;
    uint64_t generation_ = 0;
};

// cdsTSID.
class TransponderTable {
  public:
    const std::vector<TransponderRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    const TransponderRow& operator[](size_t i) const { return rows_[i]; }
    TransponderRow& mutableRow(size_t i) { return rows_[i]; }
    void append(TransponderRow row);
    void removeLast();
    void clear();
    long find(const TransponderKey& key) const;
    const TransponderRow* get(const TransponderKey& key) const;

  private:
    std::vector<TransponderRow> rows_;
    FlatIndex<TransponderKey, TransponderKeyHash> byKey_;
};

// cdsFTV, cdsFRD, cdsFBQ.
class EntryTable {
  public:
    const std::vector<EntryRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    const EntryRow& operator[](size_t i) const { return rows_[i]; }
    // Changing SetNr or identity through this needs reindex().
    EntryRow& mutableRow(size_t i) { return rows_[i]; }
    void append(EntryRow row);
    // For bulk loads: appends without touching the indexes, which their next use rebuilds.
    void appendDeferred(EntryRow row);
    // For bulk additions that make new bouquets as they go: keeps the bouquet index, which the
    // next free number is looked up in, and leaves the identity indexes to their next use.
    void appendKeepingSets(EntryRow row);
    // For bulk loads filled in place (also on several threads): n default rows at the end; the
    // indexes are rebuilt at their next use.
    EntryRow* appendBlank(size_t n) {
        const size_t at = rows_.size();
        rows_.resize(at + n);
        reindex();
        return rows_.data() + at;
    }
    // Gives back the rows from n on (the room of a bulk load that did not go through).
    void truncate(size_t n) {
        if (n >= rows_.size()) return;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(n), rows_.end());
        reindex();
    }
    void clear();
    void reserve(size_t n);
    void reindex();
    template <class Pred>
    size_t eraseIf(Pred pred) {
        size_t before = rows_.size();
        std::erase_if(rows_, pred);
        if (rows_.size() != before) reindex();
        return before - rows_.size();
    }

    // Removes the rows whose positions are marked (marked.size() == size()).
    size_t eraseRows(const std::vector<bool>& marked);

    // First row of the bouquet with that identity; -1 when none.
    long find(int32_t setNr, const ServiceKey& key) const;
    // Row positions of one bouquet in ascending SeqNr (stable for equal numbers).
    std::vector<size_t> rowsOfSet(int32_t setNr) const;
    bool hasSet(int32_t setNr) const;
    // Number of rows of one bouquet, markers included.
    size_t countOfSet(int32_t setNr) const;
    // Row positions with that identity in any bouquet, in table order (built on first use).
    const std::vector<size_t>& rowsWithKey(const ServiceKey& key) const;
    // The rows of one bouquet that carry a channel number (every kind but m).
    size_t numberedCount(int32_t setNr) const;
    // Replaces the rows of one bouquet by these, in their order, each given that set number. The
    // work is in the size of the bouquet, not of the table, unless the bouquet shrinks.
    void replaceSet(int32_t setNr, std::vector<EntryRow> rows);
    int32_t maxSeqNr() const;

  private:
    // Each index is built at its first use after a change (a save reads only the sets').
    void ensureKeyIndex() const;
    void ensureSetIndex() const;
    std::vector<EntryRow> rows_;
    mutable FlatIndex<EntryKey, EntryKeyHash> byKey_;
    struct SetRows {
        std::vector<size_t> rows;  // ascending positions
        size_t numbered = 0;       // rows of every kind but m
    };
    void indexInSet(const EntryRow& row, size_t i) const;
    mutable std::unordered_map<int32_t, SetRows> bySet_;
    mutable bool keyDirty_ = false;
    mutable bool setDirty_ = false;
    // Identity -> rows of every bouquet; built at its first use, dropped by any change of identities.
    void dropIdentityIndex() const;
    mutable std::unordered_map<ServiceKey, std::vector<size_t>, ServiceKeyHash> byIdentity_;
    mutable bool identityBuilt_ = false;
};

// cdsLock.
class LockTable {
  public:
    std::vector<LockRow>& rows() { return rows_; }
    const std::vector<LockRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    void append(LockRow row) { rows_.push_back(std::move(row)); }
    void clear() { rows_.clear(); }
    // Row positions in index order (identity), stable for equal identities.
    std::vector<size_t> indexOrder() const;

  private:
    std::vector<LockRow> rows_;
};

// cdsAlt.
class AltTable {
  public:
    const std::vector<AltRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    const AltRow& operator[](size_t i) const { return rows_[i]; }
    AltRow& mutableRow(size_t i) { return rows_[i]; }
    void append(AltRow row);
    void clear();
    void reindex();
    template <class Pred>
    size_t eraseIf(Pred pred) {
        size_t before = rows_.size();
        std::erase_if(rows_, pred);
        if (rows_.size() != before) reindex();
        return before - rows_.size();
    }
    // Positions of the rows with this member identity, in table order.
    const std::vector<size_t>& withKey(const ServiceKey& key) const;

  private:
    void ensureIndex() const;
    std::vector<AltRow> rows_;
    mutable std::unordered_map<ServiceKey, std::vector<size_t>, ServiceKeyHash> byKey_;
    mutable bool dirty_ = false;
};

// cdsPos, ordered by PosInt.
class PosTable {
  public:
    const std::map<int32_t, PosRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    const PosRow* get(int32_t pos) const;
    PosRow* getMutable(int32_t pos);
    bool contains(int32_t pos) const { return rows_.count(pos) != 0; }
    void add(PosRow row) { rows_[row.PosInt] = std::move(row); }
    void clear() { rows_.clear(); }

  private:
    std::map<int32_t, PosRow> rows_;
};

// "%.1n" of a position: tenths of a degree with one decimal.
std::string FormatPosition(int32_t tenths);

}  // namespace kestrova
