#include "core/records/record_search.h"

#include "core/text/utf8.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace velmora {
namespace {

locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t lower_code_point(char32_t cp, locale_t locale) {
    if (cp < 0x100) {
        // Latin-1, the umlauts among it, without a library call.
        return (cp >= 0xc0 && cp <= 0xde && cp != 0xd7) ? cp + 0x20 : cp;
    }
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale)) : cp;
}

// Appends the lower case of `utf8` to `out`. Written through a pointer into space made up front:
// this runs for every searched cell at every load.
void append_lower(std::string& out, std::string_view utf8) {
    const locale_t locale = utf8_locale();
    const std::size_t at = out.size();
    out.resize(at + utf8.size());
    char* dst = out.data() + at;
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Eight ASCII bytes at a time, capitals found and lowered in the word itself.
        while (i + 8 <= utf8.size()) {
            constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
            constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
            std::uint64_t word;
            std::memcpy(&word, utf8.data() + i, sizeof word);
            if (word & kHighs) break;
            const std::uint64_t from_a = word + kOnes * (0x80 - 'A');  // high bit: byte >= 'A'
            const std::uint64_t past_z = word + kOnes * (0x7f - 'Z');  // high bit: byte > 'Z'
            word |= ((from_a & ~past_z & kHighs) >> 2);                 // 0x20 into each capital
            std::memcpy(dst + written, &word, sizeof word);
            written += 8;
            i += 8;
        }
        if (i >= utf8.size()) break;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            dst[written++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = utf8::decode(utf8, i, cp);
        if (len == 0) {
            dst[written++] = static_cast<char>(c);  // not UTF-8: kept as it is
            ++i;
            continue;
        }
        const char32_t lowered = lower_code_point(cp, locale);
        if (lowered == cp) {
            std::memcpy(dst + written, utf8.data() + i, len);
            written += len;
        } else {
            std::string encoded;
            utf8::append(encoded, lowered);
            if (encoded.size() > len) {
                // A few lower-case letters take more bytes than their capitals.
                out.resize(out.size() + encoded.size() - len);
                dst = out.data() + at;
            }
            std::memcpy(dst + written, encoded.data(), encoded.size());
            written += encoded.size();
        }
        i += len;
    }
    out.resize(at + written);
}

}  // namespace

std::string unicode_lower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    append_lower(out, utf8);
    return out;
}

void RecordSearch::Column::append(std::string_view cell) {
    append_lower(text, cell);
    if (text.size() > UINT32_MAX) throw std::length_error("RecordSearch: zu viele Daten");
    end.push_back(static_cast<std::uint32_t>(text.size()));
}

void RecordSearch::Column::rows_holding(std::string_view needle, std::vector<std::size_t>& rows) const {
    // One search through the whole column rather than one per cell; a match that runs over
    // the end of its cell is none.
    const std::string_view all(text);
    std::size_t row = 0;
    std::size_t from = 0;
    while (row < end.size()) {
        const std::size_t at = all.find(needle, from);
        if (at == std::string_view::npos) break;
        while (end[row] <= at) ++row;  // an empty cell ends where it begins: passed over too
        if (at + needle.size() <= end[row]) {
            rows.push_back(row);
            from = end[row];
            ++row;
        } else {
            from = at + 1;
        }
    }
}

void RecordSearch::Column::replace(std::size_t row, std::string_view cell) {
    const std::string lowered = unicode_lower(cell);
    const std::string_view old = this->cell(row);
    const auto begin = static_cast<std::size_t>(old.data() - text.data());
    if (text.size() - old.size() + lowered.size() > UINT32_MAX) {
        throw std::length_error("RecordSearch: zu viele Daten");
    }
    const auto grown = static_cast<std::uint32_t>(lowered.size());
    const auto shrunk = static_cast<std::uint32_t>(old.size());
    text.replace(begin, old.size(), lowered);
    for (std::size_t r = row; r < end.size(); ++r) end[r] = end[r] - shrunk + grown;
}

RecordSearch::RecordSearch(const csv::Row& headers, const std::vector<std::string>& columns) {
    positions_.reserve(columns.size());
    for (const std::string& name : columns) {
        const auto it = std::find(headers.begin(), headers.end(), name);
        positions_.push_back(it == headers.end() ? -1 : static_cast<int>(it - headers.begin()));
    }
    lower_.resize(columns.size());
}

template <typename Row>
void RecordSearch::set_cells(std::size_t index, const Row& row) {
    for (std::size_t c = 0; c < positions_.size(); ++c) {
        const int pos = positions_[c];
        if (pos < 0) continue;  // no column to search: nothing is stored
        const auto p = static_cast<std::size_t>(pos);
        const std::string_view cell = p < row.size() ? std::string_view(row[p]) : std::string_view();
        if (index == rows_) {
            lower_[c].append(cell);
        } else {
            lower_[c].replace(index, cell);
        }
    }
}

template <typename Rows>
void RecordSearch::reset_rows(const Rows& rows) {
    // Sized up front from the cells themselves: lower case seldom changes a cell's length, and
    // growing a buffer of megabytes by doubling would hold both copies at once.
    std::vector<std::size_t> bytes(positions_.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        for (std::size_t c = 0; c < positions_.size(); ++c) {
            const int pos = positions_[c];
            if (pos >= 0 && static_cast<std::size_t>(pos) < row.size()) {
                bytes[c] += std::string_view(row[static_cast<std::size_t>(pos)]).size();
            }
        }
    }
    for (std::size_t c = 0; c < positions_.size(); ++c) {
        Column& column = lower_[c];
        column = Column();
        if (positions_[c] < 0) continue;
        column.text.reserve(bytes[c] + bytes[c] / 64);
        column.end.reserve(rows.size());
    }
    rows_ = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        set_cells(rows_, rows[r]);
        ++rows_;
    }
}

void RecordSearch::reset(const std::vector<csv::Row>& rows) { reset_rows(rows); }

void RecordSearch::reset(const CellTable& rows) { reset_rows(rows); }

void RecordSearch::append(const csv::Row& row) {
    set_cells(rows_, row);
    ++rows_;
}

void RecordSearch::replace(std::size_t index, const csv::Row& row) {
    if (index >= rows_) throw std::out_of_range("RecordSearch::replace: no row " + std::to_string(index));
    set_cells(index, row);
}

std::vector<std::size_t> RecordSearch::filter(const std::vector<std::string>& texts) const {
    std::vector<std::size_t> shown;
    bool first = true;
    const std::size_t columns = std::min(texts.size(), positions_.size());
    for (std::size_t c = 0; c < columns; ++c) {
        if (texts[c].empty()) continue;
        if (positions_[c] < 0) return {};  // every cell of a missing column is empty
        const std::string needle = unicode_lower(texts[c]);
        const Column& column = lower_[c];
        if (first) {
            column.rows_holding(needle, shown);
            first = false;
        } else {
            std::erase_if(shown, [&](std::size_t r) { return column.cell(r).find(needle) == std::string_view::npos; });
        }
        if (shown.empty()) return shown;
    }
    if (first) {
        shown.resize(rows_);
        std::iota(shown.begin(), shown.end(), std::size_t{0});
    }
    return shown;
}

}  // namespace velmora
