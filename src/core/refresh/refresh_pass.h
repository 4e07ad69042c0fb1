#pragma once
// One refresh pass over the QR codes file, shared by the refresh loop and the detail screen's
// manual refresh: load under the lock, look every code up one after the other with no lock
// held, then rewrite the states of the codes found used (re-read under the lock). The two
// callers differ only in what they show.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "core/storage/file_error.h"
#include "core/config/module_config.h"

namespace velmora::refresh {

enum class Stage { Read, Rewrite };

// A failed lock request at the pass's read or at its rewrite; nothing was written.
class PassLockException : public LockException {
public:
    PassLockException(Stage stage, const std::string& message) : LockException(message), stage_(stage) {}
    Stage stage() const { return stage_; }

private:
    Stage stage_;
};

// Called with the printed line of a failed look-up, after printing it; the pass goes on with the
// next code.
using LookupFailed = std::function<void(const std::string& message)>;

struct PassSettings {
    std::string api_url;
    Proxies proxies;
    std::string token;
    std::chrono::milliseconds request_timeout{10000};
};

// Prints "Fehler beim Abrufen der aktualisierten Daten für <uuid>: <error>" for each failed
// look-up. Throws PassLockException, FileError (file missing or unreadable), qr::AnswerError (an
// answer the state rule cannot read) and std::runtime_error (no UUID column, an empty file, a row
// wider than the header); nothing of the pass is written then.
void run_refresh_pass(const std::filesystem::path& path, const PassSettings& settings,
                      const LookupFailed& on_lookup_failed = {});

}  // namespace velmora::refresh
