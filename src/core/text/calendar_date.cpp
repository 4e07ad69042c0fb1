/*
 * Reads the system clock as a local date and formats dates as text; localtime_r fills a local
 * struct, so concurrent calls share no buffer.
 */
#include "core/text/calendar_date.h"

#include <cstdio>
#include <ctime>

namespace velmora {

CalendarDate local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string german_date(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%d", date.day, date.month, date.year);
    return text;
}

}  // namespace velmora
