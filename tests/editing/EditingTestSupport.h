/*
 * EditSet fills a FileSet in memory, with no files read. Services come first, because an entry
 * copies its identity from a service row. Bouquets and their entries are tied together by number
 * alone: the number given to a tree node must be the setNr given to its entries. Commands under
 * test then talk to the scripted UI, which replays queued answers, and to hooks that merely count
 * calls.
 */
#pragma once
// Hand-made sets for the editing tests: services, bouquets and entries built in memory, a scripted
// UI that also answers input boxes, and hooks that count what the core reported.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "CleanText.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "Parsing.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace kestrova::test {

class EditUi : public ScriptedUi {
  public:
    bool inputBox(std::string_view caption, std::string_view prompt, std::string& value) override {
        // The request is recorded before any answer is looked up, so a cancelled box also shows up
        // in inputs, with the text it was prefilled with.
        inputs.push_back({std::string(caption), std::string(prompt), value});
        // An empty queue counts as cancel, like a queued nullopt, and value stays untouched. A
        // queued empty string is different: it is accepted as the new text.
        if (inputAnswers.empty()) return false;
        std::optional<std::string> a = inputAnswers.front();
        inputAnswers.pop_front();
        if (!a) return false;
        value = *a;
        return true;
    }
    struct Input {
        std::string caption, prompt, prefilled;
    };
    std::vector<Input> inputs;
    std::deque<std::optional<std::string>> inputAnswers;  // nullopt: cancel
};

struct CountingHooks : EditorHooks {
    int changed = 0, counters = 0, repaints = 0, shownChanged = 0, tree = 0, treeSelection = 0, repeat = 0;
    std::vector<TreeItem> labels;
    void setChanged() override { ++changed; }
    void updateCounters() override { ++counters; }
    void repaintServices() override { ++repaints; }
    void shownBouquetChanged() override { ++shownChanged; }
    void treeChanged() override { ++tree; }
    void treeSelectionChanged() override { ++treeSelection; }
    // Keeps the items themselves instead of a count, so a test can check which label was opened
    // for editing and in what order.
    void editTreeLabel(const TreeItem& item) override { labels.push_back(item); }
    void enableRepeatSearch() override { ++repeat; }
};

// A set filled by hand.
struct EditSet {
    FileSet set;
    FileSetOptions fileOptions;
    ListOptions options;
    EditUi ui;
    CountingHooks hooks;

    struct Service {
        std::string name;
        std::string package = "";
        int32_t type = 1;
        int32_t pos = 192;
        std::string stc = "s";
        int32_t sid = 0;  // 0: the running number
        int32_t freq = 11778000;
        int32_t symb = 27500000;
        int32_t pol = 0;
        int32_t fec = 3;
        int32_t flags = 0;
        int32_t lock = 0;
        int32_t system = 0;
        int32_t modulation = 1;
        std::string extra = "";
        std::optional<int32_t> nr;
    };

    ServiceRow& add(const Service& s) {
        ServiceRow r;
        // Numbers run from 1 in the order of adding: the third service gets 3, and with sid left
        // at 0 its SID is 3 too.
        r.servAceNr = static_cast<int32_t>(set.cdsSERV.size()) + 1;
        r.servSID = s.sid ? s.sid : r.servAceNr;
        r.servUniq = 0x00C00000;
        r.servTSID = 1;
        r.servNID = 1;
        r.servType = s.type;
        r.servName = s.name;
        // The cleaned name must be set before the next line, which derives the upper-case form
        // from it.
        r.servCleanName = CleanText(r.servName, false);
        r.servCleanNameUpper = UpperAscii(r.servCleanName);
        r.servPackage = s.package;
        r.servPackageUpper = UpperAscii(s.package);
        r.servNr = s.nr;
        r.servFreq = s.freq;
        r.servSymb = s.symb;
        r.servPol = s.pol;
        r.servFEC = s.fec;
        // For "t" and "c" the position is replaced by the fixed constant and the pos given by the
        // test is ignored; other values of stc keep it.
        r.servPos = s.stc == "t" ? kPosTerrestrial : s.stc == "c" ? kPosCable : s.pos;
        r.servSTC = s.stc;
        r.servFlags = s.flags;
        r.servLock = s.lock;
        r.servSatSystem = s.system;
        r.servModulation = s.modulation;
        r.servExtra = s.extra;
        // The row counts as encrypted when "C:" occurs anywhere in extra, so a test sets this
        // through the text and not through a field of its own.
        r.servCrypto = s.extra.find("C:") != std::string::npos ? 1 : 0;
        r.servTypeTxt = TrnsServType(s.type, fileOptions);
        // Kept equal to the last number handed out, so that code taking the next free number from
        // the set does not collide with these rows.
        set.HighAceNr = r.servAceNr;
        set.cdsSERV.append(r);
        // Returns the stored row and not the local copy, so a test can still change fields that
        // Service does not offer.
        return set.cdsSERV.mutableRow(set.cdsSERV.size() - 1);
    }
    ServiceRow& add(std::string name) {
        Service s;
        s.name = std::move(name);
        return add(s);
    }

    void position(int32_t pos, std::string name) {
        set.cdsPos.add(PosRow{pos, FormatPosition(pos), std::move(name)});
    }

    BouquetNode& bouquet(BouquetKind kind, std::string name, int32_t number, std::string file = {}) {
        return set.tree.root(kind).add(std::move(name), TListData{std::move(file), number, false});
    }

    // An entry for a service of the table (kind n), or of another kind with its texts.
    EntryRow& entry(BouquetKind kind, int32_t setNr, const ServiceRow& s, char t = kEntryService,
                    std::string descr = {}) {
        EntryRow e;
        // The sequence number counts all entries of the kind, not those of one bouquet: after
        // three entries in bouquet 1, the first entry of bouquet 2 gets 3. The order within a
        // bouquet still follows the order of adding.
        e.SeqNr = static_cast<int32_t>(set.entries(kind).size());
        e.Name = s.servCleanName;
        e.SID = s.servSID;
        e.Uniq = s.servUniq;
        e.TSID = s.servTSID;
        e.NID = s.servNID;
        e.ServType = s.servType;
        e.SetNr = setNr;
        e.Descr = std::move(descr);
        e.AceNr = s.servAceNr;
        e.T = t;
        set.entries(kind).append(e);
        return set.entries(kind).mutableRow(set.entries(kind).size() - 1);
    }
    EntryRow& marker(BouquetKind kind, int32_t setNr, std::string text, char t = kEntryMarker) {
        EntryRow e;
        e.SeqNr = static_cast<int32_t>(set.entries(kind).size());
        // Name has to be taken before the next line moves text away; the other way round it would
        // be cleaned from a moved-from string.
        e.Name = CleanText(text, false);
        e.Descr = std::move(text);
        e.SetNr = setNr;
        e.T = t;
        set.entries(kind).append(e);
        return set.entries(kind).mutableRow(set.entries(kind).size() - 1);
    }
    EntryRow& stream(BouquetKind kind, int32_t setNr, std::string text, std::string url,
                     char t = kEntryStream) {
        EntryRow e;
        e.SeqNr = static_cast<int32_t>(set.entries(kind).size());
        e.Name = CleanText(text, false);
        e.Descr = std::move(text);
        // All streams made here share this SID and type, so tests have to tell them apart by text
        // or URL.
        e.SID = 0x1234;
        e.ServType = 1;
        e.SetNr = setNr;
        e.T = t;
        e.StreamURL = std::move(url);
        set.entries(kind).append(e);
        return set.entries(kind).mutableRow(set.entries(kind).size() - 1);
    }
};

}  // namespace kestrova::test
