#include "core/refresh/refresh_loop.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/server/http_client.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/refresh/refresh_pass.h"
#include "core/config/token_file.h"

namespace velmora::service {

std::atomic<bool> is_updating{false};

namespace {

constexpr const char* kNoToken = "Kein Token vorhanden, kann keine API-Anfragen durchführen.";

std::mutex& seam_mutex() {
    static std::mutex m;
    return m;
}

PauseFunction& pause_function() {
    static PauseFunction pause;
    return pause;
}

std::chrono::milliseconds& request_timeout() {
    static std::chrono::milliseconds limit = kRequestTimeout;
    return limit;
}

bool pause(std::chrono::seconds length) {
    PauseFunction custom;
    {
        std::lock_guard lock(seam_mutex());
        custom = pause_function();
    }
    if (custom) return custom(length);
    std::this_thread::sleep_for(length);
    return true;
}

// The flag is raised for exactly the life of a pass, however the pass ends.
class UpdatingFlag {
public:
    UpdatingFlag() { is_updating = true; }
    ~UpdatingFlag() { is_updating = false; }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;
};

}  // namespace

std::optional<std::string> read_token() {
    std::optional<std::string> token = read_token_file();
    if (!token) print_line("Token-Datei nicht gefunden.");
    return token;
}

void run_pass(const std::string& api_url, const Proxies& proxies, const std::string& token) {
    print_line("Aktualisiere qrcodes.csv...");
    UpdatingFlag flag;
    try {
        // The path is read anew every pass; address, proxies and token stay the loop's.
        const std::filesystem::path path = read_config().path_qrcodes;
        std::chrono::milliseconds limit;
        {
            std::lock_guard lock(seam_mutex());
            limit = request_timeout();
        }
        refresh::run_refresh_pass(path, refresh::PassSettings{api_url, proxies, token, limit});
    } catch (const std::exception& e) {
        print_line(std::string("Fehler beim Lesen/Schreiben der qrcodes.csv: ") + e.what());
    }
    print_line("Aktualisierung abgeschlossen. Nächste Aktualisierung in 15 Minuten.");
}

void update_qrcodes() {
    try {
        const Config config = read_config();
        const std::optional<std::string> token = read_token();
        if (!token || token->empty()) {
            print_line(kNoToken);
            return;
        }
        do {
            run_pass(config.url, config.proxies, *token);
        } while (pause(kPause));
    } catch (const std::exception& e) {
        // Ends the refresh thread only; the application goes on without it.
        std::fprintf(stderr, "Aktualisierungsschleife beendet: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Aktualisierungsschleife beendet: unbekannter Fehler\n");
    }
}

void set_pause(PauseFunction pause) {
    std::lock_guard lock(seam_mutex());
    pause_function() = std::move(pause);
}

void set_request_timeout(std::chrono::milliseconds limit) {
    std::lock_guard lock(seam_mutex());
    request_timeout() = limit;
}

bool wait_for_rewrite(std::chrono::milliseconds limit) { return qr_codes::close_rewrites(limit); }

}  // namespace velmora::service
