#pragma once
// The refresh loop: on its own thread, every 15 minutes, asks the server for the state of every
// code in the QR codes file and writes the states of used codes back. Reports by printed lines.
//
//   std::thread(service::update_qrcodes, settings).detach();   // at the first entry into the overview
//   if (!service::is_updating) { ...manual refresh... }
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/config/app_files.h"
#include "core/config/module_config.h"
#include "core/server/http_client.h"

namespace velmora::service {

extern std::atomic<bool> is_updating;

// How the loop waits between passes; returning false ends the loop.
using PauseFunction = std::function<bool(std::chrono::seconds)>;

inline constexpr std::chrono::seconds kPause{900};

struct LoopSettings {
    // config.ini is read at the start (address, proxies) and at every pass (path_qrcodes).
    AppFiles files;
    // The time limit of each request of a pass.
    std::chrono::milliseconds request_timeout = kRequestTimeout;
    // Empty: sleeps for the given time and goes on.
    PauseFunction pause{};
};

// The token file trimmed; prints "Token-Datei nicht gefunden." and gives no value when missing.
std::optional<std::string> read_token(const std::filesystem::path& token_file);

// Runs until the process ends; returns only when there is no token at its start, or when
// config.ini or token.txt cannot be read at its start (the error goes to standard error, none
// of the loop's printed lines), or when the pause ends it. Never throws, so it can be the
// body of a detached thread.
void update_qrcodes(const LoopSettings& settings);

// One refresh pass with the address, proxies and token the loop read at its start. Prints its lines;
// every failure inside the pass ends up in one of them.
void run_pass(const LoopSettings& settings, const std::string& api_url, const Proxies& proxies,
              const std::string& token);

// Shutdown: waits up to `limit` for a write of the QR codes file that has begun and keeps any
// later one from starting; never waits for a request or the pause. Call before the process
// exits. False when a write was still running at the end of `limit`.
bool wait_for_rewrite(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace velmora::service
