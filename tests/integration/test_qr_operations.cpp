// The detail screen's QR code operations on the core: the creation and the manual refresh pass,
// against the stand-in server, with config.ini, token.txt and the QR codes file in a temporary
// folder and real locks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/storage/file_lock.h"
#include "core/refresh/manual_refresh.h"
#include "core/refresh/qr_creation.h"
#include "core/server/qr_exchanges.h"
#include "core/text/uuid.h"
#include "support/named_rows.h"
#include "support/other_user.h"
#include "support/sample_files.h"
#include "support/server_test.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using nlohmann::json;
using ::testing::ElementsAre;
using velmora::testing::read_file;
using velmora::testing::write_file;

const std::string& kHeader = testing::kQrCodesHeaderLine;
const std::string kOwner = "3f1c2a9e-8b7d-4c1e-9a2f-5d6e7f8a9b01";
const std::string kStart = "Manuelle Aktualisierung der qrcodes.csv...";
const std::string kDone = "Manuelle Aktualisierung abgeschlossen.";
const std::string kLookupError = "Fehler beim Abrufen der aktualisierten Daten für ";
const std::string kGeneral = "Fehler bei der manuellen Aktualisierung der qrcodes.csv: ";

// The defaults describe a code that has never been used, as a creation writes it.
std::string row(const std::string& code, const std::string& use_date = "kein Aktualisierungsdatum",
                const std::string& status = "gültig") {
    return code + ";" + kOwner + ";2024-01-02T03:04:05.000Z;" + use_date + ";" + status + "\r\n";
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Every test has its own folder with config.ini, token.txt and a QR codes file of only the header,
// while the server is shared by the suite. Printed lines collect in lines_, calls of the manual
// pass's callbacks in shown_.
class QrOperations : public testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        write_file(file("config.ini"), testing::config_ini({.url = server().url(),
                                                            .path_qrcodes = file("qrcodes.csv").string(),
                                                            .more = "[USER]\nusername = demo\n"}));
        // The blank and the newline are deliberate: the Authorization header is later expected to
        // carry the bare token, so the reader has to trim.
        write_file(file("token.txt"), " " + server().token() + "\n");
        write_file(file("qrcodes.csv"), kHeader);
    }
    // An armed lock failure that no lock used up would otherwise hit the next test in this
    // process.
    void TearDown() override { file_lock::testing::fail_next_locks(0); }

    std::filesystem::path file(const std::string& name) const { return dir_.path() / name; }
    AppFiles files() const { return {file("config.ini"), file("token.txt")}; }
    qr_creation::Result create(const std::optional<std::string>& owner) const {
        return qr_creation::create_qr_code(files(), owner, kRequestTimeout);
    }

    // The manual pass with recording callbacks.
    void manual_pass() { manual_refresh::manual_update_qrcodes(files(), callbacks(), kRequestTimeout); }
    // The prefix tells which callback ran, so one list shows kind, text and order together. The
    // callbacks hold `this` and must not outlive the test object.
    manual_refresh::Callbacks callbacks() {
        manual_refresh::Callbacks c;
        c.lookup_failed = [this](const std::string& m) { shown_.push_back("lookup: " + m); };
        c.lock_failed = [this](refresh::Stage s) {
            shown_.push_back(s == refresh::Stage::Read ? "locked: read" : "locked: rewrite");
        };
        c.failed = [this](const std::string& m) { shown_.push_back("failed: " + m); };
        return c;
    }
    std::string lookup_url(const std::string& code) const {
        return server().url() + "/api/qr-codes/find-by-qrcode/" + code;
    }

    testing::TempDir dir_;
    testing::CapturedLines lines_;
    std::vector<std::string> shown_;
};

TEST_F(QrOperations, CreationRegistersTheCodeAndAppendsItsRow) {
    const std::size_t before = server().codes().size();  // the suite shares one server
    ASSERT_EQ(create(kOwner), qr_creation::Result::Appended);

    const json codes = server().codes();
    ASSERT_EQ(codes.size(), before + 1);
    const std::string code = codes.back()["QRCode"];
    const std::string created = codes.back()["createdAt"];
    // The creation date in the row has to be the one the server answered with, not a time taken
    // locally.
    EXPECT_EQ(read_file(file("qrcodes.csv")),
              kHeader + code + ";" + kOwner + ";" + created + ";kein Aktualisierungsdatum;gültig\r\n");
    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["path"], "/api/qr-codes");
    // Compared as text, not as parsed JSON: the blanks after the colons and the escaped ü are part
    // of what is expected, although the file gets the ü as plain UTF-8.
    EXPECT_EQ(log[0]["body"], "{\"data\": {\"QRCode\": \"" + code + "\", \"Status\": \"g\\u00fcltig\"}}");
    EXPECT_EQ(log[0]["headers"]["Authorization"], "Bearer " + server().token());
    EXPECT_EQ(log[0]["headers"]["Content-Type"], "application/json");
    const auto printed = lines_.lines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], "Erfolgreich an die API gesendet.");
    EXPECT_TRUE(starts_with(printed[1], "Erfolgreich: {")) << printed[1];
    EXPECT_EQ(printed[2], "CreatedAt: " + created);
}

// The owner column stays in place but empty, so the row reads code;;date and the later columns do
// not shift.
TEST_F(QrOperations, CreationWithoutPersonWritesAnEmptyOwner) {
    ASSERT_EQ(create(std::nullopt), qr_creation::Result::Appended);
    const std::string code = server().codes().back()["QRCode"];
    EXPECT_TRUE(starts_with(read_file(file("qrcodes.csv")), kHeader + code + ";;")) << read_file(file("qrcodes.csv"));
}

// Three answers, three outcomes: an unwanted status is returned as Refused, a missing date as
// NoCreatedAt after the success lines were printed, and a body that is no JSON is thrown as
// CreationRefused. The file is checked once, after all three.
TEST_F(QrOperations, CreationRefusedOrWithoutCreatedAtWritesNothing) {
    // Even 201, a success in HTTP terms, counts as refused.
    server().add_fault({{"match", "/api/qr-codes"}, {"status", 201}, {"times", 1}});
    EXPECT_EQ(create(kOwner), qr_creation::Result::Refused);
    ASSERT_EQ(lines_.lines().size(), 1u);
    EXPECT_TRUE(starts_with(lines_.lines()[0], "Fehler: {")) << lines_.lines()[0];

    // Drops the line of the first creation, as the next check compares the complete output.
    lines_.clear();
    server().add_fault({{"match", "/api/qr-codes"}, {"json", {{"data", {{"attributes", {{"createdAt", nullptr}}}}}}}, {"times", 1}});
    EXPECT_EQ(create(kOwner), qr_creation::Result::NoCreatedAt);
    EXPECT_THAT(lines_.lines(), ElementsAre("Erfolgreich an die API gesendet.",
                                            "Erfolgreich: {\"data\":{\"attributes\":{\"createdAt\":null}}}"));

    server().add_fault({{"match", "/api/qr-codes"}, {"body", "kein JSON"}});
    EXPECT_THROW(create(kOwner), qr::CreationRefused);
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader);
}

TEST_F(QrOperations, CreationLockFailureAtTheAppendWritesNoRowButTheCodeIsRegistered) {
    const std::size_t before = server().codes().size();
    // The registration is held up long enough to make the append's lock fail, not the check's.
    server().add_fault({{"match", "/api/qr-codes"}, {"method", "POST"}, {"delay_ms", 300}, {"times", 1}});
    // The creation runs on its own thread so that this one can arm the lock failure while the
    // request is under way.
    auto creation = std::async(std::launch::async, [this] { return create(kOwner); });
    // Waits up to 2 seconds (200 times 10 ms) for the request to show in the server's log. By then
    // the check's lock is behind the creation, and the 300 ms delay leaves time to arm the failure
    // before the append asks for its lock.
    for (int i = 0; i < 200 && server().requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    file_lock::testing::fail_next_locks(1);
    // get() rethrows here what the creation threw on its own thread.
    EXPECT_THROW(creation.get(), LockException);
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader);
    // The registration is not taken back: the server knows a code that has no row in the file.
    EXPECT_EQ(server().codes().size(), before + 1);
}

// One way in which the QR codes file cannot take the row, with the kind of exception the creation
// must then throw.
struct RefusedFileCase {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> refuse;  // makes the QR codes file refuse the row
    bool lock_failure;   // a LockException rather than a FileError
    bool ordinary_user;  // where root would pass every permission check
};

class CreationRefusedFile : public QrOperations, public ::testing::WithParamInterface<RefusedFileCase> {};

// The order matters because a registered code cannot be undone by a failed append, as the test
// above shows. So the creation has to try the file first, and each of these obstacles must stop it
// with no request sent.
TEST_P(CreationRefusedFile, IsFoundBeforeTheServerRegistersAnything) {
    const RefusedFileCase& c = GetParam();
    testing::open_for_other_user(dir_.path());
    c.refuse(dir_.path());
    const std::filesystem::path qrcodes = file("qrcodes.csv");
    // Taken after `refuse`, which may have removed the file. Where it is missing it must still be
    // missing afterwards, so the check may not leave an empty file behind.
    const bool existed = std::filesystem::exists(qrcodes);
    const std::string before = existed ? read_file(qrcodes) : "";
    const std::size_t codes_before = server().codes().size();
    bool lock_failure = false, file_error = false;
    {
        // Lives only in this block, so the file is read back below under the test's own user
        // again.
        std::optional<testing::AsOrdinaryUser> ordinary;
        if (c.ordinary_user) ordinary.emplace();
        try {
            create(kOwner);
        } catch (const LockException&) {
            lock_failure = true;
        } catch (const FileError&) {
            file_error = true;
        }
    }
    EXPECT_EQ(lock_failure, c.lock_failure);
    // If nothing is thrown both flags stay false, and one of these two checks fails whichever kind
    // the case expects. An exception of another type leaves the test and fails it too.
    EXPECT_EQ(file_error, !c.lock_failure);
    EXPECT_TRUE(server().requests().empty()) << server().requests().dump();
    EXPECT_EQ(server().codes().size(), codes_before);
    EXPECT_EQ(std::filesystem::exists(qrcodes), existed);
    if (existed) {
        EXPECT_EQ(read_file(qrcodes), before);
    }
}

// The file is in turn not lockable, not parsable, not decodable, not writable, not creatable, and
// in a folder that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationRefusedFile,
    ::testing::Values(
        RefusedFileCase{"LockFails", [](const std::filesystem::path&) { file_lock::testing::fail_next_locks(1); }, true,
                        false},
        RefusedFileCase{"QuoteNeverClosed",
                        [](const std::filesystem::path& dir) { write_file(dir / "qrcodes.csv", kHeader + "\"offen;x;y\r\n"); },
                        false, false},
        RefusedFileCase{"NotUtf8",
                        [](const std::filesystem::path& dir) {
                            // The byte FC is ü in Latin-1 but can never occur in UTF-8. The escape
                            // ends by itself before the l, which is no hex digit.
                            write_file(dir / "qrcodes.csv", kHeader + "M\xfcller;x;y;z;w\r\n");
                        },
                        false, false},
        RefusedFileCase{"ReadOnlyForThisUser",
                        [](const std::filesystem::path& dir) {
                            using std::filesystem::perms;
                            // Takes away every write permission. Root would write all the same,
                            // hence the ordinary user in this case.
                            std::filesystem::permissions(dir / "qrcodes.csv",
                                                         perms::owner_read | perms::group_read | perms::others_read);
                        },
                        false, true},
        RefusedFileCase{"MissingInAFolderThatTakesNoFile",
                        [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "qrcodes.csv"); }, false,
                        true},
        RefusedFileCase{"MissingFolder",
                        [](const std::filesystem::path& dir) {
                            // Points the configuration at a folder "fehlt" that nobody creates.
                            // The qrcodes.csv from SetUp stays where it is, and the test checks
                            // that it is not written instead.
                            const std::string config = read_file(dir / "config.ini");
                            const std::string from = "path_qrcodes = " + (dir / "qrcodes.csv").string();
                            const std::size_t at = config.find(from);
                            write_file(dir / "config.ini", config.substr(0, at) + "path_qrcodes = " +
                                                               (dir / "fehlt" / "qrcodes.csv").string() +
                                                               config.substr(at + from.size()));
                        },
                        false, false}),
    velmora::testing::row_name);

// The token is needed before the request, so its absence ends the creation with nothing registered
// and no row written.
TEST_F(QrOperations, CreationWithoutTokenFileSendsNothing) {
    std::filesystem::remove(file("token.txt"));
    EXPECT_THROW(create(kOwner), FileError);
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader);
}

// One code of each kind: used on the server, unknown to it, and still valid. The unknown one
// stands in the middle, so the last look-up shows that a failure does not end the pass.
TEST_F(QrOperations, ManualPassReportsTheFailedCodeAndWritesTheOthers) {
    const std::string used = new_uuid(), missing = new_uuid(), valid = new_uuid();
    server().add_code(used, "verwendet", "", "2024-05-01T08:00:00.100Z");
    server().add_code(valid);
    write_file(file("qrcodes.csv"), kHeader + row(used) + row(missing) + row(valid));

    manual_pass();

    const std::string failure = kLookupError + missing + ": 404 Client Error: Not Found for url: " + lookup_url(missing);
    EXPECT_THAT(lines_.lines(), ElementsAre(kStart, failure, kDone));
    EXPECT_THAT(shown_, ElementsAre("lookup: " + failure));
    // Only the first row changes, taking date and status from the server. The row of the failed
    // look-up is kept as it was, not dropped.
    EXPECT_EQ(read_file(file("qrcodes.csv")),
              kHeader + row(used, "2024-05-01T08:00:00.100Z", "verwendet") + row(missing) + row(valid));
    // One request per row: the failed look-up is not repeated.
    EXPECT_EQ(server().requests().size(), 3u);
}

// None of the three codes is registered, so every look-up fails. The reports must follow the rows
// of the file, and with nothing fetched its content stays the same.
TEST_F(QrOperations, ManualPassGivesOneReportPerFailedCodeInRowOrder) {
    const std::string a = new_uuid(), b = new_uuid(), c = new_uuid();
    const std::string content = kHeader + row(a) + row(b) + row(c);
    write_file(file("qrcodes.csv"), content);
    manual_pass();
    ASSERT_EQ(shown_.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(starts_with(shown_[i], "lookup: " + kLookupError + std::vector{a, b, c}[i])) << shown_[i];
    }
    EXPECT_EQ(lines_.lines().back(), kDone);
    EXPECT_EQ(read_file(file("qrcodes.csv")), content);
}

// No rows means no look-ups, yet the pass still prints its opening and closing lines.
TEST_F(QrOperations, ManualPassOverHeaderOnlyFileAsksNothing) {
    manual_pass();
    EXPECT_THAT(lines_.lines(), ElementsAre(kStart, kDone));
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(read_file(file("qrcodes.csv")), kHeader);
}

// Unlike the creation, the manual pass lets no exception out for this: the error arrives through
// the `failed` callback and as a printed line. That line is the second and last, so the closing
// line is not printed.
TEST_F(QrOperations, ManualPassWithoutTokenFileFailsAndLeavesTheFile) {
    const std::string content = kHeader + row(new_uuid());
    write_file(file("qrcodes.csv"), content);
    std::filesystem::remove(file("token.txt"));
    manual_pass();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(starts_with(shown_[0], "failed: " + kGeneral + "token.txt")) << shown_[0];
    EXPECT_EQ(lines_.lines().size(), 2u);
    // Cuts off "failed: ", the 8 characters the recording callback put in front, to show that the
    // screen and the output get the same text.
    EXPECT_EQ(lines_.lines()[1], shown_[0].substr(8));
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(read_file(file("qrcodes.csv")), content);
}

// Blanks and a newline trim down to nothing. That is handled apart from a missing file: a printed
// line of its own, no callback and no closing line.
TEST_F(QrOperations, ManualPassWithEmptyTokenSendsNothing) {
    write_file(file("token.txt"), "  \n");
    write_file(file("qrcodes.csv"), kHeader + row(new_uuid()));
    manual_pass();
    EXPECT_THAT(lines_.lines(), ElementsAre(kStart, "Kein Token vorhanden, kann keine API-Anfragen durchführen."));
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(server().requests().empty());
}

// The pass takes the lock twice, to read the rows and to write the fetched states, and reports
// through lock_failed which of the two went wrong.
TEST_F(QrOperations, ManualPassLockFailures) {
    const std::string used = new_uuid(), missing = new_uuid();
    server().add_code(used, "verwendet");
    const std::string content = kHeader + row(used) + row(missing);
    write_file(file("qrcodes.csv"), content);

    // At the read: no request, no further line.
    file_lock::testing::fail_next_locks(1);
    manual_pass();
    EXPECT_THAT(shown_, ElementsAre("locked: read"));
    EXPECT_THAT(lines_.lines(), ElementsAre(kStart));
    EXPECT_TRUE(server().requests().empty());

    // At the rewrite (armed between the look-ups): the fetched state is lost, the closing line
    // follows.
    shown_.clear();
    lines_.clear();
    manual_refresh::Callbacks c = callbacks();
    // Replaces the recording callback, which is why no "lookup:" entry is expected below. It runs
    // when the look-up of `missing` fails, after the read has had its lock, so the next lock to
    // fail is the rewrite's.
    c.lookup_failed = [](const std::string&) { file_lock::testing::fail_next_locks(1); };
    manual_refresh::manual_update_qrcodes(files(), c, kRequestTimeout);
    EXPECT_THAT(shown_, ElementsAre("locked: rewrite"));
    // The opening line, the failed look-up and the closing line; the lock failure itself adds no
    // printed line.
    ASSERT_EQ(lines_.lines().size(), 3u);
    EXPECT_EQ(lines_.lines().back(), kDone);
    EXPECT_EQ(server().requests().size(), 2u);
    // The server reported `used` as "verwendet", but without the rewrite the row keeps its old
    // status.
    EXPECT_EQ(read_file(file("qrcodes.csv")), content);
}

}  // namespace
}  // namespace velmora
