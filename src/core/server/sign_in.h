#pragma once
// The sign-in exchange: POST url + "/api/auth/local" with the form fields identifier and
// password; success only on status 200 with a JSON object holding a `jwt` text.
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "core/server/http_client.h"

namespace velmora {

struct SignInOutcome {
    enum class Kind {
        Success,
        Refused,      // status other than 200
        NotJson,      // status 200, body not JSON (or nested deeper than JSON answers may be)
        NoToken,      // status 200, JSON but not an object with a `jwt` text
        Timeout,      // time limit run out
        TooLarge,     // an answer past kMaxAnswerBytes, cut off
        NoConnection  // any other failure of the request
    };
    Kind kind = Kind::NoConnection;
    long status = 0;
    std::string body;
    std::string error;            // for NoConnection / Timeout / TooLarge; never holds the password
    std::string token;            // Success only
    nlohmann::ordered_json answer_without_token;  // members in the order received
    std::string firstname, lastname, telephone;  // from `user`; empty when missing or no text
};

SignInOutcome sign_in(const std::string& url, const Proxies& proxies, const std::string& username,
                      const std::string& password, std::chrono::milliseconds timeout = kRequestTimeout);

}  // namespace velmora
