/*
 * Makes random UUID strings with libuuid.
 */
#include "core/text/uuid.h"

#include <uuid/uuid.h>

namespace velmora {

std::string new_uuid() {
    uuid_t value;
    uuid_generate_random(value);
    // 36 characters and a NUL.
    char text[37];
    uuid_unparse_lower(value, text);
    return std::string(text, 36);
}

}  // namespace velmora
