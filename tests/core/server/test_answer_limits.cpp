// Answers no real server sends: nested thousands of levels deep, larger than 1 MiB, or without
// end. Each is a failure of its own kind; none may use up the stack or the memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/server/http_client.h"
#include "core/text/json_answer.h"
#include "core/server/qr_exchanges.h"
#include "core/server/sign_in.h"
#include "core/text/text_form.h"
#include "support/named_rows.h"
#include "support/server_test.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using velmora::testing::PrintTo;

// Builds the text without recursion, so even a million levels cost only a flat string. nested(3)
// gives "[[[1]]]". The count must not be negative, because the cast to std::size_t would turn it
// into a huge length.
std::string nested(int levels, const std::string& inside = "1") {
    return std::string(static_cast<std::size_t>(levels), '[') + inside + std::string(static_cast<std::size_t>(levels), ']');
}

struct DepthCase {
    const char* name;
    std::string text;
    int depth;
};

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepth, CountsContainersOutsideStrings) {
    EXPECT_EQ(json_answer::nesting_depth(GetParam().text), GetParam().depth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDepth,
    ::testing::Values(DepthCase{"scalar", "\"text\"", 0}, DepthCase{"flat_object", R"({"a": 1, "b": [2]})", 2},
                      DepthCase{"brackets_in_strings", R"({"a": "[[[{{{", "b": "]]]"})", 1},
                      DepthCase{"escaped_quote_in_string", R"(["a\"[[[", ["b"]])", 2},
                      DepthCase{"escaped_backslash_ends_string", R"(["a\\", [["b"]]])", 3},
                      DepthCase{"siblings_not_added", "[[1],[2],[3]]", 2},
                      DepthCase{"limit_plus_one_at_most", nested(100000), json_answer::kMaxJsonDepth + 1}),
    velmora::testing::row_name);

TEST(JsonAnswer, DeeperThanTheLimitIsNoJson) {
    // The limit itself is still allowed; one level more is the first depth refused.
    EXPECT_FALSE(json_answer::parse(nested(json_answer::kMaxJsonDepth)).is_discarded());
    EXPECT_TRUE(json_answer::parse(nested(json_answer::kMaxJsonDepth + 1)).is_discarded());
    EXPECT_TRUE(json_answer::parse_ordered(nested(1000000)).is_discarded());
    // Text that breaks off also comes back as a discarded value instead of an exception, so
    // callers need just one check.
    EXPECT_TRUE(json_answer::parse("{\"a\": ").is_discarded());
}

TEST(JsonAnswer, PrintedFormStopsAtTheLimit) {
    nlohmann::ordered_json deep = 1;
    // Wraps the value 5000 times by hand, since parsing would already refuse text this deep.
    for (int i = 0; i < 5000; ++i) deep = nlohmann::ordered_json::array({std::move(deep)});
    const std::string printed = json_form(deep);
    // The containers down to the limit are printed, and the first one below it is shortened to
    // "[...]" with its contents dropped.
    EXPECT_EQ(printed, std::string(json_answer::kMaxJsonDepth, '[') + "[...]" +
                           std::string(json_answer::kMaxJsonDepth, ']'));
    EXPECT_EQ(json_form(nlohmann::json::parse(nested(3))), "[[[1]]]");
}

class AnswerLimits : public velmora::testing::ServerTest {
protected:
    Proxies direct;
};

TEST_F(AnswerLimits, SignInAnswerNestedTooDeepIsNotJson) {
    // The body has 400001 bytes, well under 1 MiB, so it is the depth and not the size that is
    // reported.
    server().add_fault({{"match", "/api/auth/local"}, {"body", nested(200000)}});
    const SignInOutcome outcome = sign_in(server().url(), direct, server().user(), server().password());
    EXPECT_EQ(outcome.kind, SignInOutcome::Kind::NotJson);
}

TEST_F(AnswerLimits, SignInAnswerPastOneMebibyteIsCutOff) {
    server().add_fault({{"match", "/api/auth/local"}, {"body_bytes", 8 * 1024 * 1024}});
    const SignInOutcome outcome = sign_in(server().url(), direct, server().user(), server().password());
    EXPECT_EQ(outcome.kind, SignInOutcome::Kind::TooLarge);
    EXPECT_THAT(outcome.error, HasSubstr("größer als 1 MiB"));
    // The part received before the cut is not handed on.
    EXPECT_TRUE(outcome.body.empty());
}

TEST_F(AnswerLimits, AnswerOfExactlyOneMebibyteStillComes) {
    // The limit is inclusive: an answer of this very size is delivered whole.
    server().add_fault({{"match", "find-by-qrcode"}, {"body_bytes", static_cast<long long>(kMaxAnswerBytes)}});
    HttpClient client(direct);
    const HttpResponse response = client.get(server().url() + "/api/qr-codes/find-by-qrcode/x");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body.size(), kMaxAnswerBytes);
}

TEST_F(AnswerLimits, EndlessAnswerEndsAsTooLargeNotAsTimeout) {
    server().add_fault({{"match", "find-by-qrcode"}, {"endless_body", true}});
    // The time limit is generous so that the size limit has to end the transfer first.
    HttpClient client(direct, std::chrono::seconds(60));
    try {
        client.get(server().url() + "/api/qr-codes/find-by-qrcode/x");
        FAIL() << "an endless answer came back";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge) << e.what();
    }
}

TEST_F(AnswerLimits, LookUpAndCreationReportTheSizeAndTheDepth) {
    // With "times" at 1 the rule serves a single request, which leaves the next look-up to the
    // rule added after it.
    server().add_fault({{"match", "find-by-qrcode"}, {"endless_body", true}, {"times", 1}});
    HttpClient client(direct);
    try {
        qr::look_up(client, server().url(), server().token(), "code-1");
        FAIL();
    } catch (const qr::LookupFailure& e) {
        EXPECT_THAT(e.what(), HasSubstr("größer als 1 MiB"));
    }

    // Only 201 bytes long, so this reaches the depth check and not the size check; it works as
    // long as kMaxJsonDepth is below 100.
    server().add_fault({{"match", "find-by-qrcode"}, {"body", nested(100)}, {"times", 1}});
    try {
        qr::look_up(client, server().url(), server().token(), "code-1");
        FAIL();
    } catch (const qr::LookupFailure& e) {
        EXPECT_THAT(e.what(), HasSubstr("kein JSON"));
    }

    // "/api/qr-codes" is also the start of the look-up path, so the method narrows the rule to the
    // creation. Unlike look_up, send_creation lets the HttpError through unchanged.
    server().add_fault({{"match", "/api/qr-codes"}, {"method", "POST"}, {"body_bytes", 3 * 1024 * 1024}});
    try {
        qr::send_creation(client, server().url(), server().token(), "code-2");
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge);
    }
}

}  // namespace
}  // namespace velmora
