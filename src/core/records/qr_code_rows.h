#pragma once
// What the detail screen's QR code list shows of the QR codes file: the rows of one owner, and
// per row the code and each further field as shown. Every field stays a field of its own; no
// row is joined into one text and split again.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/csv.h"

namespace velmora {
class PrintedBlock;
}

namespace velmora::qr_rows {

// A field with both "T" and "Z" in it that reads as the server's time stamp (white space at both
// ends set aside) shows as "Datum: YYYY-MM-DD Uhrzeit: HH:MM:SS"; any other field shows trimmed.
// `unreadable` is set when the field looked like a time stamp and did not read.
std::string shown_field(std::string_view field, bool* unreadable = nullptr);

struct ShownRow {
    std::string code;                 // first field, trimmed; empty for an empty code
    std::vector<std::string> fields;  // every field after the owner, as shown
    // The lines a row prints as it is built: unreadable time stamps, an empty code, the count
    // of its parts (tick box, symbol, code label, one label per field).
    std::vector<std::string> lines;
};
ShownRow shown_row(const csv::Row& row);

// A UUID text: 32 hexadecimal digits once hyphens, enclosing braces and a "urn:uuid:" prefix
// are set aside.
bool is_uuid_text(std::string_view text);

std::string trimmed(std::string_view text);

struct OwnerLoad {
    csv::Row headers;            // empty for an empty file
    std::vector<csv::Row> rows;  // the owner's rows, in file order
};
// Reads the QR codes file's `text` (as read under its lock), prints every row read into
// `printed`, header first, one line each in list form, and keeps, in file order, the rows
// whose second field equals `owner` exactly (none without an owner). Throws csv::MalformedFile
// before anything is printed.
OwnerLoad read_owner_rows(const std::filesystem::path& file, std::string_view text,
                          const std::optional<std::string>& owner, PrintedBlock& printed);

// Lines of rows in list form, one per row, each ended by "\n" (for print_block).
std::string printed_rows(const std::vector<csv::Row>& rows, const csv::Row* headers = nullptr);

}  // namespace velmora::qr_rows
