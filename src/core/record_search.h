#pragma once
// The overview's search: one text per column, a row shows when every non-empty text is a
// substring of the row's cell in that column, both in Unicode lower case. Blanks count.
// The lower-case cells are computed once per load, so a keystroke costs only the substring tests.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv.h"

namespace velmora {

std::string unicode_lower(std::string_view utf8);

class RecordSearch {
public:
    RecordSearch() = default;
    // `columns`: the searched column names, looked up in `headers`.
    RecordSearch(const csv::Row& headers, const std::vector<std::string>& columns);

    void reset(const std::vector<csv::Row>& rows);
    void append(const csv::Row& row);
    void replace(std::size_t index, const csv::Row& row);

    // `texts[i]` is the search text of columns[i]. Positions of the rows shown, in order.
    std::vector<std::size_t> filter(const std::vector<std::string>& texts) const;

private:
    std::vector<int> positions_;                  // column position in the header, -1 if absent
    std::vector<std::vector<std::string>> lower_; // per row, per searched column
};

}  // namespace velmora
