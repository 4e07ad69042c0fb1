#pragma once
// The overview's search: one text per column, a row shows when every non-empty text is a
// substring of the row's cell in that column, both in Unicode lower case. Blanks count.
// The lower-case cells are computed once per load, so a keystroke costs only the substring tests.
//
// A cell that does not exist (the row is shorter, or the header lacks the column) counts as
// empty: a non-empty text for it hides the row, and the search goes on with the other rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/cell_table.h"
#include "core/text/csv.h"

namespace velmora {

std::string unicode_lower(std::string_view utf8);

class RecordSearch {
public:
    RecordSearch() = default;
    // `columns`: the searched column names, looked up in `headers`.
    RecordSearch(const csv::Row& headers, const std::vector<std::string>& columns);

    void reset(const std::vector<csv::Row>& rows);
    void reset(const CellTable& rows);
    void append(const csv::Row& row);
    void replace(std::size_t index, const csv::Row& row);

    // `texts[i]` is the search text of columns[i]. Positions of the rows shown, in order.
    std::vector<std::size_t> filter(const std::vector<std::string>& texts) const;

    std::size_t size() const { return rows_; }

private:
    // The lower-case cells of one searched column, back to back in row order. One buffer per
    // column keeps a keystroke's scan in a few contiguous megabytes; a replaced cell is spliced
    // in place, which moves the ends of the rows after it.
    struct Column {
        std::string text;
        std::vector<std::uint32_t> end;  // per row; a row's cell starts where the one before ends
        std::string_view cell(std::size_t row) const {
            const std::uint32_t begin = row == 0 ? 0 : end[row - 1];
            return {text.data() + begin, end[row] - begin};
        }
        void append(std::string_view cell);
        // Appends, in order, the rows whose cell holds `needle` (not empty).
        void rows_holding(std::string_view needle, std::vector<std::size_t>& rows) const;
        void replace(std::size_t row, std::string_view cell);
    };
    template <typename Rows>
    void reset_rows(const Rows& rows);
    template <typename Row>
    void set_cells(std::size_t index, const Row& row);

    std::vector<int> positions_;  // column position in the header, -1 if absent
    std::vector<Column> lower_;   // per searched column
    std::size_t rows_ = 0;
};

}  // namespace velmora
