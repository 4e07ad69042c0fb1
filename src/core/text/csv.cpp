#include "core/text/csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace velmora::csv {
namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The bytes that end a bare field: the delimiter and the line breaks.
constexpr auto kEndsBareField = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(kDelimiter)] = true;
    table['\r'] = true;
    table['\n'] = true;
    return table;
}();

// The first byte at or after `from` that ends a bare field, or `len`. Eight bytes at a time:
// bare fields are most of both files, and this is most of the time spent reading them.
std::size_t bare_field_end(const char* data, std::size_t from, std::size_t len) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    auto holds = [](std::uint64_t word, char c) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
        return ((x - kOnes) & ~x & kHighs) != 0;  // some byte of x is zero
    };
    std::size_t i = from;
    while (i + 8 <= len) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (holds(word, kDelimiter) || holds(word, '\r') || holds(word, '\n')) break;
        i += 8;
    }
    while (i < len && !kEndsBareField[static_cast<unsigned char>(data[i])]) ++i;
    return i;
}

// A table rather than find_first_of, which searches the set once per byte of the field.
constexpr auto kNeedsQuotes = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(kDelimiter)] = true;
    table[static_cast<unsigned char>(kQuote)] = true;
    table['\r'] = true;
    table['\n'] = true;
    return table;
}();

bool needs_quotes(const std::string& field) {
    return std::any_of(field.begin(), field.end(), [](char c) { return kNeedsQuotes[static_cast<unsigned char>(c)]; });
}

void append_field(std::string& out, const std::string& field) {
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    out += kQuote;
    for (char c : field) {
        if (c == kQuote) out += kQuote;
        out += c;
    }
    out += kQuote;
}

}  // namespace

void append_row_text(std::string& out, const Row& row) {
    if (row.size() == 1 && row.front().empty()) {
        // Written bare it would read back as a blank line, a row without cells.
        out += "\"\"\r\n";
        return;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += kDelimiter;
        append_field(out, row[i]);
    }
    out += "\r\n";
}

namespace {

// Line breaks in `text`: CR LF counts once, as do a lone CR and a lone LF.
std::size_t count_line_breaks(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++count;
        } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            ++count;
        }
    }
    return count;
}

}  // namespace

std::size_t line_of(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    // A CR right before `offset` whose LF sits at `offset` is the same line break: not yet ended.
    std::size_t lines = 1 + count_line_breaks(text.substr(0, offset));
    if (offset > 0 && offset < text.size() && text[offset - 1] == '\r' && text[offset] == '\n') --lines;
    return lines;
}

bool Reader::next(Row& row) {
    const std::size_t len = text_.size();
    if (pos_ >= len) {
        row.clear();
        return false;
    }
    row_line_ = line_;

    // Cells are assigned into the existing strings so a reused row keeps its capacity.
    std::size_t cells = 0;
    std::string* field = nullptr;
    auto open_field = [&] {
        if (cells < row.size()) {
            row[cells].clear();
        } else {
            row.emplace_back();
        }
        field = &row[cells];
        ++cells;
    };

    enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };
    State state = State::StartRecord;
    std::size_t quote_line = 0;
    const char* data = text_.data();
    std::size_t i = pos_;

    while (i < len) {
        const char c = data[i];
        if (state != State::InQuoted && is_line_break(c)) {
            // CR LF, a lone CR and a lone LF all end the record.
            i += (c == '\r' && i + 1 < len && data[i + 1] == '\n') ? 2 : 1;
            pos_ = i;
            ++line_;
            row.resize(cells);
            return true;
        }
        switch (state) {
        case State::StartRecord:
            open_field();
            state = State::StartField;
            continue;  // the same character starts the first field
        case State::StartField:
            if (c == kQuote) {
                state = State::InQuoted;
                quote_line = line_;
                ++i;
            } else if (c == kDelimiter) {
                open_field();
                ++i;
            } else {
                state = State::InField;
            }
            break;
        case State::InField: {
            const std::size_t end = bare_field_end(data, i, len);
            field->append(data + i, end - i);
            i = end;
            if (i < len && data[i] == kDelimiter) {
                open_field();
                state = State::StartField;
                ++i;
            }
            break;
        }
        case State::InQuoted: {
            const char* quote = static_cast<const char*>(std::char_traits<char>::find(data + i, len - i, kQuote));
            const std::size_t end = quote ? static_cast<std::size_t>(quote - data) : len;
            const std::string_view chunk(data + i, end - i);
            field->append(chunk);
            // Line breaks inside the cell move the line count on as well.
            if (chunk.find_first_of("\r\n") != std::string_view::npos) line_ += count_line_breaks(chunk);
            i = end;
            if (i < len) {
                state = State::QuoteInQuoted;
                ++i;
            }
            break;
        }
        case State::QuoteInQuoted:
            if (c == kQuote) {
                *field += kQuote;
                state = State::InQuoted;
                ++i;
            } else if (c == kDelimiter) {
                open_field();
                state = State::StartField;
                ++i;
            } else {
                // Text after a closing quote belongs to the same field.
                state = State::InField;
            }
            break;
        }
    }
    // End of text without a final line break (or inside an unterminated quoted field).
    if (state == State::InQuoted) open_quote_line_ = quote_line;
    pos_ = len;
    row.resize(cells);
    return true;
}

std::size_t open_quote_line(std::string_view text) {
    // Outside a quoted cell a quote opens one only at the start of a field, that is after a
    // delimiter, after a line break or at the start of the text; anywhere else it is literal.
    // (Right after a closing quote it is a doubled quote, which the inner loop takes.)
    const char* data = text.data();
    const std::size_t len = text.size();
    std::size_t i = 0;
    for (;;) {
        const void* found = std::memchr(data + i, kQuote, len - i);
        if (!found) return 0;
        const std::size_t opened = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        i = opened + 1;
        if (opened > 0 && !kEndsBareField[static_cast<unsigned char>(data[opened - 1])]) continue;
        for (;;) {
            const void* quote = std::memchr(data + i, kQuote, len - i);
            if (!quote) return line_of(text, opened);
            i = static_cast<std::size_t>(static_cast<const char*>(quote) - data) + 1;
            if (i < len && data[i] == kQuote) {
                ++i;  // a doubled quote inside the cell
                continue;
            }
            break;
        }
    }
}

Row bare_cells(std::string_view line) {
    Row cells;
    std::size_t start = 0;
    for (std::size_t semi; (semi = line.find(kDelimiter, start)) != std::string_view::npos; start = semi + 1) {
        cells.emplace_back(line.substr(start, semi - start));
    }
    cells.emplace_back(line.substr(start));
    return cells;
}

std::vector<Row> parse(std::string_view text) {
    std::vector<Row> rows;
    Reader reader(text);
    Row row;
    while (reader.next(row)) {
        const std::size_t cells = row.size();
        rows.push_back(std::move(row));
        row.reserve(cells);  // the next row most likely has as many
    }
    return rows;
}

std::string format_row(const Row& row) {
    std::string out;
    append_row_text(out, row);
    return out;
}

std::string format(const std::vector<Row>& rows) {
    std::size_t estimate = 0;
    for (const Row& row : rows) {
        for (const std::string& field : row) estimate += field.size() + 1;
        estimate += 2;
    }
    std::string out;
    out.reserve(estimate + estimate / 16);
    for (const Row& row : rows) append_row_text(out, row);
    return out;
}

}  // namespace velmora::csv
