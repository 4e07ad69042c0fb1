#pragma once
// The two QR code exchanges with the REST server and the rule that reads a code's state.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/server/http_client.h"
#include "core/server/used_state.h"

namespace velmora::qr {

// {"data": {"QRCode": "<uuid>", "Status": "g\u00fcltig"}}, plain ASCII.
std::string creation_body(const std::string& code_uuid);

// The server did not take the code (status other than 200) or answered no JSON (status 200).
class CreationRefused : public std::runtime_error {
public:
    CreationRefused(long status, const std::string& message, std::string body = {})
        : std::runtime_error(message), status_(status), body_(std::move(body)) {}
    long status() const { return status_; }
    // The raw answer body.
    const std::string& body() const { return body_; }

private:
    long status_;
    std::string body_;
};

struct CreationAnswer {
    std::string body;                       // the raw answer body
    std::optional<std::string> created_at;  // data.attributes.createdAt when it is a text
};

// POST url + "/api/qr-codes" with the bearer header and "Content-Type: application/json".
// Throws HttpError (no answer) or CreationRefused.
CreationAnswer send_creation(HttpClient& client, const std::string& url, const std::string& token,
                             const std::string& code_uuid);

// The request failed or timed out, the status lies from 400 to 599, or the answer is not JSON.
class LookupFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer lacking the members the state rule needs: ends the whole pass.
class AnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// GET url + "/api/qr-codes/find-by-qrcode/" + uuid with only the bearer header; the uuid goes in as
// one path segment (url_segment.h), whatever the file holds.
// Throws LookupFailure; its text names the status and the address, or the transfer error.
nlohmann::json look_up(HttpClient& client, const std::string& url, const std::string& token,
                       const std::string& code_uuid);

// Used when data.attributes.Status in lower case is "verwendet": then its UseDate and Status.
// No value when not used. Throws AnswerError for missing members or a Status that is not a
// text, LookupFailure for a used code whose updatedAt is there but not a text.
std::optional<qr_codes::UsedState> used_state(const nlohmann::json& answer);

}  // namespace velmora::qr
