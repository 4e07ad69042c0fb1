#include "core/refresh/refresh_pass.h"

#include <stdexcept>
#include <utility>

#include "core/server/http_client.h"
#include "core/storage/heap_trim.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/server/qr_exchanges.h"

namespace velmora::refresh {
namespace {

qr_codes::UsedStates fetch_states(const CellTable& codes, const PassSettings& settings,
                                  const LookupFailed& on_lookup_failed) {
    qr_codes::UsedStates states;
    if (codes.empty()) return states;
    // One client for the whole pass, so the look-ups share one connection.
    HttpClient client(settings.proxies, settings.request_timeout);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string uuid(codes[i].front());
        try {
            const nlohmann::json answer = qr::look_up(client, settings.api_url, settings.token, uuid);
            if (auto state = qr::used_state(answer)) states[uuid] = std::move(*state);
        } catch (const qr::LookupFailure& e) {
            const std::string message = "Fehler beim Abrufen der aktualisierten Daten für " + uuid + ": " + e.what();
            print_line(message);
            if (on_lookup_failed) on_lookup_failed(message);
        }
    }
    return states;
}

}  // namespace

void run_refresh_pass(const std::filesystem::path& path, const PassSettings& settings,
                      const LookupFailed& on_lookup_failed) {
    // Only the codes are kept while the server is asked; the rewrite reads the file again.
    CellTable codes;
    try {
        codes = qr_codes::load_codes(path).codes;
    } catch (const LockException& e) {
        throw PassLockException(Stage::Read, e.what());
    }
    trim_heap();
    const qr_codes::UsedStates states = fetch_states(codes, settings, on_lookup_failed);
    codes = CellTable();
    try {
        qr_codes::rewrite_states(path, states);
    } catch (const LockException& e) {
        throw PassLockException(Stage::Rewrite, e.what());
    }
    trim_heap();
}

}  // namespace velmora::refresh
