// Wording the inspector's report on a data file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "inspect/check.h"

namespace inspect {

// The report printed for a file: name (quoted where it is not plain text), its whole size (none for
// a file larger than a data file whose size cannot be told, such as a device), the findings, and
// the file's modification time when it is known.
std::string report(const std::string& name, std::optional<std::uintmax_t> file_size,
                   const findings& found, std::optional<std::int64_t> modified);

// The seed time of the command the report gives to write a file of seed again: the latest
// second with that seed at or before the file's time modified, else the seed itself.
std::int64_t again_seed_time(std::uint16_t seed, std::optional<std::int64_t> modified);

// A second since 1970 as an ISO 8601 UTC time, such as 2026-12-12T20:12:14Z; outside the
// years 0000 to 9999, the plain count, such as "-62167219201 seconds from 1970".
std::string iso_utc(std::int64_t t);

}  // namespace inspect
