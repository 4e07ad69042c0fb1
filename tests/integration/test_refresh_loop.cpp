// The refresh loop end to end: the stand-in server on 127.0.0.1, config.ini, token.txt and the
// QR codes file in a temporary folder, real locks, and a second process appending.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/storage/file_lock.h"
#include "core/server/http_client.h"
#include "core/records/qr_codes_file.h"
#include "core/refresh/refresh_loop.h"
#include "core/text/uuid.h"
#include "support/sample_files.h"
#include "support/standin_server.h"
#include "support/test_util.h"
#include "support/helper_process.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using nlohmann::json;
using namespace std::chrono_literals;
using velmora::testing::read_file;
using velmora::testing::StandinServer;
using velmora::testing::write_file;

// The tests compare these texts with the printed lines exactly or as a prefix, so a changed
// wording, umlaut or trailing space in the program's output fails them.
const std::string kStart = "Aktualisiere qrcodes.csv...";
const std::string kDone = "Aktualisierung abgeschlossen. Nächste Aktualisierung in 15 Minuten.";
const std::string kFileError = "Fehler beim Lesen/Schreiben der qrcodes.csv: ";
const std::string kLookupError = "Fehler beim Abrufen der aktualisierten Daten für ";
const std::string kNoToken = "Kein Token vorhanden, kann keine API-Anfragen durchführen.";
const std::string& kHeader = velmora::testing::kQrCodesHeaderLine;

// Builds one file line with five cells. The defaults give a code not yet used, and passing a date
// and a status gives the line expected after a refresh, so the same helper makes both input and
// expectation.
std::string row(const std::string& code, const std::string& use_date = qr_codes::kNoUseDate,
                const std::string& status = qr_codes::kValidStatus) {
    return code + ";owner-1;2024-01-02T03:04:05.000Z;" + use_date + ";" + status + "\r\n";
}

// Searching backwards from position 0 can only match at the very start, so a prefix further inside
// the text does not count.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Polls `done` every few milliseconds until it holds or `limit` has passed.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the clock, so it is evaluated at least once even with a
        // limit of zero.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Shared base of all suites here. The server lives as long as a suite, while the folder, the
// settings and the captured lines belong to the fixture object, which GoogleTest creates anew for
// each test.
class RefreshLoop : public ::testing::Test {
protected:
    // The derived suites inherit this function and the same static pointer. Each suite therefore
    // starts its own server, and the previous one is gone by then because its tear-down has reset
    // the pointer.
    static void SetUpTestSuite() { server_ = std::make_unique<StandinServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        settings_.files = {file("config.ini"), file("token.txt")};
        settings_.request_timeout = 3000ms;
        write_config(server().url(), "qrcodes.csv");
        write_file(file("token.txt"), server().token() + "\n");
        // Faults and logged requests would otherwise carry over from the test before, and many
        // tests count requests exactly. Added codes are not cleared here; the tests avoid clashes
        // by using new uuids.
        server().clear_faults();
        server().clear_requests();
    }

    // These hooks are set through free functions and outlive the fixture object. Resetting them
    // here also covers a test that left early through a failed ASSERT, which would otherwise leave
    // the gate shut or a lock failure armed for the next test.
    void TearDown() override {
        qr_codes::testing::set_before_write({});
        qr_codes::testing::reopen_rewrites();
        file_lock::testing::fail_next_locks(0);
    }

    static StandinServer& server() { return *server_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }

    // path_qrcodes names a file of the test's folder.
    void write_config(const std::string& url, const std::string& path_qrcodes) const {
        write_file(file("config.ini"),
                   velmora::testing::config_ini({.url = url, .path_qrcodes = file(path_qrcodes).string()}));
    }

    // Runs a single pass without the surrounding loop. Address and token are handed in directly,
    // so tests that use it do not depend on how the loop loads them or on its pause.
    void pass() { service::run_pass(settings_, server().url(), Proxies{}, server().token()); }
    std::vector<std::string> lines() const { return lines_.lines(); }
    static std::string lookup_url(const std::string& code) {
        return server().url() + "/api/qr-codes/find-by-qrcode/" + code;
    }

    service::LoopSettings settings_;

private:
    static std::unique_ptr<StandinServer> server_;
    velmora::testing::TempDir dir_;
    velmora::testing::CapturedLines lines_;
};

std::unique_ptr<StandinServer> RefreshLoop::server_;

TEST_F(RefreshLoop, PassWritesUsedStatesAndReportsEachFailedLookUp) {
    const std::string used = new_uuid(), caps = new_uuid(), valid = new_uuid(), missing = new_uuid(),
                      kept = new_uuid();
    server().add_code(used, "verwendet", "", "2024-03-01T08:00:00.100Z");
    // The status is recognised in capitals too, and the file must afterwards hold the server's own
    // spelling, not a normalised one.
    server().add_code(caps, "VERWENDET", "", "2024-03-02T09:00:00.200Z");
    server().add_code(valid, "g\u00fcltig");
    server().add_code(kept, "g\u00fcltig");  // the server forgot; the file keeps the code used
    const std::string kept_row = row(kept, "2024-02-01T00:00:00.000Z", "verwendet");
    write_file(file("qrcodes.csv"), kHeader + row(used) + row(caps) + row(missing) + row(valid) + kept_row);

    pass();

    // Only the failed look-up gets a line of its own; updated and unchanged codes are silent. The
    // failure does not keep the codes after it from being asked.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           kStart,
                           kLookupError + missing + ": 404 Client Error: Not Found for url: " + lookup_url(missing),
                           kDone}));
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader + row(used, "2024-03-01T08:00:00.100Z", "verwendet") +
                                            row(caps, "2024-03-02T09:00:00.200Z", "VERWENDET") + row(missing) +
                                            row(valid) + kept_row);
    const json log = server().requests();
    // Five rows give five requests in file order. The code already marked as used is asked as
    // well, and the server's different answer does not turn it back.
    ASSERT_EQ(log.size(), 5u);
    const std::vector<std::string> order = {used, caps, missing, valid, kept};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(log[i]["path"], "/api/qr-codes/find-by-qrcode/" + order[i]);
        EXPECT_EQ(log[i]["headers"]["Authorization"], "Bearer " + server().token());
    }
    EXPECT_FALSE(service::is_updating);
}

TEST_F(RefreshLoop, AnswerWithoutDataEndsThePassWithoutWritingAnything) {
    const std::string used = new_uuid(), broken = new_uuid(), after = new_uuid();
    server().add_code(used, "verwendet");
    server().add_code(broken);
    server().add_code(after, "verwendet");
    // The answer arrives as proper JSON but has no "data" key, which is treated as a file error
    // for the whole pass and not as a failed look-up of one code.
    server().add_fault({{"match", broken}, {"json", {{"error", "kaputt"}}}});
    const std::string before = kHeader + row(used) + row(broken) + row(after);
    write_file(file("qrcodes.csv"), before);

    pass();

    const auto printed = lines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], kStart);
    EXPECT_TRUE(starts_with(printed[1], kFileError)) << printed[1];
    EXPECT_EQ(printed[2], kDone);
    // The first code had already been answered as used, yet its row is unchanged: fetched states
    // are held back until all look-ups are through, and an aborted pass drops them.
    EXPECT_EQ(read_file(file("qrcodes.csv")), before);
    EXPECT_EQ(server().requests().size(), 2u);  // the pass ended at the broken answer
}

struct MalformedCase {
    const char* name;
    json answer;     // the answer to the middle of three codes; the other two are used
    bool ends_pass;  // true: nothing of the pass is written
};

class MalformedAnswer : public RefreshLoop, public ::testing::WithParamInterface<MalformedCase> {};

// The odd code sits between two used ones on purpose. The first shows whether states fetched
// earlier are kept or dropped, and the last shows whether the pass went on after the odd answer.
TEST_P(MalformedAnswer, AmongGoodOnesEndsThePassOnlyWhereTheStateRuleCannotRead) {
    const MalformedCase& c = GetParam();
    const std::string first = new_uuid(), odd = new_uuid(), last = new_uuid();
    server().add_code(first, "verwendet", "", "2024-03-01T08:00:00.100Z");
    server().add_code(odd);
    server().add_code(last, "verwendet", "", "2024-03-03T08:00:00.300Z");
    server().add_fault({{"match", odd}, {"json", c.answer}});
    const std::string before = kHeader + row(first) + row(odd) + row(last);
    write_file(file("qrcodes.csv"), before);

    pass();

    const auto printed = lines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], kStart);
    EXPECT_EQ(printed[2], kDone);
    if (c.ends_pass) {
        EXPECT_TRUE(starts_with(printed[1], kFileError)) << printed[1];
        EXPECT_EQ(read_file(file("qrcodes.csv")), before);
        // Two requests mean that the third code was never asked; a pass that goes on makes three.
        EXPECT_EQ(server().requests().size(), 2u);
    } else {
        // Here the state itself was readable and only the date was not text, so the code is
        // reported and its row stays as it was, while both neighbours are written.
        EXPECT_EQ(printed[1], kLookupError + odd + ": \"updatedAt\" in der Antwort des Servers ist kein Text");
        EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader + row(first, "2024-03-01T08:00:00.100Z", "verwendet") + row(odd) +
                                                row(last, "2024-03-03T08:00:00.300Z", "verwendet"));
        EXPECT_EQ(server().requests().size(), 3u);
    }
}

// Builds an answer that is complete except for the type of the date, so a case can vary that one
// value.
json used_answer(json updated_at) {
    return {{"data", {{"id", 1}, {"attributes", {{"Status", "verwendet"}, {"updatedAt", std::move(updated_at)}}}}}};
}

// A date that is present but a number or null fails only its own code. A date key that is absent
// altogether ends the pass, as does a status that is not text or a missing "attributes" object.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedAnswer,
    ::testing::Values(MalformedCase{"UpdatedAtNumber", used_answer(1709280000), false},
                      MalformedCase{"UpdatedAtNull", used_answer(nullptr), false},
                      MalformedCase{"StatusNumber", {{"data", {{"attributes", {{"Status", 3}}}}}}, true},
                      MalformedCase{"NoAttributes", {{"data", {{"id", 1}}}}, true},
                      MalformedCase{"UsedWithoutUpdatedAt", {{"data", {{"attributes", {{"Status", "verwendet"}}}}}}, true}),
    velmora::testing::row_name);

TEST_F(RefreshLoop, HostileCellStaysInsideTheLookUpPath) {
    const std::string hostile = "../../../users/me?x=1";
    write_file(file("qrcodes.csv"), kHeader + row(hostile));

    pass();

    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u);
    // Each slash becomes %2F, the question mark %3F and the equals sign %3D, while the dots stay.
    // The cell thus remains one path segment and can neither climb to another route nor start a
    // query.
    EXPECT_EQ(log[0]["target"], "/api/qr-codes/find-by-qrcode/..%2F..%2F..%2Fusers%2Fme%3Fx%3D1");
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader + row(hostile));
}

// The optional separates a missing file from an empty one: without a value no file is created,
// while an empty string creates a file of zero bytes.
struct ShapeCase {
    const char* name;
    std::optional<std::string> content;  // no value: no file
    bool fails;
    bool asks;  // whether the pass asks the server at all
};

class RefreshFileShape : public RefreshLoop, public ::testing::WithParamInterface<ShapeCase> {};

// Whatever the shape, the pass must neither change the bytes of an existing file nor create one
// that was missing.
TEST_P(RefreshFileShape, LeavesTheFileAsItWas) {
    const ShapeCase& c = GetParam();
    if (c.content) write_file(file("qrcodes.csv"), *c.content);

    pass();

    const auto printed = lines();
    if (c.fails) {
        // Look-up failure lines may come first; the file error is the one before the last line.
        ASSERT_GE(printed.size(), 3u);
        EXPECT_EQ(printed.front(), kStart);
        EXPECT_TRUE(starts_with(printed[printed.size() - 2], kFileError)) << printed[printed.size() - 2];
        EXPECT_EQ(printed.back(), kDone);
    } else {
        EXPECT_EQ(printed, (std::vector<std::string>{kStart, kDone}));
    }
    if (c.content) {
        EXPECT_EQ(read_file(file("qrcodes.csv")), *c.content);
    } else {
        EXPECT_FALSE(std::filesystem::exists(file("qrcodes.csv")));
    }
    // Compares two truth values: the log must be empty exactly when the case says that the server
    // is not asked.
    EXPECT_EQ(server().requests().empty(), !c.asks);
}

// A file with only a header is a normal pass with nothing to do, whereas an empty file is an
// error. In the case with too many fields, a good row comes before one with six cells under five
// columns, so a request goes out before the pass fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshFileShape,
    ::testing::Values(ShapeCase{"HeaderOnly", kHeader, false, false}, ShapeCase{"Empty", "", true, false},
                      ShapeCase{"RowWithMoreFieldsThanTheHeader",
                                kHeader + row("5f1e-unbekannt") + "x;o;c;d;s;zuviel\r\n", true, true},
                      ShapeCase{"NoUuidColumn", "Code;UseDate;Status\r\nx;d;s\r\n", true, false},
                      ShapeCase{"Missing", std::nullopt, true, false}),
    velmora::testing::row_name);

// The expected lines are the complete output, so an empty list demands that the loop ends without
// printing anything.
struct StartCase {
    const char* name;
    bool config_complete;
    std::optional<std::string> token;  // no value: no token.txt
    std::vector<std::string> expected;
};

class RefreshLoopStart : public RefreshLoop, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RefreshLoopStart, EndsTheLoopBeforeAnyRequest) {
    const StartCase& c = GetParam();
    // Replaces the complete file from SetUp with one that has an address but no path to the QR
    // codes file.
    if (!c.config_complete) write_file(file("config.ini"), "[API]\nurl = " + server().url() + "\n");
    if (c.token) {
        write_file(file("token.txt"), *c.token);
    } else {
        // SetUp has already written a valid token, so the file must be removed to get the case
        // without one.
        std::filesystem::remove(file("token.txt"));
    }
    // A row is waiting to be looked up, so an empty request log shows that no pass began and not
    // merely that there was nothing to ask.
    write_file(file("qrcodes.csv"), kHeader + row(new_uuid()));
    bool paused = false;
    // The comma expression records the call and then returns false, which ends the loop. If the
    // loop wrongly got as far as a pause, the test would fail on the flag instead of running on.
    settings_.pause = [&](std::chrono::seconds) { return paused = true, false; };

    service::update_qrcodes(settings_);

    EXPECT_EQ(lines(), c.expected);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(service::is_updating);
    EXPECT_TRUE(server().requests().empty());
}

// A missing token file prints two lines, a file of nothing but white space only the second one, so
// blank content counts as no token.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshLoopStart,
    ::testing::Values(StartCase{"NoTokenFile", true, std::nullopt, {"Token-Datei nicht gefunden.", kNoToken}},
                      StartCase{"BlankTokenFile", true, " \r\n\t", {kNoToken}},
                      StartCase{"IncompleteConfig", false, "abc", {}}),
    velmora::testing::row_name);

TEST_F(RefreshLoop, LoopKeepsAddressAndTokenButReadsThePathAnewEveryPass) {
    const std::string first = new_uuid(), second = new_uuid();
    server().add_code(first, "verwendet", "", "2024-04-01T00:00:00.000Z");
    server().add_code(second, "verwendet", "", "2024-04-02T00:00:00.000Z");
    write_file(file("qrcodes.csv"), kHeader + row(first));
    write_file(file("andere.csv"), kHeader + row(second));
    const std::string token = server().token();

    std::vector<std::chrono::seconds> pauses;
    std::vector<bool> flag_in_pause;
    // The pause runs between passes on the loop's own thread, which makes it the place to change
    // the files without a race. It returns true the first time and false the second, so exactly
    // two passes run.
    settings_.pause = [&](std::chrono::seconds length) {
        pauses.push_back(length);
        flag_in_pause.push_back(service::is_updating);
        write_config("http://127.0.0.1:1", "andere.csv");  // a new address must not be used
        write_file(file("token.txt"), "ein-neuer-token");
        return pauses.size() < 2;
    };

    service::update_qrcodes(settings_);

    EXPECT_EQ(lines(), (std::vector<std::string>{kStart, kDone, kStart, kDone}));
    // 900 seconds are the 15 minutes announced in the closing line, so the two must change
    // together.
    EXPECT_EQ(pauses, (std::vector<std::chrono::seconds>{900s, 900s}));
    EXPECT_EQ(flag_in_pause, (std::vector<bool>{false, false}));
    // The second pass went to the other file, so this one still holds the result of the first
    // pass.
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader + row(first, "2024-04-01T00:00:00.000Z", "verwendet"));
    EXPECT_EQ(read_file(file("andere.csv")), kHeader + row(second, "2024-04-02T00:00:00.000Z", "verwendet"));
    const json log = server().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1]["path"], "/api/qr-codes/find-by-qrcode/" + second);
    // The second request reached the original server with the original token although both files
    // had been replaced in the pause.
    EXPECT_EQ(log[1]["headers"]["Authorization"], "Bearer " + token);
}

TEST_F(RefreshLoop, LockFailureAtTheReadEndsThePassBeforeAnyRequest) {
    const std::string before = kHeader + row(new_uuid());
    write_file(file("qrcodes.csv"), before);
    // The first lock taken in a pass is the one for reading, so a single armed failure hits the
    // read.
    file_lock::testing::fail_next_locks(1);

    pass();

    const auto printed = lines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_TRUE(starts_with(printed[1], kFileError + "Die Datei " + file("qrcodes.csv").string() + " konnte nicht gesperrt werden"))
        << printed[1];
    EXPECT_EQ(read_file(file("qrcodes.csv")), before);
    EXPECT_TRUE(server().requests().empty());
}

// The look-ups succeed or fail as usual here; what must be lost is the used state already fetched,
// because it could not be written under the lock.
TEST_F(RefreshLoop, LockFailureAtTheRewriteDropsTheFetchedStates) {
    const std::string used = new_uuid(), missing = new_uuid();
    server().add_code(used, "verwendet");
    const std::string before = kHeader + row(used) + row(missing);
    write_file(file("qrcodes.csv"), before);
    // The failure line of the last code comes after the read and before the rewrite.
    std::vector<std::string> printed;
    // Arming the failure at the start would hit the read. The missing code is the last row, so
    // when its failure line is printed the read lock is over and the next lock is that of the
    // rewrite. The lines are collected here because this sink takes the place of the fixture's.
    const LineSink previous = set_line_sink([&](const std::string& line) {
        if (starts_with(line, kLookupError)) file_lock::testing::fail_next_locks(1);
        printed.push_back(line);
    });
    pass();
    // The sink refers to a local vector, so the previous one has to be back before this function
    // ends.
    set_line_sink(previous);

    ASSERT_EQ(printed.size(), 4u);
    EXPECT_TRUE(starts_with(printed[1], kLookupError + missing)) << printed[1];
    EXPECT_TRUE(starts_with(printed[2], kFileError)) << printed[2];
    EXPECT_EQ(read_file(file("qrcodes.csv")), before);
}

TEST_F(RefreshLoop, LookUpBeyondTheTimeLimitCountsAsAFailedLookUp) {
    const std::string slow = new_uuid(), used = new_uuid();
    server().add_code(slow, "verwendet");
    server().add_code(used, "verwendet", "", "2024-05-01T00:00:00.000Z");
    server().add_fault({{"match", slow}, {"delay_ms", 2000}, {"times", 1}});
    write_file(file("qrcodes.csv"), kHeader + row(slow) + row(used));
    // The held answer takes 2000 ms against a limit of 300 ms, so the first look-up times out by a
    // wide margin. The fault applies once, and the next code is still answered within the limit.
    settings_.request_timeout = 300ms;

    pass();

    const auto printed = lines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_TRUE(starts_with(printed[1], kLookupError + slow + ": Zeitlimit")) << printed[1];
    EXPECT_EQ(read_file(file("qrcodes.csv")),
              kHeader + row(slow) + row(used, "2024-05-01T00:00:00.000Z", "verwendet"));
}

TEST_F(RefreshLoop, RowAppendedByAnotherProcessDuringThePassSurvivesTheRewrite) {
    const std::string used = new_uuid(), valid = new_uuid(), appended = new_uuid();
    server().add_code(used, "verwendet", "", "2024-06-01T00:00:00.000Z");
    server().add_code(valid);
    // The first look-up is held by the server while the other process appends.
    server().add_fault({{"match", used}, {"delay_ms", 1000}, {"times", 1}});
    write_file(file("qrcodes.csv"), kHeader + row(used) + row(valid));

    std::thread refresh([&] { pass(); });
    // A logged request proves that the file has been read and that the pass now waits for the
    // first answer, which is the moment at which an append could be lost.
    const bool asked = wait_until([&] { return !server().requests().empty(); });
    const bool flag_during_pass = service::is_updating;
    // If no request came, the other process is not started and -1 stands for that, so the thread
    // can still be joined before the test reports the failure.
    const int appender = asked ? velmora::testing::run_helper("qr_appender",
                                                              {file("qrcodes.csv").string(), appended, "owner-2",
                                                               "2024-06-02T00:00:00.000Z", qr_codes::kNoUseDate,
                                                               qr_codes::kValidStatus},
                                                              10000ms)
                               : -1;
    // With still only one request logged, the second look-up has not begun, so the append finished
    // before the rewrite could start.
    const bool appended_during_look_ups = server().requests().size() == 1;
    // Must come before the first ASSERT: leaving the function with a thread that is still joinable
    // would terminate the whole test program.
    refresh.join();

    ASSERT_TRUE(asked);
    EXPECT_TRUE(flag_during_pass);
    EXPECT_EQ(appender, 0);
    ASSERT_TRUE(appended_during_look_ups) << "the append came too late to test anything";
    EXPECT_EQ(lines(), (std::vector<std::string>{kStart, kDone}));
    // The appended row was not in the content read at the start, so it only survives if the
    // rewrite takes the file as it is by then and merges the fetched states into it.
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader + row(used, "2024-06-01T00:00:00.000Z", "verwendet") + row(valid) +
                                            appended + ";owner-2;2024-06-02T00:00:00.000Z;" +
                                            qr_codes::kNoUseDate + ";" + qr_codes::kValidStatus + "\r\n");
    EXPECT_FALSE(service::is_updating);
}

TEST_F(RefreshLoop, ShutdownWaitsForAWriteInProgressAndKeepsLaterOnesFromStarting) {
    const std::string used = new_uuid();
    server().add_code(used, "verwendet", "", "2024-07-01T00:00:00.000Z");
    const std::string before = kHeader + row(used);
    const std::string after = kHeader + row(used, "2024-07-01T00:00:00.000Z", "verwendet");

    // A write held inside the gate: shutdown cannot take the gate until it has finished.
    write_file(file("qrcodes.csv"), before);
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    // The hook stops the writer inside the gate and reports that it got there. Its own wait ends
    // after five seconds, so the writer thread goes on even if it is never released.
    qr_codes::testing::set_before_write([&] {
        entered.set_value();
        released.wait_for(5s);
    });
    std::thread writer([&] { pass(); });
    const bool writing = entered.get_future().wait_for(5s) == std::future_status::ready;
    // The writer is still held, so this short wait must run out and return false.
    const bool taken_while_writing = service::wait_for_rewrite(50ms);
    release.set_value();
    // Once the write is finished the gate can be taken, and it stays taken after the call, which
    // the second half of the test relies on.
    const bool taken_after_write = service::wait_for_rewrite(5000ms);
    writer.join();
    ASSERT_TRUE(writing);
    EXPECT_FALSE(taken_while_writing);
    EXPECT_TRUE(taken_after_write);
    // A second run of the hook would set the same promise again and throw, so it has to go before
    // the next pass.
    qr_codes::testing::set_before_write({});
    EXPECT_EQ(read_file(file("qrcodes.csv")), after);

    // After shutdown has begun, a pass still asks the server but never truncates the file.
    write_file(file("qrcodes.csv"), before);
    // Drops the first pass's request, so that the wait below can only be satisfied by the late
    // one.
    server().clear_requests();
    std::atomic<bool> finished{false};
    std::thread late([&] {
        pass();
        finished = true;
    });
    const bool asked = wait_until([&] { return !server().requests().empty(); });
    // Gives the pass time to get from its look-up to the rewrite, where it should now be stuck.
    std::this_thread::sleep_for(300ms);
    // Both parts are needed: the pass has not returned, and the file still has its old content, so
    // it was neither rewritten nor emptied.
    const bool blocked = !finished && read_file(file("qrcodes.csv")) == before;
    // Has to come before the join, since the late pass is waiting for this gate. Once it opens,
    // the pass completes its write, as the last check shows.
    qr_codes::testing::reopen_rewrites();
    late.join();

    EXPECT_TRUE(asked);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(read_file(file("qrcodes.csv")), after);
}

}  // namespace
}  // namespace velmora
