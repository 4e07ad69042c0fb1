#include "core/records/qr_code_rows.h"

#include <cstdio>

#include "core/records/qr_codes_file.h"
#include "core/records/shared_csv.h"
#include "core/text/print_line.h"
#include "core/text/text_form.h"
#include "core/text/timestamp.h"

namespace velmora::qr_rows {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string two_digits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string shown_field(std::string_view field, bool* unreadable) {
    if (unreadable) *unreadable = false;
    std::string text = trimmed(field);
    if (field.find('T') == std::string_view::npos || field.find('Z') == std::string_view::npos) return text;
    const std::optional<Timestamp> stamp = parse_timestamp(text);
    if (!stamp) {
        if (unreadable) *unreadable = true;
        return text;
    }
    char year[8];
    std::snprintf(year, sizeof year, "%04d", stamp->year);
    return "Datum: " + std::string(year) + "-" + two_digits(stamp->month) + "-" + two_digits(stamp->day) +
           " Uhrzeit: " + two_digits(stamp->hour) + ":" + two_digits(stamp->minute) + ":" +
           two_digits(stamp->second);
}

ShownRow shown_row(const csv::Row& row) {
    ShownRow shown;
    shown.code = row.empty() ? std::string() : trimmed(row.front());
    if (shown.code.empty()) shown.lines.push_back("Ungültiger QR-Code-Wert: " + shown.code);
    for (std::size_t i = 2; i < row.size(); ++i) {
        bool unreadable = false;
        shown.fields.push_back(shown_field(row[i], &unreadable));
        if (unreadable) {
            shown.lines.push_back("Konnte " + row[i] +
                                  " nicht in ein datetime-Objekt umwandeln. Überprüfen Sie das Format.");
        }
    }
    // Tick box, the symbol when there is a code, the code label, a label per further field.
    const std::size_t children = 2 + (shown.code.empty() ? 0 : 1) + shown.fields.size();
    shown.lines.push_back("Anzahl der Kinder in QRCard: " + std::to_string(children));
    return shown;
}

bool is_uuid_text(std::string_view text) {
    if (starts_with_ignoring_case(text, "urn:uuid:")) text.remove_prefix(9);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        text.remove_prefix(1);
        text.remove_suffix(1);
    }
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '-') continue;
        if (!is_hex(c)) return false;
        ++digits;
    }
    return digits == 32;
}

namespace {

// A line of the file that reads as bare cells (no quote, no line break inside) each of which
// shows in quotes as it is: its list form is the line itself with "', '" for each ";".
bool is_plain_line(std::string_view line) { return plain_prefix(line) == line.size(); }

void append_plain_line_form(std::string& out, std::string_view line) {
    out += "['";
    std::size_t start = 0;
    for (std::size_t semi; (semi = line.find(';', start)) != std::string_view::npos; start = semi + 1) {
        out.append(line, start, semi - start);
        out += "', '";
    }
    out.append(line, start);
    out += "']";
}

std::optional<std::string_view> second_cell(std::string_view line) {
    const std::size_t first = line.find(';');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = line.find(';', first + 1);
    return line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

}  // namespace

OwnerLoad read_owner_rows(const std::filesystem::path& file, std::string_view text,
                          const std::optional<std::string>& owner, PrintedBlock& printed) {
    OwnerLoad load;
    const std::string_view body = csv::check_text(file, text).body;
    const auto keep = [&](const csv::Row& row) {
        if (owner && row.size() >= 2 && row[1] == *owner) load.rows.push_back(row);
    };
    csv::Row row;
    bool have_header = false;
    std::size_t pos = 0;
    while (pos < body.size()) {
        // Most lines take the short way: written out as they stand, split only for the owner.
        const std::size_t newline = body.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? body.size() : newline + 1;
        std::string_view line = body.substr(pos, next - pos);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (have_header && is_plain_line(line)) {
            pos = next;
            if (line.empty()) continue;  // a blank line carries no data
            append_plain_line_form(printed.line(), line);
            printed.end_line();
            if (owner && second_cell(line) == *owner) load.rows.push_back(csv::bare_cells(line));
            continue;
        }
        csv::Reader reader(body.substr(pos));
        reader.next(row);
        pos += reader.position();
        if (row.empty()) continue;
        append_list_form(printed.line(), row);
        printed.end_line();
        if (!have_header) {
            load.headers = row;
            have_header = true;
        } else {
            keep(row);
        }
    }
    return load;
}

std::string printed_rows(const std::vector<csv::Row>& rows, const csv::Row* headers) {
    std::string block;
    if (headers) {
        block += list_form(*headers);
        block += '\n';
    }
    for (const csv::Row& row : rows) {
        block += list_form(row);
        block += '\n';
    }
    return block;
}

}  // namespace velmora::qr_rows
