#pragma once
// The CSV dialect of both shared files: ";" between fields, a field holding ";", '"', CR or LF
// is quoted (quotes doubled), every other field bare; lines written with CR LF, read with
// CR LF or LF. A blank line reads as a row without cells. A byte-order mark is not skipped.
//
// Reading follows the common lenient rules: a quote inside an unquoted field is kept as it is,
// text after a closing quote is appended to the field, and an unterminated quoted field runs to
// the end of the text (the reader tells where it opened, so the files can refuse such text).
// A row of one empty cell is written as "" so that it does not read back as a blank line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::csv {

using Row = std::vector<std::string>;

std::vector<Row> parse(std::string_view text);
// One row with its CR LF line end.
std::string format_row(const Row& row);
// The same, appended to `out`.
void append_row_text(std::string& out, const Row& row);
std::string format(const std::vector<Row>& rows);

// The cells of a line that holds no quote and no line break: the texts between its ";".
Row bare_cells(std::string_view line);

// Row-by-row reading, for callers that stop early or reuse one row buffer.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // Fills `row` with the next row (a blank line gives no cells); false at the end of the text.
    bool next(Row& row);
    // Bytes of the text consumed so far: every row returned lies before this position.
    std::size_t position() const { return pos_; }
    // The line (from 1) on which the row last returned begins.
    std::size_t line() const { return row_line_; }
    // The line on which a quoted cell opened that was still open at the end of the text; 0 while
    // there is none.
    std::size_t open_quote_line() const { return open_quote_line_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;  // line at pos_
    std::size_t row_line_ = 0;
    std::size_t open_quote_line_ = 0;
};

// What the reader's open_quote_line() gives after reading all of `text`, found without building
// any row (for writers that only need to know whether the end lies inside a quoted cell).
std::size_t open_quote_line(std::string_view text);

// The line (from 1) that holds byte `offset` of `text`; CR LF, a lone CR and a lone LF each end
// a line, as for the reader.
std::size_t line_of(std::string_view text, std::size_t offset);

}  // namespace velmora::csv
