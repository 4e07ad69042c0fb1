#pragma once
// "QR-Code erstellen": registers a new code for a person on the server and appends its row
// (code, owner, createdAt, "kein Aktualisierungsdatum", "gültig") to the QR codes file.
//
//   switch (qr_creation::create_qr_code(files, owner, timeout)) { ... }   // prints its own lines
#include <chrono>
#include <optional>
#include <string>

#include "core/config/app_files.h"
#include "core/server/http_client.h"

namespace velmora::qr_creation {

enum class Result {
    Appended,     // the row is in the file
    NoCreatedAt,  // status 200 without a usable createdAt: nothing written
    Refused,      // another status: "Fehler: " and the body printed, nothing written
};

// `owner` empty (no person shown) writes an empty owner column. Before anything is sent, the QR
// codes file is checked to take a row (csv::check_append). Throws FileError (token.txt missing
// or unreadable, the file refused by that check or at the append), ConfigError, HttpError (no
// answer in time), qr::CreationRefused (status 200 whose answer is no JSON); nothing is written
// then. A LockException goes to the caller too: at the check nothing was sent; at the append the
// code stays registered on the server without a row.
Result create_qr_code(const AppFiles& files, const std::optional<std::string>& owner,
                      std::chrono::milliseconds timeout);

}  // namespace velmora::qr_creation
