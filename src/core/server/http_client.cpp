#include "core/server/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

namespace velmora {
namespace {

CURL* as_curl(void* handle) { return static_cast<CURL*>(handle); }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_nocase(a, b);
}

bool has_header(const Headers& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return same_name(header.first, name); });
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw HttpError(HttpError::Kind::Other, "Kopfzeilen der HTTP-Anfrage konnten nicht angelegt werden");
    list.release();
    list.reset(grown);
}

// "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
std::string header_line(const std::string& name, const std::string& value) {
    return value.empty() ? name + ";" : name + ": " + value;
}

// Returning less than was given makes curl stop the transfer (CURLE_WRITE_ERROR).
size_t collect_body(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    const size_t bytes = size * count;
    if (bytes > kMaxAnswerBytes - body->size()) return 0;
    body->append(data, bytes);
    return bytes;
}

HttpError::Kind kind_of(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Kind::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY:
            return HttpError::Kind::Connection;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::Kind::TooLarge;
        default:
            return HttpError::Kind::Other;
    }
}

std::string failure_text(HttpError::Kind kind, const std::string& url) {
    switch (kind) {
        case HttpError::Kind::Timeout:
            return "Zeitlimit der HTTP-Anfrage an " + url + " abgelaufen";
        case HttpError::Kind::Connection:
            return "Keine Verbindung zu " + url;
        case HttpError::Kind::TooLarge:
            return "Die Antwort von " + url + " ist größer als 1 MiB und wurde abgebrochen";
        case HttpError::Kind::Other:
            break;
    }
    return "HTTP-Anfrage an " + url + " fehlgeschlagen";
}

// Set one option; a refused option is a programming or build fault, reported like a failed request.
template <typename Value>
void set(CURL* curl, CURLoption option, Value value) {
    if (curl_easy_setopt(curl, option, value) != CURLE_OK)
        throw HttpError(HttpError::Kind::Other, "HTTP-Client konnte nicht eingerichtet werden");
}

}  // namespace

Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

void http_global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::HttpClient(Proxies proxies, std::chrono::milliseconds timeout)
    : proxies_(std::move(proxies)), timeout_(timeout) {
    http_global_init();
    handle_ = curl_easy_init();
    if (!handle_) throw HttpError(HttpError::Kind::Other, "HTTP-Client konnte nicht angelegt werden");
}

HttpClient::~HttpClient() {
    if (handle_) curl_easy_cleanup(as_curl(handle_));
}

HttpClient::HttpClient(HttpClient&& other) noexcept
    : proxies_(std::move(other.proxies_)), timeout_(other.timeout_), handle_(other.handle_) {
    other.handle_ = nullptr;
}

HttpClient& HttpClient::operator=(HttpClient&& other) noexcept {
    if (this != &other) {
        if (handle_) curl_easy_cleanup(as_curl(handle_));
        proxies_ = std::move(other.proxies_);
        timeout_ = other.timeout_;
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

HttpResponse HttpClient::get(const std::string& url, const Headers& headers) {
    prepare(url);
    set(as_curl(handle_), CURLOPT_HTTPGET, 1L);
    return perform(url, headers, false);
}

HttpResponse HttpClient::post_form(const std::string& url, const FormFields& fields, const Headers& headers) {
    prepare(url);
    CURL* curl = as_curl(handle_);
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        for (const std::string* part : {&name, &value}) {
            char* escaped = curl_easy_escape(curl, part->data(), static_cast<int>(part->size()));
            if (!escaped) throw HttpError(HttpError::Kind::Other, "Formulardaten konnten nicht kodiert werden");
            body += escaped;
            curl_free(escaped);
            if (part == &name) body += '=';
        }
    }
    Headers all = headers;
    if (!has_header(all, "Content-Type"))
        all.insert(all.begin(), {"Content-Type", "application/x-www-form-urlencoded"});
    return perform_post(url, body, all);
}

HttpResponse HttpClient::post_json(const std::string& url, const std::string& body, const Headers& headers) {
    prepare(url);
    Headers all = headers;
    if (!has_header(all, "Content-Type")) all.insert(all.begin(), {"Content-Type", "application/json"});
    return perform_post(url, body, all);
}

void HttpClient::prepare(const std::string& url) {
    if (!handle_) throw HttpError(HttpError::Kind::Other, "HTTP-Client wurde verschoben");
    const bool https = starts_with_nocase(url, "https://");
    if (!https && !starts_with_nocase(url, "http://"))
        throw HttpError(HttpError::Kind::Other, "Ungültige Adresse (nur http:// und https://): " + url);

    CURL* curl = as_curl(handle_);
    // Reset drops the previous request's options; open connections stay in the handle's cache.
    curl_easy_reset(curl);
    const long limit = static_cast<long>(timeout_.count());
    set(curl, CURLOPT_URL, url.c_str());
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_CONNECTTIMEOUT_MS, limit);
    set(curl, CURLOPT_TIMEOUT_MS, limit);
    set(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    set(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    set(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    set(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An announced length past the cap ends the request before the body comes.
    set(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    // An explicit (possibly empty) proxy and an empty no-proxy list keep the environment's
    // http_proxy / ALL_PROXY / NO_PROXY variables out of the decision.
    set(curl, CURLOPT_PROXY, (https ? proxies_.https : proxies_.http).c_str());
    set(curl, CURLOPT_NOPROXY, "");
}

HttpResponse HttpClient::perform_post(const std::string& url, const std::string& body, const Headers& headers) {
    CURL* curl = as_curl(handle_);
    set(curl, CURLOPT_POST, 1L);
    set(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(curl, CURLOPT_POSTFIELDS, body.c_str());
    return perform(url, headers, true);
}

HttpResponse HttpClient::perform(const std::string& url, const Headers& headers, bool post) {
    CURL* curl = as_curl(handle_);
    Slist list;
    for (const auto& [name, value] : headers) append(list, header_line(name, value));
    // No "Expect: 100-continue" round trip before larger bodies.
    if (post) append(list, "Expect:");
    set(curl, CURLOPT_HTTPHEADER, list.get());

    HttpResponse response;
    set(curl, CURLOPT_WRITEFUNCTION, &collect_body);
    set(curl, CURLOPT_WRITEDATA, static_cast<void*>(&response.body));

    const CURLcode code = curl_easy_perform(curl);
    // The list must not dangle in the handle once it is freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    if (code != CURLE_OK) {
        // Our write callback refuses only what would pass the cap.
        const HttpError::Kind kind = code == CURLE_WRITE_ERROR ? HttpError::Kind::TooLarge : kind_of(code);
        throw HttpError(kind, failure_text(kind, url) + " (" + curl_easy_strerror(code) + ")");
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

long HttpClient::new_connections() const {
    long count = 0;
    if (handle_) curl_easy_getinfo(as_curl(handle_), CURLINFO_NUM_CONNECTS, &count);
    return count;
}

}  // namespace velmora
