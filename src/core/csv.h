#pragma once
// The CSV dialect of both shared files: ";" between fields, a field holding ";", '"', CR or LF
// is quoted (quotes doubled), every other field bare; lines written with CR LF, read with
// CR LF or LF. A blank line reads as a row without cells. A byte-order mark is not skipped.
#include <string>
#include <string_view>
#include <vector>

namespace velmora::csv {

using Row = std::vector<std::string>;

std::vector<Row> parse(std::string_view text);
// One row with its CR LF line end.
std::string format_row(const Row& row);
std::string format(const std::vector<Row>& rows);

}  // namespace velmora::csv
