#pragma once
// REST client on libcurl. One HttpClient owns one easy handle, so consecutive requests to the
// same server reuse the connection.
//
//   HttpClient client(proxies);
//   auto answer = client.get(url + "/api/qr-codes/find-by-qrcode/" + uuid, bearer(token));
//
// Address = the given text unchanged. The proxy is the one for the address's scheme; an empty
// value means a direct connection (environment proxy variables are never used). Every request
// has a connect and a total time limit; server certificates are verified. Every HTTP answer,
// 4xx and 5xx included, comes back as status and body; only a request without an answer throws.
// A client serves one thread at a time.
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/server/proxies.h"

namespace velmora {

inline constexpr std::chrono::milliseconds kRequestTimeout{10000};
// No real answer comes near this; a larger (or endless) one is cut off as a failed request.
inline constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

using Headers = std::vector<std::pair<std::string, std::string>>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    std::string body;
};

// A request that got no answer: time limit run out, no connection, bad address, proxy or
// certificate failure, or an answer larger than kMaxAnswerBytes. The message never holds a
// header value.
class HttpError : public std::runtime_error {
public:
    enum class Kind { Timeout, Connection, TooLarge, Other };
    HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

Headers bearer(const std::string& token);

class HttpClient {
public:
    explicit HttpClient(Proxies proxies, std::chrono::milliseconds timeout = kRequestTimeout);
    ~HttpClient();
    HttpClient(HttpClient&& other) noexcept;
    HttpClient& operator=(HttpClient&& other) noexcept;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse get(const std::string& url, const Headers& headers = {});
    // URL-encoded form, fields in the given order.
    HttpResponse post_form(const std::string& url, const FormFields& fields, const Headers& headers = {});
    // `body` sent as is, with "Content-Type: application/json".
    HttpResponse post_json(const std::string& url, const std::string& body, const Headers& headers = {});

    // Connections the last request had to open: 0 when it reused the previous one.
    long new_connections() const;

private:
    void prepare(const std::string& url);
    HttpResponse perform_post(const std::string& url, const std::string& body, const Headers& headers);
    HttpResponse perform(const std::string& url, const Headers& headers, bool post);

    Proxies proxies_;
    std::chrono::milliseconds timeout_;
    void* handle_ = nullptr;  // CURL*
};

// Once per process, before any thread starts.
void http_global_init();

}  // namespace velmora
