// The CSV reader of both shared files and the checks every operation makes before it trusts
// their text. Properties: the row reader and the quick open-quote scan agree; lines only grow;
// whatever is read writes out and reads back as the same rows, with no quote left open; the
// file checks either pass or refuse with MalformedFile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/csv.h"
#include "core/records/shared_csv.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    csv::Reader reader(text);
    csv::Row row;
    std::vector<csv::Row> rows;
    std::size_t last_line = 0;
    const std::size_t lines = csv::line_of(text, text.size());
    while (reader.next(row)) {
        FUZZ_CHECK(reader.line() > last_line);
        FUZZ_CHECK(reader.line() <= lines);
        last_line = reader.line();
        rows.push_back(row);
    }
    FUZZ_CHECK(reader.open_quote_line() == csv::open_quote_line(text));
    FUZZ_CHECK(reader.open_quote_line() <= lines);
    FUZZ_CHECK(rows == csv::parse(text));

    const std::string written = csv::format(rows);
    FUZZ_CHECK(csv::parse(written) == rows);
    FUZZ_CHECK(csv::open_quote_line(written) == 0);

    try {
        const csv::Text checked = csv::check_text("fuzz.csv", text);
        FUZZ_CHECK(checked.mark.size() + checked.body.size() == text.size());
        FUZZ_CHECK(utf8::first_invalid(checked.body) == std::string_view::npos);
        FUZZ_CHECK(csv::open_quote_line(checked.body) == 0);
        const csv::Rows read = csv::read_rows("fuzz.csv", text);
        FUZZ_CHECK(read.rows.size() == read.lines.size());
    } catch (const csv::MalformedFile&) {
        FUZZ_CHECK(utf8::first_invalid(text.substr(text.substr(0, 3) == csv::kByteOrderMark ? 3 : 0)) !=
                       std::string_view::npos ||
                   csv::open_quote_line(text.substr(text.substr(0, 3) == csv::kByteOrderMark ? 3 : 0)) != 0);
    }
    return 0;
}
