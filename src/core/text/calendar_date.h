#pragma once
// A local calendar date and its German form, as certificates print it.
#include <string>

namespace velmora {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
};

// The local date of the machine, now.
CalendarDate local_today();
// Day and month in two digits, the year in full: 5 March 2024 gives "05.03.2024".
std::string german_date(const CalendarDate& date);

}  // namespace velmora
