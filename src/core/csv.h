#pragma once
// The CSV dialect of both shared files: ";" between fields, a field holding ";", '"', CR or LF
// is quoted (quotes doubled), every other field bare; lines written with CR LF, read with
// CR LF or LF. A blank line reads as a row without cells. A byte-order mark is not skipped.
//
// Reading follows the common lenient rules: a quote inside an unquoted field is kept as it is,
// text after a closing quote is appended to the field, and an unterminated quoted field runs to
// the end of the text. A row of one empty cell is written as "" so that it does not read back
// as a blank line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::csv {

using Row = std::vector<std::string>;

std::vector<Row> parse(std::string_view text);
// One row with its CR LF line end.
std::string format_row(const Row& row);
std::string format(const std::vector<Row>& rows);

// Row-by-row reading, for callers that stop early or reuse one row buffer.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // Fills `row` with the next row (a blank line gives no cells); false at the end of the text.
    bool next(Row& row);
    // Bytes of the text consumed so far: every row returned lies before this position.
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace velmora::csv
