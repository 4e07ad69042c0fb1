#pragma once
// Rows of text cells in one shared buffer: a row is a range of cell bounds, a cell a view into
// the buffer. 100,000 person records take the size of their file plus four bytes per cell,
// instead of a string object per cell and a vector per row.
//
//   CellTable table = CellTable::read_csv(std::move(content), headers);  // reuses content's bytes
//   std::string_view town = table[i][6];
//   table.replace(i, edited_row);     // the old cells stay unused in the buffer until the next load
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/csv.h"

namespace velmora {

class CellTable {
public:
    class RowView {
    public:
        std::size_t size() const { return cells_; }
        bool empty() const { return cells_ == 0; }
        std::string_view operator[](std::size_t cell) const;
        std::string_view front() const { return (*this)[0]; }
        csv::Row to_row() const;

    private:
        friend class CellTable;
        RowView(const CellTable& table, std::uint32_t first, std::uint32_t cells)
            : table_(&table), first_(first), cells_(cells) {}
        const CellTable* table_;
        std::uint32_t first_;
        std::uint32_t cells_;
    };

    CellTable() = default;
    explicit CellTable(const std::vector<csv::Row>& rows);
    CellTable(const CellTable&) = default;
    CellTable& operator=(const CellTable&) = default;
    // Moves leave the source empty, and an assignment frees the old cells at once (a moved-to
    // string may hand its old buffer to the source instead).
    CellTable(CellTable&& other) noexcept { swap(other); }
    CellTable& operator=(CellTable&& other) noexcept;
    void swap(CellTable& other) noexcept;

    // Reads `content` as CSV: its first row goes to `headers` (no cells for an empty text), the
    // others become the table's rows. The cells are written into content's own storage, behind
    // the reader: a row's cells never take more bytes than the text they were read from.
    static CellTable read_csv(std::string content, csv::Row& headers);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    RowView operator[](std::size_t row) const;
    RowView back() const { return (*this)[size() - 1]; }

    void push_back(const csv::Row& row);
    // Throws std::out_of_range for a row that does not exist.
    void replace(std::size_t row, const csv::Row& cells);

    std::vector<csv::Row> to_rows() const;
    friend bool operator==(const CellTable& table, const std::vector<csv::Row>& rows);

private:
    struct RowRef {
        std::uint32_t first;  // index of the row's first cell in bounds_
        std::uint32_t cells;
    };
    // Writes the cells at the end of the used text and returns where the row's cells start.
    RowRef add_cells(const csv::Row& row);
    // The same for a line of bare cells (no quote, no line break) that lies in text_ at or after
    // used_: its cells are moved down to used_.
    RowRef add_bare_cells(std::string_view line);
    void reserve_text(std::size_t more);

    std::string text_;                   // cells back to back; bytes from used_ on are spare
    std::size_t used_ = 0;
    std::vector<std::uint32_t> bounds_;  // end of each cell; cell k starts where cell k - 1 ends
    std::vector<RowRef> rows_;
};

}  // namespace velmora
