#pragma once
// Starts the stand-in REST server as a child process on a free port of 127.0.0.1 and controls
// it through its /_control endpoints (with httplib, not with the client under test).
//
//   velmora::testing::StandinServer server;
//   server.add_code(uuid);                       // known to the server, "gültig"
//   server.add_fault({{"match", "find-by-qrcode"}, {"status", 500}, {"times", 1}});
//   ... code under test talks to server.url() with server.token() ...
//   auto log = server.requests();                // what the server received
//
// The server is stopped and reaped in the destructor; it is also killed when the thread that
// created the fixture ends, so create it on a thread that outlives it.
#include <sys/types.h>

#include <string>

#include <nlohmann/json.hpp>

namespace velmora::testing {

struct StandinOptions {
    std::string user = "demo";
    std::string password = "velmora-demo";
    std::string token;  // empty: a random one
    std::string firstname = "Erika";
    std::string lastname = "Mustermann";
    std::string telephone = "0123 456789";
};

class StandinServer {
public:
    explicit StandinServer(StandinOptions options = {});
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    std::string url() const;  // "http://127.0.0.1:<port>", no trailing slash
    int port() const { return port_; }
    const std::string& user() const { return options_.user; }
    const std::string& password() const { return options_.password; }
    const std::string& token() const { return options_.token; }
    const StandinOptions& options() const { return options_; }

    // Stores (or replaces) a code; empty time stamps mean "now" on the server. Returns the entry.
    nlohmann::json add_code(const std::string& code, const std::string& status = "gültig",
                            const std::string& created = "", const std::string& updated = "");
    // Marks a stored code used; throws std::runtime_error for an unknown code.
    nlohmann::json use_code(const std::string& code, const std::string& status = "verwendet",
                            const std::string& updated_at = "");
    // Rule: {"match": path substring, optional "method", "status" | "delay_ms" | "body" | "json" |
    // "body_bytes" (a body of that size) | "endless_body" (true: a chunked body without end),
    // optional "times"}.
    void add_fault(const nlohmann::json& rule);
    void clear_faults();
    // Every non-control request: [{"method", "path" (decoded), "target" (the request line's, with
    // its percent escapes and query), "headers": {...}, "body", "remote_port"}].
    nlohmann::json requests() const;
    void clear_requests();
    // [{"id", "QRCode", "Status", "createdAt", "updatedAt"}] in the order stored.
    nlohmann::json codes() const;

private:
    nlohmann::json control(const std::string& method, const std::string& path, const std::string& body = "") const;
    void stop();

    StandinOptions options_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace velmora::testing
