// The cell table reads its cells into the bytes of the text it reads, behind the reader. Property:
// it gives the header row and the rows that the plain CSV parser gives, and keeps giving the same
// rows as a plain list of rows through replaced and appended rows, copies and moves.
//
// Input: one byte N (its low three bits: up to 7 operations), then two bytes per operation, then
// the CSV text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/cell_table.h"
#include "core/text/csv.h"
#include "fuzz_check.h"

using namespace velmora;

namespace {

void check_same(const CellTable& table, const std::vector<csv::Row>& rows) {
    FUZZ_CHECK(table.size() == rows.size());
    FUZZ_CHECK(table == rows);
    FUZZ_CHECK(table.to_rows() == rows);
    if (!rows.empty()) FUZZ_CHECK(table.back().to_row() == rows.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t operations = 0;
    if (!input.empty()) {
        operations = static_cast<unsigned char>(input.front()) & 7u;
        input.remove_prefix(1);
    }
    operations = std::min(operations, input.size() / 2);
    const std::string_view codes = input.substr(0, 2 * operations);
    const std::string_view text = input.substr(2 * operations);

    const std::vector<csv::Row> parsed = csv::parse(text);
    std::vector<csv::Row> rows(parsed.size() > 1 ? parsed.begin() + 1 : parsed.end(), parsed.end());
    csv::Row headers{"stale"};
    CellTable table = CellTable::read_csv(std::string(text), headers);
    FUZZ_CHECK(headers == (parsed.empty() ? csv::Row{} : parsed.front()));
    check_same(table, rows);

    // What the operations put in: the rows read, and rows shorter and longer than any of them.
    std::vector<csv::Row> sources = parsed;
    sources.push_back({});
    sources.push_back({""});
    sources.push_back({std::string(text), std::string(text.substr(text.size() / 2)), ""});

    for (std::size_t i = 0; i < operations; ++i) {
        const auto code = static_cast<unsigned char>(codes[2 * i]);
        const auto arg = static_cast<unsigned char>(codes[2 * i + 1]);
        const csv::Row& source = sources[(code >> 2) % sources.size()];
        switch (code & 3u) {
        case 0: {  // replace
            bool refused = false;
            try {
                table.replace(table.size() + arg, source);
            } catch (const std::out_of_range&) {
                refused = true;
            }
            FUZZ_CHECK(refused);
            if (!rows.empty()) {
                const std::size_t row = arg % rows.size();
                table.replace(row, source);
                rows[row] = source;
            }
            break;
        }
        case 1:  // append
            table.push_back(source);
            rows.push_back(source);
            break;
        case 2: {  // copy: the copy goes its own way, then takes the table's place
            CellTable copy(table);
            copy.push_back(source);
            check_same(table, rows);
            rows.push_back(source);
            check_same(copy, rows);
            if (arg & 1u) {
                table = copy;
            } else {
                CellTable other;
                other = copy;
                table.swap(other);
            }
            break;
        }
        default: {  // move, and move back over a table that holds rows
            CellTable moved(std::move(table));
            FUZZ_CHECK(table.empty());
            check_same(moved, rows);
            table.push_back(source);
            table = std::move(moved);
            FUZZ_CHECK(moved.empty());
            break;
        }
        }
        check_same(table, rows);
    }
    return 0;
}
