#pragma once
#include <optional>
#include <string>

#include "core/text/csv.h"

namespace velmora::gui {

// One row of the detail screen's QR code list, as the certificate takes it.
struct QrCodeRow {
    csv::Row fields;                  // as read: code, owner, created, UseDate, Status, ...
    std::optional<std::string> uuid;  // the code when it is a UUID text
};

}  // namespace velmora::gui
