#pragma once
// The receiver reads the services file's lines into 256-byte buffers: a value the user types
// must not make a written line longer than that.
#include <cstddef>

#include "FileSet.h"
#include "Options.h"

namespace kestrova {

constexpr size_t kMaxWrittenLine = 255;

// Whether every line the services file would hold for this service and its transponder fits,
// written as the set's version and cable mode write them.
bool ServiceLinesFit(const ServiceRow& row, const FileSet& set, const FileSetOptions& options);

}  // namespace kestrova
