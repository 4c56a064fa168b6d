/*
 * Picks an identity for a new bouquet by collecting what the tree already uses and taking the
 * first free candidate. Provider bouquets are settled by the number alone, while TV and radio
 * bouquets must first get a file name and then a number. The set is only read and nothing is
 * reserved, so the caller must add the bouquet before asking again, or it gets the same answer.
 */
#include "NewBouquet.h"

#include <unordered_set>

#include "Numbers.h"
#include "UiPort.h"

namespace kestrova {

namespace {

constexpr int32_t kFirstFileNumber = 0xACE00;
constexpr int32_t kLastFileNumber = 0xFFFFF;
constexpr int32_t kLastUserSet = 1000;
constexpr int32_t kLastProviderSet = -999;

// Gathered once per call, so that each candidate costs a hash lookup instead of a walk over the
// tree.
std::unordered_set<int32_t> UsedNumbers(const FileSet& set, BouquetKind kind) {
    std::unordered_set<int32_t> used;
    const BouquetRoot& root = set.tree.root(kind);
    for (size_t i = 0; i < root.size(); ++i)
        used.insert(root.child(i).data.Number);
    return used;
}

bool Taken(const FileSet& set, BouquetKind kind, const std::unordered_set<int32_t>& used, int32_t n) {
    // Rows left without a bouquet would join the new one.
    return used.count(n) != 0 || set.entries(kind).hasSet(n);
}

}  // namespace

std::optional<TListData> NewBouquet(const FileSet& set, BouquetKind kind, UiPort& ui) {
    const std::unordered_set<int32_t> used = UsedNumbers(set, kind);
    TListData data;
    if (kind == BouquetKind::Provider) {
        // Counts away from zero and reuses gaps: with -1 and -3 taken the result is -2.
        for (int32_t n = -1; n >= kLastProviderSet; --n) {
            if (!Taken(set, kind, used, n)) {
                data.Number = n;
                return data;
            }
        }
        ui.message(BoxKind::Error,
                   ui.tr("No new bouquet possible. Maximum number of 1000 bouquets is reached."));
        return std::nullopt;
    }

    const char* extension = kind == BouquetKind::TV ? "tv" : "radio";
    std::unordered_set<std::string> names;
    const BouquetRoot& root = set.tree.root(kind);
    for (size_t i = 0; i < root.size(); ++i)
        names.insert(root.child(i).data.FileName);
    // The loop stops once a name is set. Gaps are reused here too: with ace00 and ace02 in the
    // tree the name gets ace01.
    for (int32_t i = kFirstFileNumber; i <= kLastFileNumber && data.FileName.empty(); ++i) {
        std::string candidate = "userbouquet." + HexLower(i, 5) + "." + extension;
        if (!names.count(candidate)) data.FileName = std::move(candidate);
    }
    if (data.FileName.empty()) {
        ui.message(BoxKind::Error, ui.tr("Maximum number of 340.479 % user bouquets reached.", {extension}));
        return std::nullopt;
    }
    // Zero is a valid number here, so failure is told by the empty optional and not by the number.
    for (int32_t n = 0; n <= kLastUserSet; ++n) {
        if (!Taken(set, kind, used, n)) {
            data.Number = n;
            return data;
        }
    }
    ui.message(BoxKind::Error, ui.tr("No new bouquet possible. Maximum number of 1000 bouquets is reached."));
    return std::nullopt;
}

}  // namespace kestrova
