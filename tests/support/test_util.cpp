/*
 * RAII helpers for tests, each taking something over in its constructor and giving it back in its
 * destructor, plus whole-file read and write. The environment, the effective user and the line
 * sink belong to the whole process, so guards of one kind must end in reverse order of creation.
 */
#include "support/test_util.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the trailing XXXXXX, hence the mutable string.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still reaches the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before setenv, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (::geteuid() != 0) return;
    // The group goes first: once the effective user is no longer root, changing the group could be
    // refused.
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) throw std::runtime_error("cannot drop to user nobody");
    switched_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (!switched_) return;
    // Reverse order: the user must be root again before the group can change.
    [[maybe_unused]] const int uid = ::seteuid(0);
    [[maybe_unused]] const int gid = ::setegid(0);
}

CapturedLines::CapturedLines() : store_(std::make_shared<Store>()) {
    // The lambda shares ownership of the store, so a sink call still running elsewhere never
    // touches a destroyed one.
    previous_ = set_line_sink([store = store_](const std::string& line) {
        std::lock_guard lock(store->mutex);
        store->lines.push_back(line);
    });
}

CapturedLines::~CapturedLines() { set_line_sink(std::move(previous_)); }

std::vector<std::string> CapturedLines::lines() const {
    std::lock_guard lock(store_->mutex);
    return store_->lines;
}

bool CapturedLines::contains(std::string_view line) const {
    std::lock_guard lock(store_->mutex);
    return std::find(store_->lines.begin(), store_->lines.end(), line) != store_->lines.end();
}

void CapturedLines::clear() {
    std::lock_guard lock(store_->mutex);
    store_->lines.clear();
}

}  // namespace velmora::testing
