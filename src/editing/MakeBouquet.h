#pragma once
// The "Create Bouquet" commands of the services list: provider bouquets filled with the services
// of one satellite, of every satellite, of one package or of every package, and the add-to-bouquet
// dialog's rules. The shown bouquet is stored before and shown again after, so nothing a command
// adds to it is lost.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ListsContext.h"

namespace kestrova {

// The add-to-bouquet dialog's choice: a new bouquet (made by the dialog) or an existing one.
struct AddBouquetResult {
    std::string name;
    int32_t number = 0;
    bool isNew = false;
};

// The rules of the add-to-bouquet dialog: the provider bouquets to choose from, the new name, and
// what OK does with them. The window only shows them.
class AddToBouquet {
  public:
    // FormShow: the provider bouquets in tree order with their set numbers. A proposal equal to one
    // of the names selects that entry and leaves the new name empty.
    void show(const FileSet& set, std::string proposal);

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<int32_t>& numbers() const { return numbers_; }
    const std::string& newName() const { return newName_; }
    std::optional<size_t> selected() const { return selected_; }

    // Typed text in the new-name box.
    void setNewName(std::string name) { newName_ = std::move(name); }
    // lbBouquetsClick: a chosen existing bouquet wins over a typed name.
    void select(std::optional<size_t> index);

    // bOKClick. A new name makes a provider bouquet of that name, selected in the tree (so it is
    // shown); an existing entry is taken as it is. False, after an error box, when the dialog must
    // stay open.
    bool ok(ListsContext& c);
    const std::optional<AddBouquetResult>& result() const { return result_; }

  private:
    std::vector<std::string> names_;
    std::vector<int32_t> numbers_;
    std::string newName_;
    std::optional<size_t> selected_;
    std::optional<AddBouquetResult> result_;
};

// Shows the add-to-bouquet dialog with a proposed new name; none when it was cancelled.
class AddBouquetDialog {
  public:
    virtual ~AddBouquetDialog() = default;
    virtual std::optional<AddBouquetResult> choose(const std::string& proposal) = 0;
};

// "Make Bouquet for this satellite": the services of the selected service's position (the whole
// table, in the list's order) go into the bouquet the dialog gives. Returns the number added.
int MakeBouquetForSatellite(ListsContext& c, AddBouquetDialog& dialog);
// "Make Bouquet for each satellite": every service the list shows goes into "@" + its position's
// name (or "@Satellite at " + the position), made where missing.
int MakeBouquetsPerSatellite(ListsContext& c);
// "Make Bouquet for this Package": the services the list shows with the selected service's
// package go into the provider bouquet of that name.
int MakeBouquetForPackage(ListsContext& c);
// "Make Bouquet for each Package": every service the list shows goes into the provider bouquet
// named after its package.
int MakeBouquetsPerPackage(ListsContext& c);

}  // namespace kestrova
