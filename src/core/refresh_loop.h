#pragma once
// The refresh loop: on its own thread, every 15 minutes, asks the server for the state of every
// code in the QR codes file and writes the states of used codes back. Reports by printed lines.
//
//   std::thread(service::update_qrcodes).detach();   // at the first entry into the overview
//   if (!service::is_updating) { ...manual refresh... }
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/module_config.h"

namespace velmora::service {

extern std::atomic<bool> is_updating;

// token.txt trimmed; prints "Token-Datei nicht gefunden." and gives no value when missing.
std::optional<std::string> read_token();

// Runs until the process ends; returns only when there is no token at its start.
void update_qrcodes();

// One refresh pass with the values the loop read at its start (steps 5 to 13).
void run_pass(const std::string& api_url, const Proxies& proxies, const std::string& token);

// Test seam: how the loop waits between passes (default: 900 s of sleep).
void set_pause(std::function<void(std::chrono::seconds)> pause);

// Shutdown: waits (briefly) for a rewrite of the QR codes file that has begun; never for a
// request or the pause. Call before the process exits.
void wait_for_rewrite(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace velmora::service
