/*
 * Starts the server program as a child, learns its port from the first line it prints, and then
 * steers it over HTTP. The constructor returns only once a port is known and throws otherwise, so
 * the request methods can rely on it. They all go through control(), which turns a missing answer
 * or a status other than 200 into an exception.
 */
#include "support/standin_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/helper_process.h"

namespace velmora::testing {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(3);
const std::string kListening = "listening on 127.0.0.1:";

// Zero padding keeps the length at 32 digits: a draw of 0x1f adds "0000001f".
std::string random_hex() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

// The first line the child writes, or what arrived before the limit ran out or the pipe closed.
std::string read_first_line(int fd) {
    std::string text;
    // One deadline for the whole line: output arriving in small pieces doesn't extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the pipe's write end is closed, so a child that exits early is noticed
        // without waiting for the limit.
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    // Without a newline find() gives npos and the whole partial text is returned.
    return text.substr(0, text.find('\n'));
}

}  // namespace

StandinServer::StandinServer(StandinOptions options) : options_(std::move(options)) {
    if (options_.token.empty()) options_.token = random_hex();
    std::vector<std::string> args = {VELMORA_STANDIN_SERVER, "--port",      "0",
                                     "--user",               options_.user, "--password",
                                     options_.password,      "--token",     options_.token,
                                     "--firstname",          options_.firstname, "--lastname",
                                     options_.lastname,      "--telephone", options_.telephone};
    // These pointers refer into args, which must not change from here on. The array is built
    // before the fork because allocating in the child is not async-signal-safe.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec applies to both pipe ends, but not to the copy dup2 puts on standard output,
    // which stays open in the server.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The server dies with the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come; a
        // changed parent id shows that.
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    // While the parent held this end open, reading would never see end of file.
    close(out[1]);
    const std::string line = read_first_line(out[0]);
    close(out[0]);
    if (line.rfind(kListening, 0) == 0) port_ = std::atoi(line.c_str() + kListening.size());
    if (port_ <= 0) {
        // The destructor doesn't run when the constructor throws, so the child has to be stopped
        // here.
        stop();
        throw std::runtime_error("stand-in server did not start (" VELMORA_STANDIN_SERVER "): '" + line + "'");
    }
}

StandinServer::~StandinServer() { stop(); }

void StandinServer::stop() {
    // Makes a repeated call harmless, and keeps kill() from getting 0 or -1, which address whole
    // groups of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    wait_for_exit(pid_, kStopLimit);
    pid_ = -1;
}

std::string StandinServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

nlohmann::json StandinServer::control(const std::string& method, const std::string& path,
                                      const std::string& body) const {
    // A client per call: control calls may come from several test threads.
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(5));
    // Any method other than GET and DELETE is sent as POST, and only POST carries the body.
    httplib::Result result = method == "GET"      ? client.Get(path.c_str())
                             : method == "DELETE" ? client.Delete(path.c_str())
                                                  : client.Post(path.c_str(), body, "application/json");
    if (!result) throw std::runtime_error("stand-in server: no answer to " + method + " " + path);
    if (result->status != 200)
        throw std::runtime_error("stand-in server: " + method + " " + path + " -> " + std::to_string(result->status) +
                                 " " + result->body);
    return nlohmann::json::parse(result->body);
}

nlohmann::json StandinServer::add_code(const std::string& code, const std::string& status,
                                       const std::string& created, const std::string& updated) {
    nlohmann::json entry = {{"QRCode", code}, {"Status", status}};
    if (!created.empty()) entry["createdAt"] = created;
    if (!updated.empty()) entry["updatedAt"] = updated;
    // The answer is an array; the stored entry is its first element.
    return control("POST", "/_control/codes", entry.dump()).at(0);
}

nlohmann::json StandinServer::use_code(const std::string& code, const std::string& status,
                                       const std::string& updated_at) {
    nlohmann::json body = {{"Status", status}};
    if (!updated_at.empty()) body["updatedAt"] = updated_at;
    return control("POST", "/_control/use/" + code, body.dump());
}

void StandinServer::add_fault(const nlohmann::json& rule) { control("POST", "/_control/faults", rule.dump()); }
void StandinServer::clear_faults() { control("DELETE", "/_control/faults"); }
nlohmann::json StandinServer::requests() const { return control("GET", "/_control/requests"); }
void StandinServer::clear_requests() { control("DELETE", "/_control/requests"); }
nlohmann::json StandinServer::codes() const { return control("GET", "/_control/codes"); }

}  // namespace velmora::testing
