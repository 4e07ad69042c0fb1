#include "core/records/cell_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velmora {
namespace {

constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

std::size_t byte_count(const csv::Row& row) {
    std::size_t bytes = 0;
    for (const std::string& cell : row) bytes += cell.size();
    return bytes;
}

}  // namespace

std::string_view CellTable::RowView::operator[](std::size_t cell) const {
    if (cell >= cells_) throw std::out_of_range("CellTable: no cell " + std::to_string(cell));
    const std::size_t k = first_ + cell;
    const std::uint32_t begin = k == 0 ? 0 : table_->bounds_[k - 1];
    return {table_->text_.data() + begin, table_->bounds_[k] - begin};
}

csv::Row CellTable::RowView::to_row() const {
    csv::Row row;
    row.reserve(cells_);
    for (std::size_t i = 0; i < cells_; ++i) row.emplace_back((*this)[i]);
    return row;
}

CellTable::CellTable(const std::vector<csv::Row>& rows) {
    rows_.reserve(rows.size());
    for (const csv::Row& row : rows) push_back(row);
}

CellTable CellTable::read_csv(std::string content, csv::Row& headers) {
    CellTable table;
    // The source text is the table's own buffer from here on; cells are written behind the reader.
    table.text_ = std::move(content);
    const std::string_view source(table.text_.data(), table.text_.size());
    // Every cell ends at a delimiter or a line break (or the end): an upper bound for the bounds.
    const auto breaks = std::count_if(source.begin(), source.end(), [](char c) { return c == ';' || c == '\n'; });
    table.bounds_.reserve(static_cast<std::size_t>(breaks) + 1);

    csv::Reader header_reader(source);
    headers.clear();
    if (!header_reader.next(headers)) return table;
    std::size_t pos = header_reader.position();
    csv::Row row;
    while (pos < source.size()) {
        const std::size_t newline = source.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? source.size() : newline + 1;
        std::string_view line = source.substr(pos, next - pos);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('"') == std::string_view::npos && line.find('\r') == std::string_view::npos) {
            // Bare cells, the common line: moved down in place, no row built.
            pos = next;
            table.rows_.push_back(table.add_bare_cells(line));
            continue;
        }
        csv::Reader reader(source.substr(pos));
        reader.next(row);
        pos += reader.position();
        if (table.used_ + byte_count(row) > pos) {
            // Would overwrite text not read yet; the dialect never decodes to more bytes.
            throw std::logic_error("CellTable: cells longer than their source text");
        }
        table.rows_.push_back(table.add_cells(row));
    }
    return table;
}

CellTable::RowRef CellTable::add_bare_cells(std::string_view line) {
    const RowRef ref{static_cast<std::uint32_t>(bounds_.size()), 0};
    if (line.empty()) return ref;  // a blank line: a row without cells
    reserve_text(0);  // the size limits
    RowRef row = ref;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = line.find(';', start);
        const std::size_t end = semi == std::string_view::npos ? line.size() : semi;
        // Left of the text not read yet: the source line lies at or after used_.
        std::memmove(text_.data() + used_, line.data() + start, end - start);
        used_ += end - start;
        bounds_.push_back(static_cast<std::uint32_t>(used_));
        ++row.cells;
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return row;
}

CellTable& CellTable::operator=(CellTable&& other) noexcept {
    CellTable taken(std::move(other));
    swap(taken);
    return *this;  // `taken` frees the old cells here
}

void CellTable::swap(CellTable& other) noexcept {
    text_.swap(other.text_);
    std::swap(used_, other.used_);
    bounds_.swap(other.bounds_);
    rows_.swap(other.rows_);
}

CellTable::RowView CellTable::operator[](std::size_t row) const {
    if (row >= rows_.size()) throw std::out_of_range("CellTable: no row " + std::to_string(row));
    return RowView(*this, rows_[row].first, rows_[row].cells);
}

void CellTable::reserve_text(std::size_t more) {
    if (used_ + more > kMaxOffset || bounds_.size() >= kMaxOffset) {
        throw std::length_error("CellTable: mehr als 4 GB Text");
    }
    if (used_ + more <= text_.size()) return;
    text_.resize(std::max(used_ + more, text_.size() + text_.size() / 2));
}

CellTable::RowRef CellTable::add_cells(const csv::Row& row) {
    reserve_text(byte_count(row));
    const RowRef ref{static_cast<std::uint32_t>(bounds_.size()), static_cast<std::uint32_t>(row.size())};
    for (const std::string& cell : row) {
        if (!cell.empty()) std::memcpy(text_.data() + used_, cell.data(), cell.size());
        used_ += cell.size();
        bounds_.push_back(static_cast<std::uint32_t>(used_));
    }
    return ref;
}

void CellTable::push_back(const csv::Row& row) { rows_.push_back(add_cells(row)); }

void CellTable::replace(std::size_t row, const csv::Row& cells) {
    if (row >= rows_.size()) throw std::out_of_range("CellTable: no row " + std::to_string(row));
    rows_[row] = add_cells(cells);
}

std::vector<csv::Row> CellTable::to_rows() const {
    std::vector<csv::Row> rows;
    rows.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) rows.push_back((*this)[i].to_row());
    return rows;
}

bool operator==(const CellTable& table, const std::vector<csv::Row>& rows) {
    if (table.size() != rows.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CellTable::RowView row = table[i];
        if (row.size() != rows[i].size()) return false;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (row[c] != rows[i][c]) return false;
        }
    }
    return true;
}

}  // namespace velmora
