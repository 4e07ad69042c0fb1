#pragma once
// "QR-Code aktualisieren": one refresh pass on demand over every code of the QR codes file, with
// the token, address and path read anew. The same pass as the refresh loop's; what differs is
// what is shown, which the caller's callbacks do (dialogs), next to the printed lines.
#include <chrono>
#include <functional>
#include <string>

#include "core/config/app_files.h"
#include "core/server/http_client.h"
#include "core/refresh/refresh_pass.h"

namespace velmora::manual_refresh {

struct Callbacks {
    // After the printed line of each failed look-up; `message` is that line's text.
    std::function<void(const std::string& message)> lookup_failed;
    // The lock request failed at the read (the pass ends) or at the rewrite (nothing written).
    std::function<void(refresh::Stage stage)> lock_failed;
    // Any other error ended the pass; `message` is the printed line.
    std::function<void(const std::string& message)> failed;
};

// Never throws: every failure ends in a printed line and one of the callbacks.
void manual_update_qrcodes(const AppFiles& files, const Callbacks& callbacks, std::chrono::milliseconds timeout);

}  // namespace velmora::manual_refresh
