#include "core/refresh/refresh_pass.h"

#include <stdexcept>
#include <utility>

#include "core/server/http_client.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/server/qr_exchanges.h"

namespace velmora::refresh {
namespace {

qr_codes::UsedStates fetch_states(const std::filesystem::path& path, const CsvTable& table,
                                  const PassSettings& settings, const LookupFailed& on_lookup_failed) {
    qr_codes::UsedStates states;
    if (table.rows.empty()) return states;
    const int uuid_col = qr_codes::column_index(table.headers, "UUID");
    if (uuid_col < 0) {
        throw std::runtime_error(path.string() + ": Die Kopfzeile hat keine Spalte \"UUID\".");
    }
    // One client for the whole pass, so the look-ups share one connection.
    HttpClient client(settings.proxies, settings.request_timeout);
    for (const csv::Row& row : table.rows) {
        const std::size_t col = static_cast<std::size_t>(uuid_col);
        const std::string uuid = col < row.size() ? row[col] : std::string();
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
    CsvTable table;
    try {
        table = qr_codes::load(path);
    } catch (const LockException& e) {
        throw PassLockException(Stage::Read, e.what());
    }
    const qr_codes::UsedStates states = fetch_states(path, table, settings, on_lookup_failed);
    try {
        qr_codes::rewrite_states(path, states);
    } catch (const LockException& e) {
        throw PassLockException(Stage::Rewrite, e.what());
    }
}

}  // namespace velmora::refresh
