/*
 * Turns HTTP requests into calls on the shared State and writes the JSON answers. Application
 * endpoints run inside logged(), which first records the request, then takes a matching fault, and
 * reaches the endpoint only when that fault supplies no answer of its own. The /_control handlers
 * skip this wrapper and work on State directly, so tests can seed codes, add faults and read the
 * log without leaving traces in it. Handlers hold State by reference and run on several threads at
 * once. Registration order matters: httplib uses the first pattern that matches, so the catch-all
 * routes come last.
 */
#include "routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <thread>

namespace standin {
namespace {

using nlohmann::json;
constexpr const char* kJson = "application/json";

// Statuses without a case share the default name, so an injected 503 is reported as
// "ApplicationError".
std::string error_name(int status) {
    switch (status) {
        case 400: return "ValidationError";
        case 401: return "UnauthorizedError";
        case 403: return "ForbiddenError";
        case 404: return "NotFoundError";
        case 500: return "InternalServerError";
        default: return "ApplicationError";
    }
}

// The body is filled in here, which is how the error handler in install_routes knows that an
// answer is already complete.
void send_error(httplib::Response& res, int status, const std::string& message) {
    const json body = {{"data", nullptr},
                       {"error",
                        {{"status", status},
                         {"name", error_name(status)},
                         {"message", message},
                         {"details", json::object()}}}};
    res.status = status;
    res.set_content(body.dump(), kJson);
}

void send_json(httplib::Response& res, const json& body) {
    res.status = 200;
    res.set_content(body.dump(), kJson);
}

json attributes_of(const QrCode& code) {
    return {{"QRCode", code.code}, {"Status", code.status}, {"createdAt", code.created_at},
            {"updatedAt", code.updated_at}};
}

json entry_of(const QrCode& code) { return {{"id", code.id}, {"attributes", attributes_of(code)}}; }

// The flat form for control clients: id sits beside the attributes, where entry_of nests them
// under "attributes".
json control_entry_of(const QrCode& code) {
    json entry = attributes_of(code);
    entry["id"] = code.id;
    return entry;
}

// A request body as JSON; discarded (null) when it does not parse.
json parse_body(const httplib::Request& req) { return json::parse(req.body, nullptr, false); }

// The type check comes first, so a discarded body, an array or a null simply gives nullopt. A
// member that is present but not text counts as missing; callers decide whether that means an
// error or a default.
std::optional<std::string> text_member(const json& object, const char* name) {
    if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return std::nullopt;
    return object[name].get<std::string>();
}

// rfind starting at position 0 can only match at the beginning, so this is a prefix test:
// "/_control/x" passes, "//_control/x" does not.
bool is_control(const std::string& path) { return path.rfind("/_control", 0) == 0; }

json record_of(const httplib::Request& req) {
    json headers = json::object();
    for (const auto& [name, value] : req.headers) {
        // httplib adds these connection details to the headers under these names; the client did
        // not send them.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        // Request headers are a multimap but a JSON key holds one value, so a header sent twice
        // appears once in the log.
        headers[name] = value;
    }
    // "path" as decoded for routing, "target" as it came on the request line.
    return {{"method", req.method}, {"path", req.path},          {"target", req.target},
            {"headers", headers},   {"body", req.body},          {"remote_port", req.remote_port}};
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// A body of `bytes` bytes of JSON-looking text, or one that never ends; produced as it is sent,
// so the server itself stays small while a client may not.
void send_flood(httplib::Response& res, std::optional<long long> bytes) {
    // Static because httplib calls the providers after send_flood has returned; the text must
    // still exist then. It is built once and only read afterwards, so threads can share it.
    static const std::string chunk = [] {
        // The array is opened but never closed, so the flood does not parse as JSON. Each repeated
        // piece has 10 characters, so the loop stops at 1 + 6554 * 10 = 65541, the first size not
        // below 65536.
        std::string text = "[";
        while (text.size() < 64 * 1024) text += "\"velmora\",";
        return text;
    }();
    res.status = 200;
    if (bytes) {
        res.set_content_provider(static_cast<std::size_t>(*bytes), "application/json",
                                 [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     // Sends at most up to the end of the chunk; httplib asks
                                     // again from the new offset. For 100000 bytes the first call
                                     // writes 65541, and the second starts at 65541 % 65541 = 0
                                     // and writes the remaining 34459.
                                     const std::size_t n = std::min(length, chunk.size() - offset % chunk.size());
                                     return sink.write(chunk.data() + offset % chunk.size(), n);
                                 });
    } else {
        // The sink is never told that the body is done, so this goes on until a write fails, for
        // instance because the client hung up. The answer occupies a pool thread until then.
        res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
            return sink.write(chunk.data(), chunk.size());
        });
    }
}

// An application endpoint: the request is logged, then the first matching fault rule is
// applied; a rule with only a delay lets the endpoint answer after it.
Handler logged(State& state, Handler endpoint) {
    return [&state, endpoint = std::move(endpoint)](const httplib::Request& req, httplib::Response& res) {
        // Recording comes before the fault and before any credential check, so the log also holds
        // requests that were delayed, failed or refused.
        state.record(record_of(req));
        const auto fault = state.take_fault(req.method, req.path);
        // The sleep blocks this pool thread, so many delayed requests at once use up the pool.
        if (fault && fault->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
        // The order of the branches decides when a rule sets several effects: status wins over
        // body, body over json, json over a flood. A rule with status 503 and a body therefore
        // sends the usual error form and ignores its body text.
        if (fault && fault->status) {
            send_error(res, *fault->status, "Injected fault");
        } else if (fault && fault->body) {
            res.status = 200;
            res.set_content(*fault->body, "text/plain");
        } else if (fault && fault->json) {
            send_json(res, *fault->json);
        } else if (fault && (fault->body_bytes || fault->endless_body)) {
            // body_bytes wins over endless_body: with a size the length is announced, without one
            // the body is chunked.
            send_flood(res, fault->body_bytes);
        } else {
            endpoint(req, res);
        }
    };
}

void sign_in(State& state, const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string> identifier, password;
    if (req.has_param("identifier")) identifier = req.get_param_value("identifier");
    if (req.has_param("password")) password = req.get_param_value("password");
    // One parameter is enough to skip the JSON body, so the two sources are never mixed.
    if (!identifier && !password) {  // also accept a JSON body
        const json body = parse_body(req);
        identifier = text_member(body, "identifier");
        password = text_member(body, "password");
    }
    const Account& account = state.account();
    // An optional without a value is unequal to every string, so a missing field fails like a
    // wrong one.
    if (identifier != account.user || password != account.password) {
        send_error(res, 400, "Invalid identifier or password");
        return;
    }
    send_json(res, {{"jwt", account.token},
                    {"user",
                     {{"id", 1},
                      {"username", account.user},
                      {"email", account.user + "@velmora.example"},
                      {"firstname", account.firstname},
                      {"lastname", account.lastname},
                      {"telephone", account.telephone}}}});
}

// On false the 401 is already written, so the caller must return without touching the response.
bool require_bearer(const State& state, const httplib::Request& req, httplib::Response& res) {
    if (state.authorized(req.get_header_value("Authorization"))) return true;
    send_error(res, 401, "Missing or invalid credentials");
    return false;
}

void create_code(State& state, const httplib::Request& req, httplib::Response& res) {
    if (!require_bearer(state, req, res)) return;
    const json body = parse_body(req);
    // Without "data" this is null, from which text_member reads nothing, so the request ends in
    // the same 400 as one with missing fields.
    const json data = body.is_object() && body.contains("data") ? body["data"] : json();
    const auto code = text_member(data, "QRCode");
    const auto status = text_member(data, "Status");
    if (!code || !status) {
        send_error(res, 400, "Expected {\"data\": {\"QRCode\": text, \"Status\": text}}");
        return;
    }
    const auto created = state.create(*code, *status);
    if (!created) {
        send_error(res, 400, "This attribute must be unique");
        return;
    }
    send_json(res, {{"data", entry_of(*created)}, {"meta", json::object()}});
}

void find_code(State& state, const httplib::Request& req, httplib::Response& res) {
    if (!require_bearer(state, req, res)) return;
    // The group (.+) also matches slashes, so a code that contains "/" arrives whole.
    const auto found = state.find(req.matches[1]);
    if (!found) {
        send_error(res, 404, "Not Found");
        return;
    }
    send_json(res, {{"data", entry_of(*found)}});
}

void control_add_codes(State& state, const httplib::Request& req, httplib::Response& res) {
    json body = parse_body(req);
    if (body.is_object()) body = json::array({body});
    if (!body.is_array()) return send_error(res, 400, "Expected a JSON object or array");
    // Check everything first, so that a bad entry stores nothing.
    for (const auto& item : body) {
        // An item that is not an object fails here too, since text_member finds nothing in it.
        if (!text_member(item, "QRCode")) return send_error(res, 400, "Every code needs a QRCode text");
    }
    json stored = json::array();
    for (const auto& item : body) {
        // Time stamps that are missing or not text are passed on as nullopt for upsert to fill in.
        // If a code occurs twice in one request, the later item replaces the earlier one, yet the
        // answer lists both.
        const QrCode code = state.upsert(*text_member(item, "QRCode"), text_member(item, "Status").value_or("gültig"),
                                         text_member(item, "createdAt"), text_member(item, "updatedAt"));
        stored.push_back(control_entry_of(code));
    }
    send_json(res, stored);
}

void control_list_codes(State& state, httplib::Response& res) {
    json all = json::array();
    for (const auto& code : state.codes()) all.push_back(control_entry_of(code));
    send_json(res, all);
}

void control_use_code(State& state, const httplib::Request& req, httplib::Response& res) {
    // An empty body means "use the defaults", while a body that does not parse is discarded, is
    // therefore no object, and gets the 400.
    const json body = req.body.empty() ? json::object() : parse_body(req);
    if (!body.is_object()) return send_error(res, 400, "Expected a JSON object");
    const auto used = state.mark_used(req.matches[1], text_member(body, "Status").value_or("verwendet"),
                                      text_member(body, "updatedAt").value_or(now_timestamp()));
    if (!used) return send_error(res, 404, "Unknown code");
    send_json(res, control_entry_of(*used));
}

// Builds a fault from one rule, or gives nullopt if a member has the wrong type or nothing would
// happen. For {"match": "/api", "status": 503, "times": 2} it sets status 503 and times 2, and
// leaves the method empty, which means any.
std::optional<Fault> fault_of(const json& rule) {
    const auto match = text_member(rule, "match");
    // This also proves that the rule is an object, which the member accesses below rely on.
    if (!match) return std::nullopt;
    Fault fault;
    fault.match = *match;
    fault.method = text_member(rule, "method").value_or("");
    // Lets a rule say "post" for POST. The unsigned char parameter matters because toupper is
    // undefined for negative values.
    std::transform(fault.method.begin(), fault.method.end(), fault.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (rule.contains("delay_ms")) {
        if (!rule["delay_ms"].is_number_integer()) return std::nullopt;
        fault.delay_ms = rule["delay_ms"].get<int>();
    }
    if (rule.contains("status")) {
        if (!rule["status"].is_number_integer()) return std::nullopt;
        fault.status = rule["status"].get<int>();
    }
    if (rule.contains("body")) {
        if (!rule["body"].is_string()) return std::nullopt;
        fault.body = rule["body"].get<std::string>();
    }
    if (rule.contains("json")) fault.json = rule["json"];
    if (rule.contains("body_bytes")) {
        // A negative count must not pass: send_flood casts it to size_t, where it would become an
        // enormous length.
        if (!rule["body_bytes"].is_number_integer() || rule["body_bytes"].get<long long>() < 0) return std::nullopt;
        fault.body_bytes = rule["body_bytes"].get<long long>();
    }
    if (rule.contains("endless_body")) {
        if (!rule["endless_body"].is_boolean()) return std::nullopt;
        fault.endless_body = rule["endless_body"].get<bool>();
    }
    if (rule.contains("times")) {
        if (!rule["times"].is_number_integer()) return std::nullopt;
        fault.times = rule["times"].get<int>();
    }
    // Tests whether the optionals are set, not their contents, so an empty body text or 0
    // body_bytes still counts as an effect. A delay of 0 or endless_body false does not.
    const bool has_effect =
        fault.delay_ms > 0 || fault.status || fault.body || fault.json || fault.body_bytes || fault.endless_body;
    if (!has_effect) return std::nullopt;
    return fault;
}

void control_add_faults(State& state, const httplib::Request& req, httplib::Response& res) {
    json body = parse_body(req);
    if (body.is_object()) body = json::array({body});
    if (!body.is_array()) return send_error(res, 400, "Expected a JSON rule or an array of rules");
    std::vector<Fault> faults;
    // Rules are collected first and added only after the last one has passed, so one bad rule
    // leaves the active faults unchanged.
    for (const auto& rule : body) {
        auto fault = fault_of(rule);
        if (!fault) return send_error(res, 400, "A rule needs \"match\" and one of status, delay_ms, body, json, body_bytes, endless_body");
        faults.push_back(std::move(*fault));
    }
    // Array order is kept, which matters because the first applicable rule is the one taken.
    for (auto& fault : faults) state.add_fault(std::move(fault));
    send_json(res, {{"added", faults.size()}});
}

}  // namespace

void install_routes(httplib::Server& server, State& state) {
    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    // Errors that httplib answers itself get the same JSON form as the endpoints' own.
    server.set_error_handler([](Req, Res res) {
        // httplib also calls this for errors the endpoints sent themselves; the empty check keeps
        // their messages from being overwritten.
        if (res.body.empty()) send_error(res, res.status, res.status == 404 ? "Not Found" : "Error");
    });

    server.Post("/api/auth/local", logged(state, [&state](Req req, Res res) { sign_in(state, req, res); }));
    server.Post("/api/qr-codes", logged(state, [&state](Req req, Res res) { create_code(state, req, res); }));
    server.Get(R"(/api/qr-codes/find-by-qrcode/(.+))",
               logged(state, [&state](Req req, Res res) { find_code(state, req, res); }));

    server.Post("/_control/codes", [&state](Req req, Res res) { control_add_codes(state, req, res); });
    server.Get("/_control/codes", [&state](Req, Res res) { control_list_codes(state, res); });
    server.Post(R"(/_control/use/(.+))", [&state](Req req, Res res) { control_use_code(state, req, res); });
    server.Post("/_control/faults", [&state](Req req, Res res) { control_add_faults(state, req, res); });
    server.Delete("/_control/faults", [&state](Req, Res res) {
        state.clear_faults();
        send_json(res, json::object());
    });
    server.Get("/_control/requests", [&state](Req, Res res) { send_json(res, state.requests()); });
    server.Delete("/_control/requests", [&state](Req, Res res) {
        state.clear_requests();
        send_json(res, json::object());
    });

    // Every other path is logged too (e.g. "//api/..." from a base address ending in "/"), then 404.
    const Handler not_found = logged(state, [](Req, Res res) { send_error(res, 404, "Not Found"); });
    // Control paths are sorted out before the logging wrapper, so a mistyped control call neither
    // enters the log nor uses up a fault.
    const auto logged_unknown = [not_found](Req req, Res res) {
        if (is_control(req.path)) return send_error(res, 404, "Unknown control endpoint");
        not_found(req, res);
    };
    // These must stay behind the specific routes, or they would swallow them. They also catch
    // known paths with another method, such as GET on /api/auth/local.
    server.Get("(.*)", logged_unknown);
    server.Post("(.*)", logged_unknown);
    server.Put("(.*)", logged_unknown);
    server.Patch("(.*)", logged_unknown);
    server.Delete("(.*)", logged_unknown);
}

}  // namespace standin
