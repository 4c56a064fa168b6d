#pragma once
// Rows that the make-bouquet commands and the drops append to bouquets, and the question asked
// when a service is already in the target.
#include <cstdint>
#include <string_view>

#include "Tables.h"
#include "UiPort.h"

namespace kestrova {

// The sequence number after the last row of a bouquet (0 for an empty one), so appended rows
// follow the bouquet's own rows whatever numbers those carry.
int32_t NextSeqNr(const EntryTable& table, int32_t setNr);

// A kind n entry for a service: its clean name, identity and running number.
EntryRow ServiceEntry(const ServiceRow& service, int32_t setNr, int32_t seqNr);

// "Service % already exists in bouquet %": asked at every duplicate of one action until the
// person answers Yes, which silences it for the rest of that action.
class DuplicateQuestion {
  public:
    explicit DuplicateQuestion(UiPort& ui) : ui_(ui) {}
    void ask(std::string_view caption, std::string_view bouquet);

  private:
    UiPort& ui_;
    bool silenced_ = false;
};

}  // namespace kestrova
