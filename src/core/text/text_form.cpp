/*
 * Turns strings, lists, key/value pairs and JSON values into the Python-like text that printed
 * lines show. Every text, mapping keys included, goes through append_quoted, so one set of quoting
 * rules holds for all the forms. append_quoted asks plain_prefix how much can be copied unchanged
 * and walks only the rest, decoding UTF-8 where a byte is neither plain ASCII nor part of a
 * two-byte letter. append_json recurses through nested values and hands floating-point numbers to
 * float_form. The functions share no mutable state: results grow in the caller's or a local
 * string, and both tables are built at compile time.
 */
#include "core/text/text_form.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <emmintrin.h>

#include <nlohmann/json.hpp>

#include "core/text/json_answer.h"
#include "core/text/utf8.h"

namespace velmora {
namespace {

// Characters shown escaped although they are valid: controls, invisible spaces and format
// characters, private use.
bool shown_escaped(char32_t cp) {
    if (cp < 0x20 || cp == 0x7f) return true;
    // The C1 controls and, as the last of the range, the no-break space U+00A0.
    if (cp >= 0x80 && cp <= 0xa0) return true;
    if (cp == 0xad || cp == 0x61c || cp == 0x6dd || cp == 0x70f || cp == 0x180e || cp == 0x1680) {
        return true;
    }
    if (cp >= 0x600 && cp <= 0x605) return true;
    if (cp >= 0x2000 && cp <= 0x200f) return true;
    // From the line separator U+2028 to the narrow no-break space U+202F, with the direction
    // overrides between them.
    if (cp >= 0x2028 && cp <= 0x202f) return true;
    if (cp >= 0x205f && cp <= 0x206f) return true;
    if (cp == 0x3000 || cp == 0xfeff || (cp >= 0xfff9 && cp <= 0xfffb)) return true;
    if (cp >= 0xe000 && cp <= 0xf8ff) return true;
    // The last test needs no upper bound, because utf8::decode accepts nothing past U+10FFFF.
    if ((cp >= 0xe0000 && cp <= 0xe00ff) || cp >= 0xf0000) return true;  // tags, private use planes
    return false;
}

void append_escape(std::string& out, char32_t cp) {
    // The longest form, \U with eight digits, takes 10 characters and a NUL.
    char buf[12];
    if (cp <= 0xff) {
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
    } else if (cp <= 0xffff) {
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
    }
    out += buf;
}

// Printable ASCII other than the backslash.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> table{};
    // Bytes from 0x7f on stay false, so a multi-byte sequence always ends a plain run and gets
    // looked at.
    for (int b = 0x20; b < 0x7f; ++b) table[static_cast<std::size_t>(b)] = b != '\\';
    return table;
}();

// Bytes that stand for themselves whichever quote is used: printable ASCII other than the
// backslash and both quotes.
constexpr auto kPlainUnquoted = [] {
    std::array<bool, 256> table = kPlainAscii;
    table['\''] = false;
    table['"'] = false;
    return table;
}();

}  // namespace

// The range starts at 0xc3 because 0xc2 leads U+0080 to U+00BF, where controls and the soft hyphen
// lie, and stops at 0xd7 because 0xd8 leads U+0600, where escaped characters begin again. A lead
// byte without its continuation byte is refused and left to the decoder. `at` must lie inside the
// text.
bool is_two_byte_letter(std::string_view text, std::size_t at) {
    // U+00C0 to U+05FF, umlauts among them: letters, nothing to escape.
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0xc3 && lead <= 0xd7 && at + 1 < text.size() &&
           (static_cast<unsigned char>(text[at + 1]) & 0xc0) == 0x80;
}

// Two steps alternate: the vector loop skips plain ASCII, then a single step judges the byte where
// it stopped, and a two-byte letter leads back into the vector loop. The result never falls inside
// such a letter, and it equals text.size() exactly when the text can be quoted unchanged.
std::size_t plain_prefix(std::string_view text) {
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    std::size_t i = 0;
    while (i < text.size()) {
        // Sixteen bytes at a time up to the first that is not plain ASCII (a control byte,
        // anything from 0x7f on, a quote or a backslash). Most cells of both files hold none.
        while (i + 16 <= text.size()) {
            // An unaligned load, since i can be any offset; the loop condition guarantees that all
            // sixteen bytes belong to the text.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            // Signed compare: the bytes from 0x80 on are negative, so they fall below a space.
            const __m128i bad = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi8(bytes, below), _mm_cmpeq_epi8(bytes, del)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, apostrophe),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash))));
            // Bit k stands for byte i + k, so the count of trailing zeros is the distance to the
            // first bad byte: a mask of 0x0028 moves i by 3. The count is undefined for 0, hence
            // the test first.
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(bad));
            if (mask != 0) {
                i += static_cast<std::size_t>(__builtin_ctz(mask));
                break;
            }
            i += 16;
        }
        if (i >= text.size()) break;
        // Reached with a plain byte only in the last fifteen bytes, which the vector loop can't
        // load.
        if (kPlainUnquoted[static_cast<unsigned char>(text[i])]) {
            ++i;
        } else if (is_two_byte_letter(text, i)) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

namespace {

// One pass for the common cell that needs nothing escaped; plain bytes go in runs otherwise:
// the look-up and the QR code list print every row they read.
void append_quoted(std::string& out, std::string_view text) {
    const std::size_t plain = plain_prefix(text);
    // The empty text takes this way too and prints as ''.
    if (plain == text.size()) {
        out += '\'';
        out.append(text);
        out += '\'';
        return;
    }
    const std::string_view rest = text.substr(plain);
    // The prefix holds no quotes, so searching the rest is enough. Double quotes matter only once
    // a single one is found: it's becomes "it's", while a'b"c keeps single quotes and becomes
    // 'a\'b"c'.
    const bool has_single = rest.find('\'') != std::string_view::npos;
    const bool has_double = has_single && rest.find('"') != std::string_view::npos;
    const char quote = (has_single && !has_double) ? '"' : '\'';

    out += quote;
    out.append(text, 0, plain);
    std::size_t i = plain;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size()) {
            const char b = text[run];
            // The quote not chosen counts as plain here, so it's copied within the run and gets no
            // backslash.
            if (kPlainAscii[static_cast<unsigned char>(b)] && b != quote) {
                ++run;
            } else if (is_two_byte_letter(text, run)) {
                run += 2;
            } else {
                break;
            }
        }
        out.append(text, i, run - i);
        i = run;
        if (i == text.size()) break;

        const char c = text[i];
        // Must come before decoding: both characters are valid and not in shown_escaped, so they'd
        // otherwise go out bare and the end of the text would be ambiguous.
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = utf8::decode(text, i, cp);
        if (len == 0) {
            // Advancing by one byte lets the next valid character be recognised right after a
            // broken one.
            out += c;  // not UTF-8: passed through as it is
            ++i;
        } else if (shown_escaped(cp)) {
            append_escape(out, cp);
            i += len;
        } else {
            // Valid characters outside the two-byte letters, such as the three bytes of the euro
            // sign, are copied whole.
            out.append(text, i, len);
            i += len;
        }
    }
    out += quote;
}

// The shortest text that reads back as `value`, laid out as Python prints a float.
std::string float_form(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is skipped along with the e.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    if (value == 0.0) exponent = 0;

    // Python's limits for plain notation: 0.0001 stays as it is, 0.00001 becomes 1e-05, and 1e16
    // becomes 1e+16.
    if (exponent < -4 || exponent >= 16) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        return out + exp;
    }
    // For 0.0012 the digits are 12 and the exponent is -3, so two zeros follow the point.
    if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    // Whole numbers are filled up with zeros and keep a fraction, which tells them from integers:
    // 100.0 has the single digit 1 and int_len 3.
    if (digits.size() <= int_len) return sign + digits + std::string(int_len - digits.size(), '0') + ".0";
    return sign + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

// Printing recurses per level; answers are parsed no deeper than kMaxJsonDepth, and a value
// built deeper still prints its inner levels as "[...]" / "{...}" instead of using up the stack.
template <typename Json>
void append_json(std::string& out, const Json& value, int depth = 0) {
    // The outermost value has depth 0, so 64 nested levels print in full. Scalars pass at any
    // depth, as they don't recurse.
    if (depth >= json_answer::kMaxJsonDepth && (value.is_object() || value.is_array())) {
        out += value.is_object() ? "{...}" : "[...]";
        return;
    }
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            append_quoted(out, it.key());
            out += ": ";
            append_json(out, it.value(), depth + 1);
        }
        out += '}';
        break;
    }
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            append_json(out, item, depth + 1);
        }
        out += ']';
        break;
    }
    case nlohmann::json::value_t::string:
        append_quoted(out, value.template get_ref<const std::string&>());
        break;
    case nlohmann::json::value_t::boolean:
        out += value.template get<bool>() ? "True" : "False";
        break;
    case nlohmann::json::value_t::number_float:
        out += float_form(value.template get<double>());
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        // dump() is used for integers only; for strings it would add JSON quoting and throw on
        // invalid UTF-8.
        out += value.dump();
        break;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
    default:
        out += "None";
        break;
    }
}

}  // namespace

std::string quoted(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_quoted(out, text);
    return out;
}

void append_list_form(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        append_quoted(out, items[i]);
    }
    out += ']';
}

std::string list_form(const std::vector<std::string>& items) {
    std::string out;
    append_list_form(out, items);
    return out;
}

std::string mapping_form(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::size_t estimate = 2;
    // Eight per entry covers four quotes, the colon and comma with their spaces; escapes may still
    // make the string grow.
    for (const auto& [key, value] : entries) estimate += key.size() + value.size() + 8;
    std::string out;
    out.reserve(estimate);
    append_mapping_form(out, entries);
    return out;
}

void append_mapping_form(std::string& out, const std::vector<std::pair<std::string, std::string>>& entries) {
    out += '{';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ", ";
        append_quoted(out, entries[i].first);
        out += ": ";
        append_quoted(out, entries[i].second);
    }
    out += '}';
}

std::string json_form(const nlohmann::json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

std::string json_form(const nlohmann::ordered_json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

}  // namespace velmora
