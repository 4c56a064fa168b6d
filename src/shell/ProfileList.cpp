/*
 * Holds an editable copy of the stored receiver profiles: loading fills the rows, the commands
 * change them in memory, and writing hands the whole list back to the settings. The selection is
 * kept as a row id and turned into an index when needed, so it survives reordering. A refused
 * command returns before it changes a row or the caller's edits, so the caller can report the
 * refusal and go on with the same list.
 */
#include "ProfileList.h"

#include <algorithm>

#include "OptionsModel.h"

namespace kestrova {

void ProfileList::load(SettingsStore& store, SecretStore& secrets, const QString& currentName) {
    std::vector<ReceiverProfile> stored = ReadStoredProfiles(store, secrets);
    int selected = -1;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Case counts here, unlike in FindStoredProfile: with "Home" stored and "home" as the
        // current name, no row is selected.
        if (stored[i].prName == currentName) {
            selected = static_cast<int>(i);
            break;
        }
    }
    assign(stored, selected);
}

void ProfileList::assign(const std::vector<ReceiverProfile>& profiles, int selected) {
    rows_.clear();
    selectedId_ = -1;
    // nextId_ is not reset: three rows get the ids 0, 1, 2 and after the next load 3, 4, 5, so an
    // id kept from before finds no row.
    for (const ReceiverProfile& p : profiles)
        rows_.push_back({nextId_++, p});
    if (selected >= 0 && selected < size()) selectedId_ = rows_[static_cast<size_t>(selected)].id;
}

QStringList ProfileList::names() const {
    QStringList out;
    for (const Row& r : rows_)
        out.append(r.profile.prName);
    return out;
}

std::vector<ReceiverProfile> ProfileList::profiles() const {
    std::vector<ReceiverProfile> out;
    for (const Row& r : rows_)
        out.push_back(r.profile);
    return out;
}

int ProfileList::indexOf(int id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
}

int ProfileList::selected() const {
    return selectedId_ < 0 ? -1 : indexOf(selectedId_);
}

std::optional<ReceiverProfile> ProfileList::select(int index) {
    if (index < 0 || index >= size()) {
        selectedId_ = -1;
        return std::nullopt;
    }
    selectedId_ = rows_[static_cast<size_t>(index)].id;
    return rows_[static_cast<size_t>(index)].profile;
}

ProfileRefusal ProfileList::storeSelected(ReceiverProfile& edits) {
    const int index = selected();
    if (index < 0) return ProfileRefusal::NoSelection;
    // The selected row itself is skipped, so saving under its own name, or with just its case
    // changed, is accepted.
    for (const Row& r : rows_) {
        if (r.id != selectedId_ && r.profile.prName.compare(edits.prName, Qt::CaseInsensitive) == 0)
            return ProfileRefusal::NameTaken;
    }
    NormalizeReceiverFolders(edits);
    if (edits.prPIDCacheFormat != QLatin1String("1")) edits.prPIDCacheFormat = QStringLiteral("0");
    rows_[static_cast<size_t>(index)].profile = edits;
    return ProfileRefusal::None;
}

ProfileRefusal ProfileList::addNew(const ReceiverProfile& edits, ReceiverProfile* picked) {
    const QString name = QLatin1String(kNewProfileName);
    for (const Row& r : rows_)
        if (r.profile.prName.compare(name, Qt::CaseInsensitive) == 0) return ProfileRefusal::NewProfileExists;
    Row row{nextId_++, edits};
    row.profile.prName = name;
    rows_.push_back(row);
    selectedId_ = row.id;
    if (picked) *picked = row.profile;
    return ProfileRefusal::None;
}

ProfileRefusal ProfileList::removeSelected(ReceiverProfile* picked) {
    const int index = selected();
    if (index < 0) return ProfileRefusal::NoSelection;
    if (size() <= 1) return ProfileRefusal::LastProfile;
    rows_.erase(rows_.begin() + index);
    // Deleting index 2 of three rows leaves two, so min(2, 1) picks the new last row; deleting
    // index 0 picks 0 again. The size check above guarantees that a row is left.
    const int next = std::min(index, size() - 1);
    selectedId_ = rows_[static_cast<size_t>(next)].id;
    if (picked) *picked = rows_[static_cast<size_t>(next)].profile;
    return ProfileRefusal::None;
}

void ProfileList::move(std::vector<int> moved, int target) {
    // binary_search below needs ascending indexes; an index outside the list simply matches no
    // row.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    // The target is remembered by id because its index shifts once the moved rows are taken out.
    // With rows A B C D, moved {0, 2} and target 3, taken is A C and kept is B D, which gives B A
    // C D.
    const int targetId = target >= 0 && target < size() ? rows_[static_cast<size_t>(target)].id : -1;
    std::vector<Row> taken;
    std::vector<Row> kept;
    for (int i = 0; i < size(); ++i) {
        const Row& r = rows_[static_cast<size_t>(i)];
        const bool isMoved = std::binary_search(moved.begin(), moved.end(), i) && r.id != targetId;
        (isMoved ? taken : kept).push_back(r);
    }
    auto at = targetId < 0
                  ? kept.end()
                  : std::find_if(kept.begin(), kept.end(), [&](const Row& r) { return r.id == targetId; });
    kept.insert(at, taken.begin(), taken.end());
    rows_ = std::move(kept);
}

void ProfileList::write(SettingsStore& store, SecretStore& secrets) const {
    WriteStoredProfiles(store, secrets, profiles());
}

}  // namespace kestrova
