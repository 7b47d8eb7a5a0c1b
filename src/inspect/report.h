// Wording the inspector's report on a data file.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "inspect/check.h"

namespace inspect {

// The report printed for a file: name, its whole size (none for a file larger than a data
// file whose size cannot be told, such as a device), the findings, and the file's
// modification time when it is known.
std::string report(const std::string& name, std::optional<std::uintmax_t> file_size,
                   const findings& found, std::optional<std::time_t> modified);

// A second since 1970 as an ISO 8601 UTC time, such as 2026-12-12T20:12:14Z.
std::string iso_utc(std::time_t t);

}  // namespace inspect
