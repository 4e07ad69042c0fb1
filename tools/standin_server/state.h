#pragma once
// Everything the stand-in server remembers: the one account, the stored QR codes, the injected
// faults and the log of received requests. All members are guarded by one mutex, since the
// server answers on a pool of threads.
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct Account {
    std::string user;
    std::string password;
    std::string token;
    std::string firstname;
    std::string lastname;
    std::string telephone;
};

struct QrCode {
    int id = 0;
    std::string code;
    std::string status;
    std::string created_at;
    std::string updated_at;
};

// A rule that changes the answer to requests whose path contains `match`.
struct Fault {
    std::string match;
    std::string method;  // empty: any method
    int delay_ms = 0;
    std::optional<int> status;
    std::optional<std::string> body;
    std::optional<nlohmann::json> json;
    std::optional<long long> body_bytes;  // a body of this many bytes, sent with its length
    bool endless_body = false;            // a chunked body that never ends
    int times = -1;  // -1: unlimited
};

// UTC now as "%Y-%m-%dT%H:%M:%S.%fZ" with milliseconds, e.g. "2026-12-21T10:15:30.123Z".
std::string now_timestamp();

class State {
public:
    explicit State(Account account) : account_(std::move(account)) {}

    const Account& account() const { return account_; }  // fixed at start
    bool authorized(const std::string& authorization) const;

    // Registers a new code; nullopt when the code is stored already.
    std::optional<QrCode> create(const std::string& code, const std::string& status);
    // Stores or replaces a code; missing time stamps are now (created_at of a stored code stays).
    QrCode upsert(const std::string& code, const std::string& status, std::optional<std::string> created_at,
                  std::optional<std::string> updated_at);
    std::optional<QrCode> mark_used(const std::string& code, const std::string& status,
                                    const std::string& updated_at);
    std::optional<QrCode> find(const std::string& code) const;
    std::vector<QrCode> codes() const;

    void add_fault(Fault fault);
    void clear_faults();
    // The first rule that applies to the request, counted as used once.
    std::optional<Fault> take_fault(const std::string& method, const std::string& path);

    void record(nlohmann::json request);
    nlohmann::json requests() const;
    void clear_requests();

private:
    // Keeps the log bounded under long benchmark runs; the oldest entries go first.
    static constexpr std::size_t kMaxLoggedRequests = 50000;

    const Account account_;
    mutable std::mutex mutex_;
    int next_id_ = 1;
    std::map<std::string, QrCode> by_code_;
    std::vector<std::string> order_;
    std::vector<Fault> faults_;
    std::deque<nlohmann::json> log_;
};

}  // namespace standin
