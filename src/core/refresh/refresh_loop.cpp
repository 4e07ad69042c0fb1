#include "core/refresh/refresh_loop.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "core/server/http_client.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/refresh/refresh_pass.h"
#include "core/config/token_file.h"

namespace velmora::service {

std::atomic<bool> is_updating{false};

namespace {

constexpr const char* kNoToken = "Kein Token vorhanden, kann keine API-Anfragen durchführen.";

// The flag is raised for exactly the life of a pass, however the pass ends.
class UpdatingFlag {
public:
    UpdatingFlag() { is_updating = true; }
    ~UpdatingFlag() { is_updating = false; }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;
};

bool pause(const LoopSettings& settings) {
    if (settings.pause) return settings.pause(kPause);
    std::this_thread::sleep_for(kPause);
    return true;
}

}  // namespace

std::optional<std::string> read_token(const std::filesystem::path& token_file) {
    std::optional<std::string> token = read_token_file(token_file);
    if (!token) print_line("Token-Datei nicht gefunden.");
    return token;
}

void run_pass(const LoopSettings& settings, const std::string& api_url, const Proxies& proxies,
              const std::string& token) {
    print_line("Aktualisiere qrcodes.csv...");
    UpdatingFlag flag;
    try {
        // The path is read anew every pass; address, proxies and token stay the loop's.
        const std::filesystem::path path = read_config(settings.files.config).path_qrcodes;
        refresh::run_refresh_pass(path, refresh::PassSettings{api_url, proxies, token, settings.request_timeout});
    } catch (const std::exception& e) {
        print_line(std::string("Fehler beim Lesen/Schreiben der qrcodes.csv: ") + e.what());
    }
    print_line("Aktualisierung abgeschlossen. Nächste Aktualisierung in 15 Minuten.");
}

void update_qrcodes(const LoopSettings& settings) {
    try {
        const Config config = read_config(settings.files.config);
        const std::optional<std::string> token = read_token(settings.files.token);
        if (!token || token->empty()) {
            print_line(kNoToken);
            return;
        }
        do {
            run_pass(settings, config.url, config.proxies, *token);
        } while (pause(settings));
    } catch (const std::exception& e) {
        // Ends the refresh thread only; the application goes on without it.
        std::fprintf(stderr, "Aktualisierungsschleife beendet: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Aktualisierungsschleife beendet: unbekannter Fehler\n");
    }
}

bool wait_for_rewrite(std::chrono::milliseconds limit) { return qr_codes::close_rewrites(limit); }

}  // namespace velmora::service
