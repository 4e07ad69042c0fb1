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

// Header and data rows of checked rows; blank lines are skipped. `line_numbers` (optional)
// receives the line on which each data row begins.
CsvTable to_table(csv::Rows parsed, std::vector<std::size_t>* line_numbers = nullptr) {
    CsvTable table;
    bool have_header = false;
    for (std::size_t i = 0; i < parsed.rows.size(); ++i) {
        if (parsed.rows[i].empty()) continue;
        if (!have_header) {
            table.headers = std::move(parsed.rows[i]);
            have_header = true;
            continue;
        }
        table.rows.push_back(std::move(parsed.rows[i]));
        if (line_numbers) line_numbers->push_back(parsed.lines[i]);
    }
    return table;
}

int required_column(const std::filesystem::path& file, const csv::Row& headers,
                    const std::string& name) {
    const int index = column_index(headers, name);
    if (index < 0) throw file_problem(file, "Die Kopfzeile hat keine Spalte \"" + name + "\".");
    return index;
}

// The complete new content: header as read, then every data row padded to the header's width,
// with the noted states set. Throws before anything is written.
std::string new_content(const std::filesystem::path& file, std::string_view mark, const CsvTable& table,
                        const std::vector<std::size_t>& line_numbers, const UsedStates& states) {
    const std::size_t width = table.headers.size();
    int uuid_col = -1, date_col = -1, status_col = -1;
    if (!table.rows.empty()) uuid_col = required_column(file, table.headers, "UUID");

    // The byte-order mark stays, so the file is still what the spreadsheet wrote.
    std::string out(mark);
    out += csv::format_row(table.headers);
    csv::Row row;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const csv::Row& read = table.rows[i];
        if (read.size() > width) {
            throw file_problem(file, "Zeile " + std::to_string(line_numbers[i]) +
                                         " hat mehr Felder als die Kopfzeile.");
        }
        row = read;
        row.resize(width);
        const auto found = states.find(row[static_cast<std::size_t>(uuid_col)]);
        if (found != states.end()) {
            if (date_col < 0) {
                date_col = required_column(file, table.headers, "UseDate");
                status_col = required_column(file, table.headers, "Status");
            }
            row[static_cast<std::size_t>(date_col)] = found->second.use_date;
            row[static_cast<std::size_t>(status_col)] = found->second.status;
        }
        out += csv::format_row(row);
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

csv::Row for_each_row(const std::filesystem::path& file, std::string_view text,
                      const std::function<void(const csv::Row&)>& on_row) {
    return for_each_checked_row(csv::check_text(file, text).body, on_row);
}

csv::Row for_each_checked_row(std::string_view body, const std::function<void(const csv::Row&)>& on_row) {
    csv::Reader reader(body);
    csv::Row headers;
    csv::Row row;
    bool have_header = false;
    while (reader.next(row)) {
        if (row.empty()) continue;
        if (!have_header) {
            headers = row;
            have_header = true;
            continue;
        }
        on_row(row);
    }
    return headers;
}

void append(const std::filesystem::path& file, const csv::Row& row) { csv::append_row(file, row); }

void rewrite_states(const std::filesystem::path& file, const UsedStates& states) {
    LockedFile locked(file, LockedFile::Mode::ReadWrite);
    const std::string old_content = locked.read_all();
    std::vector<std::size_t> line_numbers;
    csv::Rows read = csv::read_rows(file, old_content);
    const std::string mark(read.mark);
    const CsvTable table = to_table(std::move(read), &line_numbers);
    if (table.headers.empty()) {
        throw file_problem(file, "Die Datei ist leer, es fehlt die Kopfzeile.");
    }
    const std::string content = new_content(file, mark, table, line_numbers, states);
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
