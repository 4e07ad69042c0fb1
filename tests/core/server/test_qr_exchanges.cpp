// The QR code creation and look-up exchanges against the stand-in server on 127.0.0.1, and the
// state rule on answers of every shape.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/server/qr_exchanges.h"
#include "support/server_test.h"
#include "support/standin_server.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using nlohmann::json;
using velmora::testing::StandinServer;

// An ordinary code that needs no escaping, used for the plain rows of both the creation and the
// look-up tables.
constexpr const char* kCode = "5b0e2c3a-8d7f-4b1e-9a6c-2f4d8e1b7c90";

// --- creation body ---------------------------------------------------------------------------

struct BodyCase {
    const char* name;
    std::string code;
    // The code as a JSON string, including its quotes.
    std::string expected_code_literal;
};

class CreationBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(CreationBody, IsPlainAsciiWithPythonStyleSeparatorsAndEscapes) {
    const BodyCase& c = GetParam();
    EXPECT_EQ(qr::creation_body(c.code),
              "{\"data\": {\"QRCode\": " + c.expected_code_literal + ", \"Status\": \"g\\u00fcltig\"}}");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreationBody,
    ::testing::Values(BodyCase{"Uuid", kCode, std::string("\"") + kCode + "\""},
                      BodyCase{"QuotesBackslashesAndControls", "a\"b\\c\n\r\t\b\f\x01\x7f",
                               "\"a\\\"b\\\\c\\n\\r\\t\\b\\f\\u0001\\u007f\""},
                      BodyCase{"NonAsciiAsLowerCaseEscapes", "\u00e9\u20ac\u00c4", "\"\\u00e9\\u20ac\\u00c4\""},
                      BodyCase{"AboveBmpAsSurrogatePair", "\U0001F600", "\"\\ud83d\\ude00\""},
                      BodyCase{"InvalidUtf8AsReplacementCharacter", "x\xffy", "\"x\\ufffdy\""}),
    velmora::testing::row_name);

// --- exchanges with the server ---------------------------------------------------------------

class QrExchanges : public testing::ServerTest {
protected:
    static std::string lookup_url(const std::string& code) {
        return server().url() + "/api/qr-codes/find-by-qrcode/" + code;
    }

    // Connects directly and gives up after 3 seconds. GoogleTest builds the fixture anew for each
    // test, so no connection is carried over.
    HttpClient client{Proxies{}, std::chrono::milliseconds(3000)};
};

TEST_F(QrExchanges, CreationSendsTheBodyByteForByteWithBothHeaders) {
    const std::string code = "0d6f3b1e-7c2a-4e59-8b14-a3c9e5f70d21";
    const std::optional<std::string> created =
        qr::send_creation(client, server().url(), server().token(), code).created_at;

    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["path"], "/api/qr-codes");
    // The doubled backslash means that the server must receive the escape itself, not the letter
    // it stands for.
    EXPECT_EQ(log[0]["body"], "{\"data\": {\"QRCode\": \"" + code + "\", \"Status\": \"g\\u00fcltig\"}}");
    EXPECT_EQ(log[0]["headers"]["Authorization"], "Bearer " + server().token());
    EXPECT_EQ(log[0]["headers"]["Content-Type"], "application/json");

    // The server decoded the escape: the code is stored as "gültig", with the time stamp we got.
    const json codes = server().codes();
    ASSERT_FALSE(codes.empty());
    // The code just created is the latest entry, hence the last one.
    EXPECT_EQ(codes.back()["QRCode"], code);
    EXPECT_EQ(codes.back()["Status"], "g\u00fcltig");
    ASSERT_TRUE(created.has_value());
    // created_at must be the server's own time stamp, not one taken from the local clock.
    EXPECT_EQ(*created, codes.back()["createdAt"]);
}

TEST_F(QrExchanges, CreationRefusedUnlessStatus200WithJson) {
    // Although 201 is a success status in HTTP, only 200 counts here. Each rule in this test is
    // limited to one request, so that the next call meets the next rule.
    server().add_fault({{"match", "/api/qr-codes"}, {"status", 201}, {"times", 1}});
    try {
        qr::send_creation(client, server().url(), server().token(), "c-201");
        ADD_FAILURE() << "status 201 was taken as success";
    } catch (const qr::CreationRefused& e) {
        EXPECT_EQ(e.status(), 201);
        EXPECT_NE(e.body().find("Injected fault"), std::string::npos);
    }

    server().add_fault({{"match", "/api/qr-codes"}, {"body", "kein JSON"}, {"times", 1}});
    try {
        qr::send_creation(client, server().url(), server().token(), "c-text");
        ADD_FAILURE() << "a body that is not JSON was taken as success";
    } catch (const qr::CreationRefused& e) {
        // The exception carries the real status, so a refusal with 200 means that the body was the
        // problem.
        EXPECT_EQ(e.status(), 200);
        EXPECT_EQ(e.body(), "kein JSON");
    }

    // JSON without a creation time is still a success: the code was accepted, created_at stays
    // empty and the body is kept for the caller.
    server().add_fault({{"match", "/api/qr-codes"}, {"json", {{"data", {{"id", 7}}}}}, {"times", 1}});
    const qr::CreationAnswer answer = qr::send_creation(client, server().url(), server().token(), "c-bare");
    EXPECT_FALSE(answer.created_at.has_value());
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(json::parse(answer.body), (json{{"data", {{"id", 7}}}}));
}

TEST_F(QrExchanges, LookUpSendsOnlyTheBearerHeaderAndGivesTheAnswer) {
    const std::string code = "7e1d9c2b-3a4f-4c8e-b5d6-0f9a8b7c6d5e";
    // The two time stamps differ so that reading the wrong one would show in the check of
    // updatedAt.
    server().add_code(code, "verwendet", "2024-01-02T03:04:05.678Z", "2024-02-03T04:05:06.789Z");
    const json answer = qr::look_up(client, server().url(), server().token(), code);
    EXPECT_EQ(answer["data"]["attributes"]["Status"], "verwendet");
    EXPECT_EQ(answer["data"]["attributes"]["updatedAt"], "2024-02-03T04:05:06.789Z");

    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "GET");
    EXPECT_EQ(log[0]["path"], "/api/qr-codes/find-by-qrcode/" + code);
    EXPECT_EQ(log[0]["headers"]["Authorization"], "Bearer " + server().token());
    // A GET has no body, so it must not announce a content type.
    EXPECT_FALSE(log[0]["headers"].contains("Content-Type"));
}

struct SegmentCase {
    const char* name;
    std::string code;    // the cell as the file holds it
    std::string target;  // what must follow "/api/qr-codes/find-by-qrcode/" on the request line
};

class LookUpSegment : public QrExchanges, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(LookUpSegment, PutsTheCellIntoOnePercentEncodedSegment) {
    const SegmentCase& c = GetParam();
    try {
        qr::look_up(client, server().url(), server().token(), c.code);
    } catch (const qr::LookupFailure&) {
        // Unknown codes are answered 404; what matters is where the request went.
    }
    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u);
    // "target" is the raw text of the request line and shows the encoding; "path" below is the
    // decoded form.
    EXPECT_EQ(log[0]["target"], "/api/qr-codes/find-by-qrcode/" + c.target);
    // Decoded, the server sees the whole cell as the last segment of the look-up path.
    EXPECT_EQ(log[0]["path"], "/api/qr-codes/find-by-qrcode/" + c.code);
}

// Slash, question mark and equals sign become %2F, %3F and %3D, so a cell can't add segments or a
// query. Dots usually stay as they are, but a cell consisting only of "." or ".." would be a dot
// segment that URL handling resolves away, so there they are written as %2E. A percent sign is
// encoded as well: "%2F" goes out as "%252F" and decodes to the original cell, not to a slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookUpSegment,
    ::testing::Values(SegmentCase{"Uuid", kCode, kCode},
                      SegmentCase{"UnreservedAsTheyAre", "Az09-._~", "Az09-._~"},
                      SegmentCase{"PathAndQuery", "../../../users/me?x=1", "..%2F..%2F..%2Fusers%2Fme%3Fx%3D1"},
                      SegmentCase{"DotDotAlone", "..", "%2E%2E"},
                      SegmentCase{"DotAlone", ".", "%2E"},
                      SegmentCase{"FragmentAndPercent", "#a%2F", "%23a%252F"},
                      SegmentCase{"BlankAndUmlaut", "a bü", "a%20b%C3%BC"},
                      SegmentCase{"BackslashAndSemicolon", "a\\b;c", "a%5Cb%3Bc"}),
    velmora::testing::row_name);

struct FailureCase {
    const char* name;
    json fault;             // null: none
    std::string base_url;   // empty: the server's
    std::string expected;   // part of the failure text; "@URL" stands for the request address
};

// Runs on the server fixture even for the row with an address of its own, since the token still
// comes from the server.
class LookUpFailure : public QrExchanges, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LookUpFailure, IsALookupFailureThatNamesTheCauseAndNotTheToken) {
    const FailureCase& c = GetParam();
    // Each fault in the table matches on "f-" plus the row's name, so the two must be changed
    // together.
    const std::string code = std::string("f-") + c.name;
    // The code is known to the server, so without the fault the look-up would succeed; the failure
    // can only come from the row's cause.
    server().add_code(code);
    if (!c.fault.is_null()) server().add_fault(c.fault);
    const std::string base = c.base_url.empty() ? server().url() : c.base_url;
    // Shorter than the 1500 ms delay of the Timeout row, which therefore runs into this limit.
    HttpClient quick(Proxies{}, std::chrono::milliseconds(300));

    std::string expected = c.expected;
    if (const auto at = expected.find("@URL"); at != std::string::npos) {
        // Replaces the four characters of "@URL" with the full request address. The table can't
        // hold it, because the server's address is only known while the test runs.
        expected.replace(at, 4, base + "/api/qr-codes/find-by-qrcode/" + code);
    }
    try {
        qr::look_up(quick, base, server().token(), code);
        ADD_FAILURE() << "no look-up failure";
    } catch (const qr::LookupFailure& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        // The text names the address and the cause, but must not contain the token sent in the
        // header.
        EXPECT_EQ(text.find(server().token()), std::string::npos) << text;
    }
}

// HTTP errors read as status, "Client Error" or "Server Error", reason and address. The last row
// has no fault, as json() is null, and fails by using an address on which no server is expected to
// listen.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookUpFailure,
    ::testing::Values(
        FailureCase{"NotFound", json{{"match", "f-NotFound"}, {"status", 404}}, "",
                    "404 Client Error: Not Found for url: @URL"},
        FailureCase{"ServerError", json{{"match", "f-ServerError"}, {"status", 500}}, "",
                    "500 Server Error: Internal Server Error for url: @URL"},
        FailureCase{"Unauthorized", json{{"match", "f-Unauthorized"}, {"status", 401}}, "",
                    "401 Client Error: Unauthorized for url: @URL"},
        FailureCase{"NotJson", json{{"match", "f-NotJson"}, {"body", "<html>"}}, "", "kein JSON"},
        FailureCase{"Timeout", json{{"match", "f-Timeout"}, {"delay_ms", 1500}}, "", "Zeitlimit"},
        FailureCase{"NoConnection", json(), "http://127.0.0.1:1", "Keine Verbindung"}),
    velmora::testing::row_name);

// --- state rule ------------------------------------------------------------------------------

json answer_with(json attributes) { return {{"data", {{"id", 1}, {"attributes", std::move(attributes)}}}}; }

struct StateCase {
    const char* name;
    json answer;
    // No value means that the code doesn't count as used.
    std::optional<qr_codes::UsedState> expected;
};

class UsedStateRule : public ::testing::TestWithParam<StateCase> {};

TEST_P(UsedStateRule, UsedOnlyForVerwendetInAnyCase) {
    const StateCase& c = GetParam();
    const auto state = qr::used_state(c.answer);
    // Ends the test on a mismatch, so that the block below never reads an empty expected value.
    ASSERT_EQ(state.has_value(), c.expected.has_value());
    if (state) {
        EXPECT_EQ(state->use_date, c.expected->use_date);
        EXPECT_EQ(state->status, c.expected->status);
    }
}

// Upper and lower case don't matter for the comparison, but the status is returned as the server
// wrote it: "VERWENDET" stays in capitals. Blanks do matter, as " verwendet" is not used. A
// missing updatedAt is accepted for a valid code, because the date is only needed for a used one.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsedStateRule,
    ::testing::Values(
        StateCase{"Valid", answer_with({{"Status", "g\u00fcltig"}, {"updatedAt", "t"}}), std::nullopt},
        StateCase{"ValidWithoutUpdatedAt", answer_with({{"Status", "g\u00fcltig"}}), std::nullopt},
        StateCase{"Used", answer_with({{"Status", "verwendet"}, {"updatedAt", "t1"}}),
                  qr_codes::UsedState{"t1", "verwendet"}},
        StateCase{"UsedInCapitals", answer_with({{"Status", "VERWENDET"}, {"updatedAt", "t2"}}),
                  qr_codes::UsedState{"t2", "VERWENDET"}},
        StateCase{"UsedMixedCase", answer_with({{"Status", "Verwendet"}, {"updatedAt", "t3"}}),
                  qr_codes::UsedState{"t3", "Verwendet"}},
        StateCase{"BlankAroundIsNotUsed", answer_with({{"Status", " verwendet"}, {"updatedAt", "t"}}),
                  std::nullopt}),
    velmora::testing::row_name);

// Shared by the two suites below, which differ only in the kind of exception they expect.
struct AnswerErrorCase {
    const char* name;
    json answer;
};

class UsedStateAnswerError : public ::testing::TestWithParam<AnswerErrorCase> {};

TEST_P(UsedStateAnswerError, EndsThePassRatherThanCountingAsALookupFailure) {
    EXPECT_THROW(qr::used_state(GetParam().answer), qr::AnswerError);
}

// These answers lack the expected structure: data, attributes or a textual Status is missing, or
// the whole answer is a list. A used code without any updatedAt belongs here too, while one whose
// updatedAt is present with the wrong type is handled by the next suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsedStateAnswerError,
    ::testing::Values(AnswerErrorCase{"NoData", json{{"error", "x"}}},
                      AnswerErrorCase{"DataNull", json{{"data", nullptr}}},
                      AnswerErrorCase{"NoAttributes", json{{"data", {{"id", 1}}}}},
                      AnswerErrorCase{"NoStatus", answer_with({{"updatedAt", "t"}})},
                      AnswerErrorCase{"StatusNotText", answer_with({{"Status", 5}, {"updatedAt", "t"}})},
                      AnswerErrorCase{"UsedWithoutUpdatedAt", answer_with({{"Status", "verwendet"}})},
                      AnswerErrorCase{"AnswerIsAList", json::array({1, 2})}),
    velmora::testing::row_name);

// A used code whose updatedAt is there but no text: only that code's answer is unusable.
class UsedStateCodeFailure : public ::testing::TestWithParam<AnswerErrorCase> {};

// The exception type decides how far the failure reaches, so null, a number and an object must all
// give LookupFailure and not AnswerError.
TEST_P(UsedStateCodeFailure, IsALookupFailureOfThatCodeOnly) {
    EXPECT_THROW(qr::used_state(GetParam().answer), qr::LookupFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsedStateCodeFailure,
    ::testing::Values(AnswerErrorCase{"UpdatedAtNull", answer_with({{"Status", "verwendet"}, {"updatedAt", nullptr}})},
                      AnswerErrorCase{"UpdatedAtNumber", answer_with({{"Status", "verwendet"}, {"updatedAt", 1709280000}})},
                      AnswerErrorCase{"UpdatedAtObject", answer_with({{"Status", "verwendet"}, {"updatedAt", json::object()}})}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
