#include "core/records/shared_csv.h"

#include <string>

#include "core/text/utf8.h"

namespace velmora::csv {

Text check_text(const std::filesystem::path& file, std::string_view content) {
    Text text;
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.mark = content.substr(0, kByteOrderMark.size());
        content.remove_prefix(kByteOrderMark.size());
    }
    text.body = content;
    const std::size_t bad = utf8::first_invalid(content);
    if (bad != std::string_view::npos) {
        throw MalformedFile("Die Datei " + file.string() + " ist nicht in UTF-8 gespeichert: Zeile " +
                            std::to_string(line_of(content, bad)) +
                            " enthält Zeichen, die sich so nicht lesen lassen. Die Datei bleibt "
                            "unverändert; bitte speichern Sie sie als \"CSV UTF-8\".");
    }
    // A quick pass of its own: the look-up and the append read no further than they must.
    const std::size_t open_quote = open_quote_line(content);
    if (open_quote != 0) {
        throw MalformedFile("Die Datei " + file.string() + " ist fehlerhaft: das Anführungszeichen in Zeile " +
                            std::to_string(open_quote) +
                            " wird nie geschlossen, alle folgenden Zeilen wären Teil einer Zelle. Die "
                            "Datei bleibt unverändert; bitte korrigieren Sie diese Zeile.");
    }
    return text;
}

Rows read_rows(const std::filesystem::path& file, std::string_view content) {
    const Text text = check_text(file, content);
    Rows result;
    result.mark = text.mark;
    Reader reader(text.body);
    Row row;
    while (reader.next(row)) {
        const std::size_t cells = row.size();
        result.rows.push_back(std::move(row));
        result.lines.push_back(reader.line());
        row.reserve(cells);  // the next row most likely has as many
    }
    return result;
}

}  // namespace velmora::csv
