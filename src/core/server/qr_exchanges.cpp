#include "core/server/qr_exchanges.h"

#include "core/server/url_segment.h"
#include "core/text/json_answer.h"
#include "core/text/utf8.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace velmora::qr {
namespace {

void append_u_escape(std::string& out, std::uint32_t unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
    out += buffer;
}

// Next code point of `text` at `pos` (advanced); an invalid sequence gives U+FFFD and skips
// one byte.
std::uint32_t next_code_point(std::string_view text, std::size_t& pos) {
    char32_t cp = 0;
    const std::size_t length = utf8::decode(text, pos, cp);
    if (length == 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

// A JSON string literal in plain ASCII: printable ASCII as is, everything else escaped, code
// points above U+FFFF as surrogate pairs.
std::string ascii_json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t cp = next_code_point(text, pos);
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            append_u_escape(out, cp);
        } else {
            const std::uint32_t offset = cp - 0x10000;
            append_u_escape(out, 0xD800 + (offset >> 10));
            append_u_escape(out, 0xDC00 + (offset & 0x3FF));
        }
    }
    out += '"';
    return out;
}

std::string_view reason_phrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// "404 Client Error: Not Found for url: <address>".
std::string status_error(long status, const std::string& address) {
    const char* side = status < 500 ? " Client Error: " : " Server Error: ";
    return std::to_string(status) + side + std::string(reason_phrase(status)) + " for url: " + address;
}

const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// Only the ASCII letters matter: no other character lower-cases into "verwendet".
std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string creation_body(const std::string& code_uuid) {
    return "{\"data\": {\"QRCode\": " + ascii_json_string(code_uuid) +
           ", \"Status\": " + ascii_json_string(qr_codes::kValidStatus) + "}}";
}

CreationAnswer send_creation(HttpClient& client, const std::string& url, const std::string& token,
                             const std::string& code_uuid) {
    const std::string address = url + "/api/qr-codes";
    HttpResponse response = client.post_json(address, creation_body(code_uuid), bearer(token));
    if (response.status != 200) {
        throw CreationRefused(response.status, status_error(response.status, address),
                              std::move(response.body));
    }
    const nlohmann::json answer = json_answer::parse(response.body);
    if (answer.is_discarded()) {
        throw CreationRefused(200, "Die Antwort des Servers ist kein JSON (" + address + ")",
                              std::move(response.body));
    }
    CreationAnswer result;
    const nlohmann::json* data = member(answer, "data");
    const nlohmann::json* attributes = data ? member(*data, "attributes") : nullptr;
    const nlohmann::json* created = attributes ? member(*attributes, "createdAt") : nullptr;
    if (created && created->is_string()) result.created_at = created->get<std::string>();
    result.body = std::move(response.body);
    return result;
}

nlohmann::json look_up(HttpClient& client, const std::string& url, const std::string& token,
                       const std::string& code_uuid) {
    const std::string address = url + "/api/qr-codes/find-by-qrcode/" + path_segment(code_uuid);
    HttpResponse response;
    try {
        response = client.get(address, bearer(token));
    } catch (const HttpError& e) {
        throw LookupFailure(e.what());
    }
    if (response.status >= 400 && response.status <= 599) {
        throw LookupFailure(status_error(response.status, address));
    }
    nlohmann::json answer = json_answer::parse(response.body);
    if (answer.is_discarded()) {
        throw LookupFailure("Die Antwort des Servers ist kein JSON (Status " +
                            std::to_string(response.status) + ", " + address + ")");
    }
    return answer;
}

std::optional<qr_codes::UsedState> used_state(const nlohmann::json& answer) {
    const nlohmann::json* data = member(answer, "data");
    if (!data) throw AnswerError("Antwort des Servers ohne \"data\"");
    const nlohmann::json* attributes = member(*data, "attributes");
    if (!attributes) throw AnswerError("Antwort des Servers ohne \"data\" -> \"attributes\"");
    const nlohmann::json* status = member(*attributes, "Status");
    if (!status) throw AnswerError("Antwort des Servers ohne \"Status\"");
    if (!status->is_string()) throw AnswerError("\"Status\" in der Antwort des Servers ist kein Text");

    const std::string text = status->get<std::string>();
    if (ascii_lower(text) != "verwendet") return std::nullopt;
    const nlohmann::json* updated = member(*attributes, "updatedAt");
    if (!updated) throw AnswerError("Antwort des Servers für einen verwendeten Code ohne \"updatedAt\"");
    // Only this code's answer is unusable: its row stays as it is, the other codes go on.
    if (!updated->is_string()) throw LookupFailure("\"updatedAt\" in der Antwort des Servers ist kein Text");
    return qr_codes::UsedState{updated->get<std::string>(), text};
}

}  // namespace velmora::qr
