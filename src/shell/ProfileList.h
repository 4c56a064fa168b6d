#pragma once
// The receiver profiles as the options dialog edits them: loaded from the stored profiles at each
// showing, changed by picking, "New Profile", "Save Profile", "Delete Profile" and dragging, and
// written back by the dialog's Save. Each row keeps an identity of its own, so a reorder never
// mixes up rows that carry the same name.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "Profiles.h"

namespace kestrova {

class SettingsStore;
class SecretStore;

// The caption of a row made by "New Profile".
inline constexpr const char* kNewProfileName = "New profile";

// Messages (translation keys) of the refused profile commands.
// "Can not add a new profile. A profile with the name " + "\"New Profile\"" + " already exists."
inline constexpr const char* kNewProfileExistsMessage = "Can not add a new profile. A profile with the name ";
inline constexpr const char* kNewProfileExistsName = "New Profile";
inline constexpr const char* kNewProfileExistsEnd = " already exists.";
inline constexpr const char* kNameTakenMessage =
    "Can not save the profile. A profile with the name \"%\" already exists.";
inline constexpr const char* kDeleteNoSelectionMessage = "First select the profile you want to delete.";
inline constexpr const char* kDeleteLastMessage =
    "Delete not possible. There must always remain at least one profile.";

enum class ProfileRefusal { None, NoSelection, NewProfileExists, NameTaken, LastProfile };

class ProfileList {
  public:
    struct Row {
        int id;
        ReceiverProfile profile;
    };

    // Reads the stored profiles; the first row named exactly currentName is selected.
    void load(SettingsStore& store, SecretStore& secrets, const QString& currentName);
    // For tests and callers that hold the rows already.
    void assign(const std::vector<ReceiverProfile>& profiles, int selected = -1);

    int size() const { return static_cast<int>(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    const ReceiverProfile& at(int index) const { return rows_.at(static_cast<size_t>(index)).profile; }
    QStringList names() const;
    std::vector<ReceiverProfile> profiles() const;
    // The row the edits belong to; -1 when none is selected.
    int selected() const;
    int indexOf(int id) const;
    int idAt(int index) const { return rows_.at(static_cast<size_t>(index)).id; }

    // Picks a row: returns its values for the edits (nothing else changes). -1 picks none.
    std::optional<ReceiverProfile> select(int index);

    // "Save Profile": the edits, their receiver folders normalised in place, become the selected
    // row. Refused when no row is selected or another row has the name (ignoring case).
    ProfileRefusal storeSelected(ReceiverProfile& edits);

    // "New Profile": appends a row "New profile" with the other values from the edits and selects
    // it; returns its values for the edits. Refused while a row has that name (ignoring case).
    ProfileRefusal addNew(const ReceiverProfile& edits, ReceiverProfile* picked = nullptr);

    // "Delete Profile": removes the selected row and selects the row now at its place, else the
    // last one (returned for the edits). The last remaining row is never removed.
    ProfileRefusal removeSelected(ReceiverProfile* picked = nullptr);

    // A drop of the rows `moved` (list indexes) on the row at `target` (-1: below the last row):
    // they come before the target row in their list order; a moved row that is the target stays.
    // The selected row stays selected.
    void move(std::vector<int> moved, int target);

    // Writes the rows as the stored profiles 0 … n-1 and "Profiles" = n; the values and passwords
    // of former rows beyond n are removed.
    void write(SettingsStore& store, SecretStore& secrets) const;

  private:
    std::vector<Row> rows_;
    int selectedId_ = -1;
    int nextId_ = 0;
};

}  // namespace kestrova
