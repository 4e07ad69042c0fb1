// HttpClient against the real stand-in server on 127.0.0.1, plus a fake proxy for the proxy
// choice.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/server/http_client.h"
#include "support/fake_proxy.h"
#include "support/named_rows.h"
#include "support/server_test.h"
#include "support/standin_server.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeProxy;
using testing::ScopedEnv;
using testing::StandinServer;
using velmora::testing::PrintTo;
using velmora::testing::row_name;

class HttpClientServer : public testing::ServerTest {
protected:
    // Returns the single logged request and fails the test if there are none or several. The check
    // is EXPECT because ASSERT can't be used in a function that returns a value. For an empty log
    // it returns an empty object, so log.at(0) isn't reached and the size failure is reported
    // first.
    static json only_request() {
        const json log = server().requests();
        EXPECT_EQ(log.size(), 1u) << log.dump();
        return log.empty() ? json::object() : log.at(0);
    }
};

// --- address ------------------------------------------------------------------------------

struct AddressRow {
    std::string name;
    std::string base_suffix;  // appended to the server's url
    std::string path;
    std::string seen_path;
};

// Takes its parameter through WithParamInterface because the server fixture already brings the
// test base class; TestWithParam would add a second one. The other parameterised server fixtures
// here do the same.
class HttpClientAddress : public HttpClientServer, public ::testing::WithParamInterface<AddressRow> {};

TEST_P(HttpClientAddress, ServerSeesTheAddressUnchanged) {
    const AddressRow& row = GetParam();
    HttpClient client({});
    client.get(server().url() + row.base_suffix + row.path);
    EXPECT_EQ(only_request().at("path"), row.seen_path);
}

// Base and path are joined as plain text: "/" followed by "/api/auth/local" must arrive as
// "//api/auth/local". The client neither merges slashes nor tidies the address in another way.
INSTANTIATE_TEST_SUITE_P(
    Rows, HttpClientAddress,
    ::testing::Values(AddressRow{"plain_base", "", "/api/qr-codes/find-by-qrcode/abc", "/api/qr-codes/find-by-qrcode/abc"},
                      AddressRow{"base_ending_in_slash", "/", "/api/auth/local", "//api/auth/local"}),
    row_name);

// --- form body ----------------------------------------------------------------------------

struct FormRow {
    std::string name;
    std::string identifier;
    std::string password;
    // The exact encoded text expected on the wire, including the order of the fields.
    std::string body;
};

class HttpClientFormBody : public HttpClientServer, public ::testing::WithParamInterface<FormRow> {};

TEST_P(HttpClientFormBody, FieldsAreEncodedInOrder) {
    const FormRow& row = GetParam();
    HttpClient client({});
    client.post_form(server().url() + "/api/auth/local", {{"identifier", row.identifier}, {"password", row.password}});
    const json request = only_request();
    EXPECT_EQ(request.at("method"), "POST");
    EXPECT_EQ(request.at("body"), row.body);
    EXPECT_EQ(request.at("headers").value("Content-Type", ""), "application/x-www-form-urlencoded");
    // Credentials travel in the body here, so no authorisation header may appear.
    EXPECT_FALSE(request.at("headers").contains("Authorization"));
}

// Encoding works on UTF-8 bytes: "ä & =" becomes %C3%A4, %20, %26, %20, %3D. A blank is written as
// %20 and a real plus as %2B, so the two can't be confused when decoded. Empty values keep their
// name and equals sign, and blanks around a user name are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rows, HttpClientFormBody,
    ::testing::Values(FormRow{"plain", "demo", "velmora-demo", "identifier=demo&password=velmora-demo"},
                      FormRow{"special_characters", "ä & =", "p+w%d/?#",
                              "identifier=%C3%A4%20%26%20%3D&password=p%2Bw%25d%2F%3F%23"},
                      FormRow{"empty_user_name", "", "x", "identifier=&password=x"},
                      FormRow{"spaces_kept", " demo ", "", "identifier=%20demo%20&password="}),
    row_name);

// --- answers ------------------------------------------------------------------------------

enum class Call { Get, PostForm, PostJson };

struct AnswerRow {
    std::string name;
    Call call;
    json rule;                          // the answer the server is told to give
    long status;
    std::optional<std::string> body;    // no value: the server's own error text
};

class HttpClientAnswer : public HttpClientServer, public ::testing::WithParamInterface<AnswerRow> {};

// Whatever the status, the client hands back status and body as they came, without throwing.
TEST_P(HttpClientAnswer, StatusAndBodyComeBackAsSent) {
    const AnswerRow& row = GetParam();
    // The row is const, so the rule is copied before the match is added. "/api/" covers the
    // address used by all three calls.
    json rule = row.rule;
    rule["match"] = "/api/";
    server().add_fault(rule);
    HttpClient client({});
    const std::string address = server().url() + "/api/qr-codes";
    HttpResponse answer;
    switch (row.call) {
        case Call::Get: answer = client.get(address, bearer(server().token())); break;
        case Call::PostForm: answer = client.post_form(address, {{"identifier", "x"}}); break;
        case Call::PostJson: answer = client.post_json(address, "{}", bearer(server().token())); break;
    }
    EXPECT_EQ(answer.status, row.status);
    if (row.body) {
        EXPECT_EQ(answer.body, *row.body);
    } else {
        // The server's error text is JSON that repeats the status under error.status, so it is
        // enough to compare that number.
        EXPECT_EQ(json::parse(answer.body).at("error").at("status"), row.status);
    }
}

// The body with a zero byte is built with an explicit length of 3, as a string made from the bare
// literal would end after "a". It shows that the body is handled by length and not as a C string.
// The line break row likewise expects \r\n to stay as it is.
INSTANTIATE_TEST_SUITE_P(
    Rows, HttpClientAnswer,
    ::testing::Values(
        AnswerRow{"get_text_with_umlauts_and_line_breaks", Call::Get, {{"body", "gr\u00fc\u00dfe\r\nzwei"}}, 200,
                  "gr\u00fc\u00dfe\r\nzwei"},
        AnswerRow{"get_empty_body", Call::Get, {{"body", ""}}, 200, ""},
        AnswerRow{"get_body_with_a_zero_byte", Call::Get, {{"body", std::string("a\0b", 3)}}, 200, std::string("a\0b", 3)},
        AnswerRow{"form_refused", Call::PostForm, {{"status", 400}}, 400, std::nullopt},
        AnswerRow{"form_text", Call::PostForm, {{"body", "<html>kaputt</html>"}}, 200, "<html>kaputt</html>"},
        AnswerRow{"json_server_error", Call::PostJson, {{"status", 500}}, 500, std::nullopt},
        AnswerRow{"json_answer", Call::PostJson, {{"json", {{"data", {{"id", 7}}}}}}, 200, R"({"data":{"id":7}})"}),
    row_name);

// User and password contain &, =, + and %, each of which would split or alter a form field if sent
// raw. The other tests compare the encoded text; this one shows that the server decodes it back to
// the same credentials, since it hands out its token.
TEST(HttpClientSignInSpecial, EncodedCredentialsAreAcceptedByTheServer) {
    testing::StandinOptions options;
    options.user = "Jürgen & Söhne=1";
    options.password = "p+w %&=ä";
    StandinServer special(options);
    HttpClient client({});
    const HttpResponse answer = client.post_form(special.url() + "/api/auth/local",
                                                 {{"identifier", special.user()}, {"password", special.password()}});
    // Stops here on a refusal, because the next line needs an answer with a "jwt" field.
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(json::parse(answer.body).at("jwt"), special.token());
}

// --- headers and JSON ---------------------------------------------------------------------

TEST_F(HttpClientServer, BearerHeaderOnlyWhenGiven) {
    // The code has to exist, or the authorised look-up would not end with 200.
    server().add_code("code-1");
    HttpClient client({});
    const std::string address = server().url() + "/api/qr-codes/find-by-qrcode/code-1";
    EXPECT_EQ(client.get(address, bearer(server().token())).status, 200);
    // The same client is used again on purpose: the header given to the first call must not stick
    // to the second.
    EXPECT_EQ(client.get(address).status, 401);

    const json log = server().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].at("headers").value("Authorization", ""), "Bearer " + server().token());
    EXPECT_FALSE(log[1].at("headers").contains("Authorization"));
    // The look-up carries no header of the program's own beyond the authorisation.
    for (const auto& [name, value] : log[0].at("headers").items())
        EXPECT_THAT(name, ::testing::AnyOf("Host", "Accept", "Authorization")) << name << ": " << value;
}

TEST_F(HttpClientServer, JsonPostSendsBodyAsIsWithContentType) {
    HttpClient client({});
    const std::string body = R"({"data": {"QRCode": "7f1c", "Status": "g\u00fcltig"}})";
    const HttpResponse answer = client.post_json(server().url() + "/api/qr-codes", body, bearer(server().token()));
    ASSERT_EQ(answer.status, 200) << answer.body;

    const json request = only_request();
    EXPECT_EQ(request.at("body"), body);
    EXPECT_EQ(request.at("headers").value("Content-Type", ""), "application/json");
    EXPECT_EQ(request.at("headers").value("Authorization", ""), "Bearer " + server().token());
}

// libcurl can add "Expect: 100-continue" to larger POST bodies by itself and then hold the body
// back while it waits for an interim answer. The 4002 bytes here, an empty JSON list padded with
// blanks, check that the client suppresses this header.
TEST_F(HttpClientServer, LargeBodyGoesWithoutExpectContinue) {
    HttpClient client({});
    const std::string body = "[" + std::string(4000, ' ') + "]";
    client.post_json(server().url() + "/api/qr-codes", body, bearer(server().token()));
    const json request = only_request();
    EXPECT_EQ(request.at("body"), body);
    EXPECT_FALSE(request.at("headers").contains("Expect"));
}

// --- answers with error statuses are returned, not thrown ----------------------------------

struct StatusRow {
    std::string name;
    json fault;  // null: none
    // False sends no headers at all, so the server refuses the request itself.
    bool with_token;
    long status;
    // Only has to occur somewhere in the body.
    std::string body_part;
};

class HttpClientStatus : public HttpClientServer, public ::testing::WithParamInterface<StatusRow> {};

TEST_P(HttpClientStatus, AnswerComesBackAsIs) {
    const StatusRow& row = GetParam();
    if (!row.fault.is_null()) server().add_fault(row.fault);
    HttpClient client({});
    HttpResponse answer;
    // The answer is declared before the macro because the checks below still need it. An exception
    // ends the test here, as there would be no status to compare.
    ASSERT_NO_THROW(answer = client.get(server().url() + "/api/qr-codes/find-by-qrcode/unknown",
                                        row.with_token ? bearer(server().token()) : Headers{}));
    EXPECT_EQ(answer.status, row.status);
    EXPECT_THAT(answer.body, ::testing::HasSubstr(row.body_part));
}

// The first two rows use no fault, so their 404 and 401 are the server's regular answers; the last
// two are forced by a rule. The HTML row shows that the client does not judge content: a body that
// isn't JSON is still a normal answer with status 200.
INSTANTIATE_TEST_SUITE_P(
    Rows, HttpClientStatus,
    ::testing::Values(StatusRow{"unknown_code_404", nullptr, true, 404, "NotFoundError"},
                      StatusRow{"no_token_401", nullptr, false, 401, "UnauthorizedError"},
                      StatusRow{"server_error_500", {{"match", "find-by-qrcode"}, {"status", 500}}, true, 500, "500"},
                      StatusRow{"not_json_200", {{"match", "find-by-qrcode"}, {"body", "<html>busy</html>"}}, true,
                                200, "<html>busy</html>"}),
    row_name);

// --- failures without an answer ------------------------------------------------------------

TEST_F(HttpClientServer, TimeLimitGivesTimeoutQuicklyAndKeepsTokenOutOfMessage) {
    // The three times belong together: the client gives up after 300 ms, the answer would come
    // after 3000 ms, and the check at the end allows 2500 ms. That leaves room for a slow machine
    // while still telling the client's own limit from the delayed answer.
    server().add_fault({{"match", "find-by-qrcode"}, {"delay_ms", 3000}});
    HttpClient client({}, std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    try {
        client.get(server().url() + "/api/qr-codes/find-by-qrcode/x", bearer(server().token()));
        FAIL() << "no HttpError";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
        // The token went out as a header of this request, and error messages may be shown or
        // logged, so it must not turn up there.
        EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr(server().token())));
    }
    // Gave up on its own limit instead of waiting for the delayed answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

// Finds a port by letting the system assign one and giving it back at once. Nothing listens on it
// after that, so a connection attempt is refused.
int unused_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the structure leaves the port at 0, which asks bind for any free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer, so it must be set before the call.
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Overwrites address with the one really bound; the port is in network byte order until ntohs
    // converts it.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct FailureRow {
    std::string name;
    std::string url;  // "{refused}" is replaced by an address where nothing listens
    HttpError::Kind kind;
};

// Needs no server, since none of its addresses leads to one.
class HttpClientFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(HttpClientFailure, ThrowsHttpErrorOfKind) {
    std::string url = GetParam().url;
    // The port is picked while the test runs, not when the table is built, so little time passes
    // between finding it and using it.
    if (url == "{refused}") url = "http://127.0.0.1:" + std::to_string(unused_port()) + "/api/auth/local";
    HttpClient client({});
    try {
        client.post_form(url, {{"identifier", "demo"}, {"password", "secret-pw"}});
        FAIL() << "no HttpError";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind) << error.what();
        // The password is part of the body sent, and the message must not quote it whatever the
        // kind of failure.
        EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("secret-pw")));
    }
}

// libcurl would guess a scheme for an address without one and can also read file addresses. Both
// must end as Other: a result of Connection for the first would mean that the client had tried to
// reach the guessed address.
INSTANTIATE_TEST_SUITE_P(Rows, HttpClientFailure,
                         ::testing::Values(FailureRow{"connection_refused", "{refused}", HttpError::Kind::Connection},
                                           FailureRow{"no_scheme", "127.0.0.1:1/api", HttpError::Kind::Other},
                                           FailureRow{"other_scheme", "file:///etc/passwd", HttpError::Kind::Other}),
                         row_name);

// --- connection reuse ------------------------------------------------------------------------

TEST_F(HttpClientServer, OneClientKeepsOneConnection) {
    server().add_code("reuse");
    HttpClient client({});
    const std::string address = server().url() + "/api/qr-codes/find-by-qrcode/reuse";
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(client.get(address, bearer(server().token())).status, 200);
        // The first request has to open the connection. After that the count must be 0, which also
        // shows that it covers the latest request and is not a running total.
        if (i > 0) {
            EXPECT_EQ(client.new_connections(), 0) << "request " << i;
        }
        // A form post in the middle checks that changing the method and the body type keeps the
        // connection. Its own count isn't read, but a second connection would show up in the ports
        // below.
        if (i == 20) client.post_form(server().url() + "/api/auth/local", {{"identifier", "x"}, {"password", "y"}});
    }
    HttpClient other({});
    // Sent without a token, so it is refused; only its connection matters.
    other.get(address);

    // Each TCP connection has its own client port. The first client is still alive when the second
    // one connects, so its port can't be given out again, and 42 requests must show exactly two
    // ports.
    std::set<int> ports;
    for (const auto& request : server().requests()) ports.insert(request.at("remote_port").get<int>());
    EXPECT_EQ(ports.size(), 2u);  // the first client's one connection, and the other client's
}

TEST_F(HttpClientServer, MovedClientWorksAndMovedFromRefuses) {
    HttpClient first({});
    HttpClient second = std::move(first);
    // The 404 for an unknown path is proof enough that the moved client reached the server.
    EXPECT_EQ(second.get(server().url() + "/api/x").status, 404);
    try {
        // A client that has been moved from must report an HttpError like any other failure, so
        // callers need no special check before using it.
        first.get(server().url() + "/api/x");  // NOLINT(bugprone-use-after-move): checked on purpose
        FAIL() << "no HttpError";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Other);
    }
}

// --- proxy choice ----------------------------------------------------------------------------

struct ProxyRow {
    std::string name;
    std::string scheme;
    // Tells whether the fake proxy is entered for http addresses; the next field does the same for
    // https. Each row sets just one, so a mix-up of the two shows.
    bool http_proxy;
    bool https_proxy;
    std::string proxy_line_prefix;  // empty: the proxy must see nothing
};

class HttpClientProxy : public HttpClientServer, public ::testing::WithParamInterface<ProxyRow> {};

TEST_P(HttpClientProxy, ProxyOfTheAddressSchemeIsUsed) {
    const ProxyRow& row = GetParam();
    FakeProxy proxy;
    // The environment's exceptions must not override the configured proxy either.
    ScopedEnv no_proxy("no_proxy", "*"), no_proxy_upper("NO_PROXY", "*");
    Proxies proxies{row.http_proxy ? proxy.url() : "", row.https_proxy ? proxy.url() : ""};
    // The limit keeps the https rows short should a TLS handshake stall with a peer that speaks
    // none.
    HttpClient client(proxies, std::chrono::milliseconds(3000));
    const std::string host = "127.0.0.1:" + std::to_string(server().port());
    const std::string address = row.scheme + "://" + host + "/api/qr-codes/find-by-qrcode/p";

    // Stays empty if the request throws, which the checks below tell apart from a real answer.
    std::optional<HttpResponse> answer;
    try {
        answer = client.get(address);
    } catch (const HttpError&) {
        // https: the stand-in speaks plain HTTP and the fake proxy no TLS, so no answer comes.
        EXPECT_EQ(row.scheme, "https");
    }
    const auto lines = proxy.request_lines();
    if (row.proxy_line_prefix.empty()) {
        EXPECT_THAT(lines, ::testing::IsEmpty());
        if (row.scheme == "http") {
            ASSERT_TRUE(answer);
            // No token was sent, so 401 is what a direct connection gives; the proxy would have
            // answered with its own text.
            EXPECT_EQ(answer->status, 401);  // the stand-in itself answered
        }
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(row.proxy_line_prefix + host, 0), 0u) << lines[0];
        if (row.scheme == "http") {
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->body, "via-proxy");
        }
    }
}

// The scheme of the target address decides, and there is no fallback: with only the other scheme's
// proxy set, the request goes direct.
INSTANTIATE_TEST_SUITE_P(Rows, HttpClientProxy,
                         ::testing::Values(ProxyRow{"http_through_http_proxy", "http", true, false, "GET http://"},
                                           ProxyRow{"http_ignores_https_proxy", "http", false, true, ""},
                                           ProxyRow{"https_through_https_proxy", "https", false, true, "CONNECT "},
                                           ProxyRow{"https_ignores_http_proxy", "https", true, false, ""}),
                         row_name);

TEST_F(HttpClientServer, EmptyProxyGoesDirectDespiteEnvironment) {
    FakeProxy proxy;
    // Unset for this test, as an exception inherited from the environment could keep the plain
    // handle below away from the proxy.
    ScopedEnv no_proxy("no_proxy", std::nullopt), no_proxy_upper("NO_PROXY", std::nullopt);
    // Both spellings are set because libcurl reads http_proxy only in lower case, while it accepts
    // ALL_PROXY in either.
    ScopedEnv http_proxy("http_proxy", proxy.url()), http_proxy_upper("HTTP_PROXY", proxy.url()),
        all_proxy("ALL_PROXY", proxy.url()), all_proxy_lower("all_proxy", proxy.url());
    const std::string address = server().url() + "/api/qr-codes/find-by-qrcode/p";

    // Guard against a vacuous pass: a plain curl handle does take the environment's proxy.
    CURL* plain = curl_easy_init();
    curl_easy_setopt(plain, CURLOPT_URL, address.c_str());
    // Returning the full size tells curl that the data was taken; a smaller number would abort the
    // transfer. The plus turns the lambda into a function pointer, which the variadic
    // curl_easy_setopt needs.
    curl_easy_setopt(plain, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    curl_easy_perform(plain);
    curl_easy_cleanup(plain);
    ASSERT_EQ(proxy.request_lines().size(), 1u);

    // libcurl falls back to the environment when no proxy option is set, whereas an empty string
    // switches proxies off. An empty entry must therefore mean "direct" and not "unset".
    HttpClient client({"", ""});
    EXPECT_EQ(client.get(address).status, 401);
    // Still the one line left by the plain handle, so the client added none.
    EXPECT_EQ(proxy.request_lines().size(), 1u);
    // The plain handle's request ended at the fake proxy, so the single one logged here is the
    // client's.
    EXPECT_EQ(server().requests().size(), 1u);
}

}  // namespace
}  // namespace velmora
