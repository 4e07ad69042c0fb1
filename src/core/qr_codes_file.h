#pragma once
// The QR codes file: header row, then one row per code (UUID, owner UUID, created, UseDate,
// Status). Load and append as the person records file; the rewrite of a refresh pass changes
// only UseDate and Status of the codes found used, by UUID, in rows re-read under the lock.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "core/csv.h"
#include "core/person_records.h"

namespace velmora::qr_codes {

inline constexpr const char* kNoUseDate = "kein Aktualisierungsdatum";
inline constexpr const char* kValidStatus = "g\u00fcltig";

struct UsedState {
    std::string use_date;  // the server's updatedAt
    std::string status;    // the server's Status, as received
};
using UsedStates = std::unordered_map<std::string, UsedState>;  // by code UUID

CsvTable load(const std::filesystem::path& file);
// A missing file is created holding the row alone (no header row).
void append(const std::filesystem::path& file, const csv::Row& row);
// Throws std::runtime_error (empty file, no UUID/UseDate/Status column, a row with more fields
// than the header) before anything is truncated; LockException; FileError.
void rewrite_states(const std::filesystem::path& file, const UsedStates& states);

}  // namespace velmora::qr_codes
