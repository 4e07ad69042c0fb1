#pragma once
// The checks every reader and writer of the two shared CSV files makes before it trusts their
// text. Both files are edited by hand in spreadsheets, so:
// - a leading byte-order mark ("CSV UTF-8" writes one) is read past, and a rewrite keeps it;
// - text that is not UTF-8 (saved in a Windows code page) is refused, naming the first line
//   that does not decode, so no replacement character can reach a cell;
// - text that ends inside a quoted cell (one stray quote swallows every later line) is refused,
//   naming the line on which that quote opens.
// A refused file is neither loaded nor written: it stays byte for byte as it is.
//
//   const csv::Text text = csv::check_text(path, content);   // throws MalformedFile
//   csv::Reader reader(text.body);
//   while (reader.next(row)) ...
#include <filesystem>
#include <string_view>

#include "core/text/csv.h"
#include "core/storage/file_error.h"

namespace velmora::csv {

inline constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};

// A shared file whose text cannot be read safely; the message names the file and the line.
class MalformedFile : public FileError {
public:
    using FileError::FileError;
};

struct Text {
    std::string_view mark;  // the byte-order mark as read, or empty
    std::string_view body;  // everything after it
};

// Splits off a leading byte-order mark and checks that the rest is UTF-8 and ends outside any
// quoted cell. Throws MalformedFile.
Text check_text(const std::filesystem::path& file, std::string_view content);

// The rows of a checked body, with the line each begins on. Throws MalformedFile.
struct Rows {
    std::string_view mark;
    std::vector<Row> rows;
    std::vector<std::size_t> lines;
};
Rows read_rows(const std::filesystem::path& file, std::string_view content);

}  // namespace velmora::csv
