#include "core/records/qr_codes_file.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/records/csv_file.h"
#include "core/storage/file_lock.h"
#include "core/records/shared_csv.h"

namespace velmora::qr_codes {
namespace {

// Every rewrite passes it while it truncates, writes and flushes; once closed for shutdown no
// rewrite enters any more. A mutex and a condition variable rather than a timed mutex: the timed
// lock is invisible to ThreadSanitizer (gcc 12), which then reports the unlock as a fault.
class RewriteGate {
public:
    void enter() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !writing_ && !closed_; });
        writing_ = true;
    }
    void leave() {
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
        }
        changed_.notify_all();
    }
    bool close(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, limit, [this] { return !writing_; })) return false;
        closed_ = true;
        return true;
    }
    void reopen() {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool writing_ = false;
    bool closed_ = false;
};

RewriteGate& rewrite_gate() {
    static RewriteGate gate;
    return gate;
}

class InsideGate {
public:
    InsideGate() { rewrite_gate().enter(); }
    ~InsideGate() { rewrite_gate().leave(); }
    InsideGate(const InsideGate&) = delete;
    InsideGate& operator=(const InsideGate&) = delete;
};

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

std::function<void()>& before_write_hook() {
    static std::function<void()> hook;
    return hook;
}

std::runtime_error file_problem(const std::filesystem::path& file, const std::string& what) {
    return std::runtime_error(file.string() + ": " + what);
}

int required_column(const std::filesystem::path& file, const csv::Row& headers,
                    const std::string& name) {
    const int index = column_index(headers, name);
    if (index < 0) throw file_problem(file, "Die Kopfzeile hat keine Spalte \"" + name + "\".");
    return index;
}

// Header and data rows of checked rows; blank lines are skipped.
CsvTable to_table(csv::Rows parsed) {
    CsvTable table;
    bool have_header = false;
    for (csv::Row& row : parsed.rows) {
        if (row.empty()) continue;
        if (!have_header) {
            table.headers = std::move(row);
            have_header = true;
            continue;
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The complete new content, built row by row from the text as read: header as read, then every
// data row padded to the header's width, with the noted states set; blank lines are dropped.
// Empty when the file has no header row. Throws before anything is written.
std::string new_content(const std::filesystem::path& file, std::string_view mark, std::string_view body,
                        const UsedStates& states) {
    csv::Reader reader(body);
    csv::Row headers;
    while (reader.next(headers) && headers.empty()) {
    }
    if (headers.empty()) return {};
    const std::size_t width = headers.size();
    int uuid_col = -1, date_col = -1, status_col = -1;

    // The byte-order mark stays, so the file is still what the spreadsheet wrote.
    std::string out;
    out.reserve(mark.size() + body.size() + body.size() / 16);
    out += mark;
    out += csv::format_row(headers);
    csv::Row row;
    while (reader.next(row)) {
        if (row.empty()) continue;
        if (uuid_col < 0) uuid_col = required_column(file, headers, "UUID");
        if (row.size() > width) {
            throw file_problem(file, "Zeile " + std::to_string(reader.line()) + " hat mehr Felder als die Kopfzeile.");
        }
        row.resize(width);
        const auto found = states.find(row[static_cast<std::size_t>(uuid_col)]);
        if (found != states.end()) {
            if (date_col < 0) {
                date_col = required_column(file, headers, "UseDate");
                status_col = required_column(file, headers, "Status");
            }
            row[static_cast<std::size_t>(date_col)] = found->second.use_date;
            row[static_cast<std::size_t>(status_col)] = found->second.status;
        }
        csv::append_row_text(out, row);
    }
    return out;
}

}  // namespace

int column_index(const csv::Row& headers, const std::string& name) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (headers[i] == name) return static_cast<int>(i);
    }
    return -1;
}

CsvTable load(const std::filesystem::path& file) {
    std::string text;
    {
        // Parsing waits until the lock is released: others wait only for the read.
        LockedFile locked(file, LockedFile::Mode::Read);
        text = locked.read_all();
    }
    return to_table(csv::read_rows(file, text));
}

std::string read_text(const std::filesystem::path& file) {
    LockedFile locked(file, LockedFile::Mode::Read);
    return locked.read_all();
}

csv::Row for_each_row(const std::filesystem::path& file, std::string_view text, const RowVisitor& on_row,
                      const RowVisitor& on_header) {
    return for_each_checked_row(csv::check_text(file, text).body, on_row, on_header);
}

csv::Row for_each_checked_row(std::string_view body, const RowVisitor& on_row, const RowVisitor& on_header) {
    csv::Reader reader(body);
    csv::Row headers;
    csv::Row row;
    bool have_header = false;
    while (reader.next(row)) {
        if (row.empty()) continue;
        if (!have_header) {
            headers = row;
            have_header = true;
            if (on_header) on_header(headers);
            continue;
        }
        on_row(row);
    }
    return headers;
}

void append(const std::filesystem::path& file, const csv::Row& row) { csv::append_row(file, row); }

CodeList load_codes(const std::filesystem::path& file) {
    const std::string text = read_text(file);
    CodeList list;
    std::size_t uuid_col = 0;
    csv::Row code(1);
    list.headers = for_each_row(
        file, text,
        [&](const csv::Row& row) {
            code.front() = uuid_col < row.size() ? row[uuid_col] : std::string();
            list.codes.push_back(code);
        },
        [&](const csv::Row& headers) {
            // Looked for at the first data row: a header alone needs no UUID column.
            uuid_col = static_cast<std::size_t>(column_index(headers, "UUID"));
        });
    if (!list.codes.empty() && column_index(list.headers, "UUID") < 0) {
        throw file_problem(file, "Die Kopfzeile hat keine Spalte \"UUID\".");
    }
    return list;
}

void rewrite_states(const std::filesystem::path& file, const UsedStates& states) {
    LockedFile locked(file, LockedFile::Mode::ReadWrite);
    const std::string old_content = locked.read_all();
    const csv::Text text = csv::check_text(file, old_content);
    // One copy of the rows: the new content is built straight from the text as read.
    const std::string content = new_content(file, text.mark, text.body, states);
    if (content.empty()) {
        throw file_problem(file, "Die Datei ist leer, es fehlt die Kopfzeile.");
    }
    // Nothing changed: leaving the file alone is the same rewrite without the truncation.
    if (content == old_content) return;

    const InsideGate gate;
    std::function<void()> hook;
    {
        std::lock_guard lock(hook_mutex());
        hook = before_write_hook();
    }
    if (hook) hook();
    locked.replace_all(content, old_content);
}

bool close_rewrites(std::chrono::milliseconds limit) { return rewrite_gate().close(limit); }

namespace testing {

void reopen_rewrites() { rewrite_gate().reopen(); }

void set_before_write(std::function<void()> hook) {
    std::lock_guard lock(hook_mutex());
    before_write_hook() = std::move(hook);
}

}  // namespace testing
}  // namespace velmora::qr_codes
