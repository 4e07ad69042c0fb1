#include "core/server/sign_in.h"

#include "core/text/json_answer.h"

namespace velmora {
namespace {
std::string text_member(const nlohmann::ordered_json& object, const char* name) {
    auto it = object.find(name);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}
}  // namespace

SignInOutcome sign_in(const std::string& url, const Proxies& proxies, const std::string& username,
                      const std::string& password, std::chrono::milliseconds timeout) {
    SignInOutcome outcome;
    HttpResponse response;
    try {
        HttpClient client(proxies, timeout);
        response = client.post_form(url + "/api/auth/local", {{"identifier", username}, {"password", password}});
    } catch (const HttpError& e) {
        outcome.kind = e.kind() == HttpError::Kind::Timeout    ? SignInOutcome::Kind::Timeout
                       : e.kind() == HttpError::Kind::TooLarge ? SignInOutcome::Kind::TooLarge
                                                               : SignInOutcome::Kind::NoConnection;
        outcome.error = e.what();
        return outcome;
    }
    outcome.status = response.status;
    outcome.body = response.body;
    if (response.status != 200) {
        outcome.kind = SignInOutcome::Kind::Refused;
        return outcome;
    }
    nlohmann::ordered_json answer = json_answer::parse_ordered(response.body);
    if (answer.is_discarded()) {
        outcome.kind = SignInOutcome::Kind::NotJson;
        return outcome;
    }
    if (!answer.is_object() || !answer.contains("jwt") || !answer["jwt"].is_string()) {
        outcome.kind = SignInOutcome::Kind::NoToken;
        return outcome;
    }
    outcome.kind = SignInOutcome::Kind::Success;
    outcome.token = answer["jwt"].get<std::string>();
    answer.erase("jwt");
    // A `user` that is no object counts as missing; members that are no text as empty.
    if (auto user = answer.find("user"); user != answer.end() && user->is_object()) {
        outcome.firstname = text_member(*user, "firstname");
        outcome.lastname = text_member(*user, "lastname");
        outcome.telephone = text_member(*user, "telephone");
    }
    outcome.answer_without_token = std::move(answer);
    return outcome;
}

}  // namespace velmora
