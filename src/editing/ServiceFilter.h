#pragma once
// The services list's filter: the choices of its controls as a plain struct, and the typed
// predicate they make.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LikePattern.h"
#include "Tables.h"

namespace kestrova {

struct FileSet;

// Items of the type box, in its order.
enum class TypeChoice : uint8_t { All, TV, TVOnlyHD, TVOnlySDH264, Radio, TVAndRadio, Data };
// Items of the DVB system box.
enum class SystemChoice : uint8_t { Any, DVBS, DVBS2, DVBC, DVBT };
// Items of the encryption and flags box.
enum class CryptoChoice : uint8_t { Any, Encrypted, Unencrypted, OnlyNew, OnlyLocked };

struct ServiceFilter {
    TypeChoice type = TypeChoice::All;
    std::optional<int32_t> satellite;  // the chosen position; none for "- all satellites -"
    std::string package;               // as typed (UTF-8)
    std::string name;                  // as typed (UTF-8)
    SystemChoice system = SystemChoice::Any;
    CryptoChoice crypto = CryptoChoice::Any;
    friend bool operator==(const ServiceFilter&, const ServiceFilter&) = default;
};

class UiPort;

// The hint of the name and package boxes, translated.
std::string FilterHint(UiPort& ui);

// A text box holding only blanks is emptied and gives no clause.
bool IsBlankFilterText(std::string_view text);
// The pattern a name or package box gives: upper-cased (a to z only), at most 255 bytes.
std::string FilterPatternText(std::string_view typed);

// The filter as one predicate over services rows.
class ServicePredicate {
  public:
    ServicePredicate() = default;
    explicit ServicePredicate(const ServiceFilter& filter);

    // False when every control is on its first item: every service passes.
    bool active() const { return active_; }
    bool operator()(const ServiceRow& row) const;

  private:
    bool active_ = false;
    TypeChoice type_ = TypeChoice::All;
    std::optional<int32_t> satellite_;
    std::optional<LikePattern> package_;
    std::optional<LikePattern> name_;
    SystemChoice system_ = SystemChoice::Any;
    CryptoChoice crypto_ = CryptoChoice::Any;
};

// A choice of the satellite box: its text and the position it filters on.
struct SatelliteChoice {
    std::string text;
    int32_t position = 0;
    friend bool operator==(const SatelliteChoice&, const SatelliteChoice&) = default;
};

// The satellite box's choices after its first item: one per position of the services (the two
// forms of a west position count as one), by ascending position, named by the positions table or
// by the number itself. Blank names are left out.
std::vector<SatelliteChoice> SatelliteChoices(const FileSet& set);

// The "Delete Satellite" submenu: one entry per position of the whole services table, named as
// the "Satellite" column shows it, blank names left out, in alphabetical order.
std::vector<SatelliteChoice> DeleteSatelliteChoices(const FileSet& set);

}  // namespace kestrova
