/*
 * Keeps codes, fault rules and the request log in memory for the HTTP handlers. Methods that touch
 * this changing data hold the mutex for their whole body and return copies, so callers never keep
 * a reference into it. The mutex is not recursive: a method that holds it must not call another
 * that locks it. Codes live in a map for lookup and in a list for their order, and both must
 * always hold the same keys.
 */
#include "state.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace standin {

std::string now_timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills a local struct, whereas gmtime would share one static buffer between threads.
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as "2026-12". The fixed
    // widths make the texts sort by time.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// Compares the whole header value, so "bearer" in lower case or a second space is refused. It
// needs no lock because the account is const.
bool State::authorized(const std::string& authorization) const {
    return authorization == "Bearer " + account_.token;
}

std::optional<QrCode> State::create(const std::string& code, const std::string& status) {
    std::lock_guard lock(mutex_);
    if (by_code_.count(code)) return std::nullopt;
    const std::string now = now_timestamp();
    // The id is drawn only after the duplicate test, so a refused code leaves no gap in the
    // numbering.
    QrCode entry{next_id_++, code, status, now, now};
    by_code_.emplace(code, entry);
    order_.push_back(code);
    return entry;
}

QrCode State::upsert(const std::string& code, const std::string& status, std::optional<std::string> created_at,
                     std::optional<std::string> updated_at) {
    std::lock_guard lock(mutex_);
    const std::string now = now_timestamp();
    auto found = by_code_.find(code);
    if (found == by_code_.end()) {
        // Only a new code gets an id and a place in the order; a stored one keeps both.
        found = by_code_.emplace(code, QrCode{next_id_++, code, "", now, now}).first;
        order_.push_back(code);
    }
    QrCode& entry = found->second;
    entry.status = status;
    if (created_at) entry.created_at = *created_at;
    // Without updated_at a given created_at is used for both, so an entry dated in the past does
    // not look changed today. With neither, it is the current time.
    entry.updated_at = updated_at ? *updated_at : (created_at ? *created_at : now);
    return entry;
}

std::optional<QrCode> State::mark_used(const std::string& code, const std::string& status,
                                       const std::string& updated_at) {
    std::lock_guard lock(mutex_);
    auto found = by_code_.find(code);
    // An unknown code is reported, not added. A code that is already used is simply marked again.
    if (found == by_code_.end()) return std::nullopt;
    found->second.status = status;
    found->second.updated_at = updated_at;
    return found->second;
}

std::optional<QrCode> State::find(const std::string& code) const {
    std::lock_guard lock(mutex_);
    auto found = by_code_.find(code);
    if (found == by_code_.end()) return std::nullopt;
    return found->second;
}

std::vector<QrCode> State::codes() const {
    std::lock_guard lock(mutex_);
    std::vector<QrCode> all;
    all.reserve(order_.size());
    // Walks the order list because the map would yield the codes sorted by text. at() throws if
    // the two ever disagree.
    for (const auto& code : order_) all.push_back(by_code_.at(code));
    return all;
}

void State::add_fault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void State::clear_faults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> State::take_fault(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    // Iterates by reference so that the countdown reaches the stored rule. With times 2 the rule
    // serves two requests, then stays in the list at 0 and is skipped, letting later rules match.
    // A negative count is never changed, so it does not run out.
    for (auto& fault : faults_) {
        if (fault.times == 0) continue;
        if (!fault.method.empty() && fault.method != method) continue;
        if (path.find(fault.match) == std::string::npos) continue;
        if (fault.times > 0) --fault.times;
        return fault;
    }
    return std::nullopt;
}

void State::record(nlohmann::json request) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(request));
    // Each call adds one entry, so dropping one is enough to hold the limit.
    if (log_.size() > kMaxLoggedRequests) log_.pop_front();
}

nlohmann::json State::requests() const {
    std::lock_guard lock(mutex_);
    nlohmann::json all = nlohmann::json::array();
    for (const auto& request : log_) all.push_back(request);
    return all;
}

void State::clear_requests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

}  // namespace standin
