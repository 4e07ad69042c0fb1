#include "core/refresh/manual_refresh.h"

#include <exception>

#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "core/config/token_file.h"

namespace velmora::manual_refresh {

void manual_update_qrcodes(const AppFiles& files, const Callbacks& callbacks, std::chrono::milliseconds timeout) {
    try {
        print_line("Manuelle Aktualisierung der qrcodes.csv...");
        const std::string token = read_required_token(files.token);
        if (token.empty()) {
            print_line("Kein Token vorhanden, kann keine API-Anfragen durchführen.");
            return;
        }
        const datensatz::Config config = datensatz::read_config(files.config);
        const refresh::PassSettings settings{config.url, config.proxies, token, timeout};
        try {
            refresh::run_refresh_pass(config.path_qrcodes, settings, callbacks.lookup_failed);
        } catch (const refresh::PassLockException& e) {
            if (callbacks.lock_failed) callbacks.lock_failed(e.stage());
            if (e.stage() == refresh::Stage::Read) return;
        }
        print_line("Manuelle Aktualisierung abgeschlossen.");
    } catch (const std::exception& e) {
        const std::string message = std::string("Fehler bei der manuellen Aktualisierung der qrcodes.csv: ") + e.what();
        print_line(message);
        if (callbacks.failed) callbacks.failed(message);
    }
}

}  // namespace velmora::manual_refresh
