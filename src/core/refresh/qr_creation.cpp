#include "core/refresh/qr_creation.h"

#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "core/records/csv_file.h"
#include "core/records/qr_codes_file.h"
#include "core/server/qr_exchanges.h"
#include "core/config/token_file.h"
#include "core/text/uuid.h"

namespace velmora::qr_creation {

Result create_qr_code(const AppFiles& files, const std::optional<std::string>& owner,
                      std::chrono::milliseconds timeout) {
    const std::string token = read_required_token(files.token);
    const std::string code_uuid = new_uuid();
    const datensatz::Config config = datensatz::read_config(files.config);
    // A file that cannot take the row is found out before the server registers a code for it;
    // the lock is not held across the request.
    csv::check_append(config.path_qrcodes);

    HttpClient client(config.proxies, timeout);
    qr::CreationAnswer answer;
    try {
        answer = qr::send_creation(client, config.url, token, code_uuid);
    } catch (const qr::CreationRefused& refused) {
        if (refused.status() == 200) throw;
        print_line("Fehler: " + refused.body());
        return Result::Refused;
    }
    print_line("Erfolgreich an die API gesendet.");
    print_line("Erfolgreich: " + answer.body);
    if (!answer.created_at || answer.created_at->empty()) return Result::NoCreatedAt;

    print_line("CreatedAt: " + *answer.created_at);
    qr_codes::append(config.path_qrcodes, {code_uuid, owner.value_or(""), *answer.created_at,
                                           qr_codes::kNoUseDate, qr_codes::kValidStatus});
    return Result::Appended;
}

}  // namespace velmora::qr_creation
