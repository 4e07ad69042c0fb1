#pragma once
// The server's time stamps: "YYYY-MM-DDTHH:MM:SS.ffffffZ" (UTC). One reader for every place that
// shows or counts them, so the QR code list and the statistics agree on what reads.
#include <optional>
#include <string_view>

namespace velmora {

struct Timestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

// The whole text must be the time stamp and nothing else: a four-digit year; month, day, hour,
// minute and second in one or two digits; a point and one to six fraction digits; "Z". The date
// and time must exist (no 31 April, no 29 February outside leap years, seconds up to 59).
// Nothing is trimmed and no time zone is applied.
std::optional<Timestamp> parse_timestamp(std::string_view text);

}  // namespace velmora
