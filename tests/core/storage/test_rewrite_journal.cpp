// The rewrite journal: what counts as a complete journal, that every operation taking the lock
// replays a complete one or drops a torn one, and that a rewrite keeps its journal on disk from
// before the file is emptied until the new content is.
#include "core/storage/rewrite_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/storage/file_lock.h"
#include "core/records/person_records.h"
#include "core/records/qr_codes_file.h"
#include "support/named_rows.h"
#include "support/other_user.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using ::testing::HasSubstr;
using velmora::testing::CapturedLines;
using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;
namespace pr = person_records;
namespace journal = rewrite_journal;

const std::string kNew = "UUID;Anrede\r\nu-1;Frau\r\nu-2;Herr\r\n";

// One journal text and what content_of must make of it. nullopt means the journal does not count,
// which differs from an empty string: that is a complete journal for an empty file.
struct ContentCase {
    const char* name;
    std::string journal;
    std::optional<std::string> content;
};

class JournalContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(JournalContent, CountsOnlyWhenHeaderLengthAndChecksumHold) {
    const auto content = journal::content_of(GetParam().journal);
    // An assertion, so that the optionals below are dereferenced only when both hold a value.
    ASSERT_EQ(content.has_value(), GetParam().content.has_value());
    if (content) {
        EXPECT_EQ(std::string(*content), *GetParam().content);
    }
}

std::string whole(const std::string& content) { return journal::header_for(content) + content; }

// Relies on the header ending in 16 checksum digits right before the first line feed. The result
// differs from the input only while the checksum contains a letter.
std::string upper_case_checksum(std::string text) {
    const std::size_t end = text.find('\n');
    for (std::size_t i = end - 16; i < end; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

// Counts from 1 for the last byte, so from_end must lie between 1 and the text's size. The length
// stays the same, which leaves the checksum to notice the change: flipped(whole(kNew), 5) turns
// the "e" of the last "Herr" into "d".
std::string flipped(std::string text, std::size_t from_end) {
    text[text.size() - from_end] ^= 0x01;
    return text;
}

// A header reads "velmora-rewrite 33 ", 16 lower-case hex digits and a line feed, with 33 being
// the size of kNew. The leading-zero case drops the first 16 characters, the name and its space,
// and puts "velmora-rewrite 0" in front, giving 033: the same number, yet refused. The upper-case
// checksum is refused too, so a spelling that merely means the same is not enough. A journal
// marked completed yields no content either, and so is not replayed.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalContent,
    ::testing::Values(ContentCase{"Whole", whole(kNew), kNew},
                      ContentCase{"WholeEmptyContent", whole(""), std::string()},
                      ContentCase{"CutShort", whole(kNew).substr(0, whole(kNew).size() - 1), std::nullopt},
                      ContentCase{"OnlyTheHeader", journal::header_for(kNew), std::nullopt},
                      ContentCase{"OneBitChanged", flipped(whole(kNew), 5), std::nullopt},
                      ContentCase{"LongerThanStated", whole(kNew) + "x", std::nullopt},
                      ContentCase{"HeaderCutShort", whole(kNew).substr(0, 10), std::nullopt},
                      ContentCase{"Empty", "", std::nullopt},
                      ContentCase{"NotAJournal", "UUID;Anrede\r\n" + kNew, std::nullopt},
                      ContentCase{"ChecksumNotHex",
                                  "velmora-rewrite " + std::to_string(kNew.size()) + " zzzzzzzzzzzzzzzz\n" + kNew,
                                  std::nullopt},
                      ContentCase{"ChecksumInUpperCase", upper_case_checksum(whole(kNew)), std::nullopt},
                      ContentCase{"LengthWithLeadingZero",
                                  "velmora-rewrite 0" + journal::header_for(kNew).substr(16) + kNew, std::nullopt},
                      ContentCase{"MarkedCompleted", journal::completed_header_for(kNew) + kNew, std::nullopt}),
    velmora::testing::row_name);

TEST(JournalCompleted, OnlyTheMarkedWholeJournalCountsAsCompleted) {
    const std::string marked = journal::completed_header_for(kNew) + kNew;
    EXPECT_TRUE(journal::is_completed(marked));
    EXPECT_FALSE(journal::is_completed(whole(kNew)));
    // The mark alone is not enough: a marked journal that lost its last byte, or has one changed
    // byte in its content, is not completed.
    EXPECT_FALSE(journal::is_completed(marked.substr(0, marked.size() - 1)));
    EXPECT_FALSE(journal::is_completed(flipped(marked, 3)));
    // One byte apart from the journal it marks.
    ASSERT_EQ(marked.size(), whole(kNew).size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < marked.size(); ++i) differing += marked[i] != whole(kNew)[i];
    // Equal size and a single differing byte mean that a journal can be marked in place by
    // overwriting one byte, without moving the content behind it.
    EXPECT_EQ(differing, 1u);
}

// One file kind with its operations; each takes the lock and must replay first.
struct Operation {
    const char* name;
    // Picks the sample content and the loader used to check the result; it must match the kind of
    // file that run works on.
    bool persons;
    std::function<void(const std::filesystem::path&)> run;
};

// The quoted cell contains the delimiter, so the content comes back right only if it is restored
// byte for byte and then parsed as CSV.
const std::string kPersons = "UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl\r\n"
                             "u-anna;Frau;Anna;Müller;Lindenweg;3;Wendmar;12345\r\n"
                             "u-bernd;Herr;Bernd;Schäfer;\"Am Markt; Hof\";1;Wendmar;12345\r\n";
const std::string kCodes = "UUID;Owner;Created;UseDate;Status\r\n"
                           "c-1;u-anna;2024-05-01T10:00:00.000Z;kein Aktualisierungsdatum;gültig\r\n"
                           "c-2;u-anna;2024-05-02T10:00:00.000Z;kein Aktualisierungsdatum;gültig\r\n";

class ReplayByEveryOperation : public ::testing::TestWithParam<Operation> {
protected:
    // The order of these members matters: file is built from dir, and journal_file from file.
    TempDir dir;
    std::filesystem::path file = dir / "daten.csv";
    std::filesystem::path journal_file = journal::path_for(file);
    const std::string& content() const { return GetParam().persons ? kPersons : kCodes; }
};

TEST_P(ReplayByEveryOperation, CompleteJournalIsReplayedBeforeTheOperation) {
    // The writer died half-way through the in-place write.
    write_file(file, content().substr(0, content().size() / 2));
    write_file(journal_file, whole(content()));
    // Has to exist before the operation runs, as it collects the lines that the replay reports.
    CapturedLines lines;
    GetParam().run(file);
    // Checked before the loads below, which take the lock themselves and would replay a journal
    // the operation had left behind.
    EXPECT_FALSE(std::filesystem::exists(journal_file));
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_THAT(lines.lines().front(), HasSubstr("wiederhergestellt"));
    EXPECT_THAT(lines.lines().front(), HasSubstr(file.string()));
    // Nothing of the journal's content is lost.
    std::vector<std::string> uuids;
    if (GetParam().persons) {
        const auto table = pr::load(file);
        for (std::size_t i = 0; i < table.rows.size(); ++i) uuids.emplace_back(table.rows[i][0]);
    } else {
        for (const auto& row : qr_codes::load(file).rows) uuids.push_back(row.at(0));
    }
    if (GetParam().persons) {
        // A superset, because the append operations add a row of their own. What counts is that no
        // row of the journal is missing, including those in the half that was cut from the file.
        EXPECT_THAT(uuids, ::testing::IsSupersetOf({"u-anna", "u-bernd"}));
    } else {
        EXPECT_THAT(uuids, ::testing::IsSupersetOf({"c-1", "c-2"}));
    }
}

TEST_P(ReplayByEveryOperation, TornJournalIsRemovedAndTheFileLeftAlone) {
    // The writer died while writing the journal: the file was never emptied.
    write_file(file, content());
    // Both sample contents have a three-digit size, so the header takes 37 bytes and 40 bytes keep
    // it whole with three bytes of content behind it. The journal is thus refused for its length,
    // not for a broken header.
    write_file(journal_file, whole(content()).substr(0, 40));
    CapturedLines lines;
    GetParam().run(file);
    EXPECT_FALSE(std::filesystem::exists(journal_file));
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_THAT(lines.lines().front(), HasSubstr("Unvollständige Sicherungskopie"));
    EXPECT_THAT(lines.lines().front(), HasSubstr("unverändert"));
}

// Reading operations are listed beside writing ones because a reader, too, can be the first to
// arrive after a crash. An operation added here must keep the existing UUIDs, or the superset
// check above fails for a reason unrelated to the replay.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayByEveryOperation,
    ::testing::Values(
        Operation{"PersonsLoad", true, [](const auto& f) { pr::load(f); }},
        Operation{"PersonsLookUp", true, [](const auto& f) { pr::find_record(f, "u-bernd"); }},
        Operation{"PersonsAppend", true, [](const auto& f) { pr::append(f, {"u-neu", "Herr", "N", "N", "W", "1", "O", "1"}); }},
        Operation{"PersonsReplace", true, [](const auto& f) { pr::replace_record(f, {"u-anna", "Frau", "Anna", "Neu"}); }},
        Operation{"PersonsUpdateFields", true, [](const auto& f) { pr::update_fields(f, "u-anna", {{"Ort", "Neu"}}); }},
        Operation{"CodesLoad", false, [](const auto& f) { qr_codes::load(f); }},
        Operation{"CodesAppend", false, [](const auto& f) { qr_codes::append(f, {"c-3", "u", "t", "kein", "gültig"}); }},
        Operation{"CodesRewrite", false, [](const auto& f) { qr_codes::rewrite_states(f, {{"c-1", {"t2", "verwendet"}}}); }}),
    velmora::testing::row_name);

TEST(Replay, AppendAfterReplayGoesAfterTheRestoredContent) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    // The state right after a rewrite emptied the file. The end for the append must be found after
    // the replay; an end taken earlier would be byte 0, and the new row would land on the restored
    // header.
    write_file(file, "");
    write_file(journal::path_for(file), whole(kPersons));
    pr::append(file, {"u-neu", "Herr", "N", "N", "W", "1", "O", "1"});
    EXPECT_EQ(read_file(file), kPersons + "u-neu;Herr;N;N;W;1;O;1\r\n");
}

// The writer died after writing the content but before removing the journal. The journal must go,
// while the unchanged modification time shows that the file itself was not touched.
TEST(Replay, FileAlreadyCompleteIsNotWrittenAgain) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    write_file(file, kPersons);
    write_file(journal::path_for(file), whole(kPersons));
    struct stat before {};
    ::stat(file.c_str(), &before);
    CapturedLines lines;
    pr::load(file);
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_FALSE(std::filesystem::exists(journal::path_for(file)));
    // Nothing was restored, so nothing is said to be.
    for (const std::string& line : lines.lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("wiederhergestellt")));
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// What a crash would find at each step of a rewrite, seen from inside the process.
std::vector<std::pair<file_lock::testing::RewriteStep, std::optional<std::string>>> seen;
// A global, like seen, because note_step is a plain function and takes nothing but the step. A
// test sets both before it installs the hook.
std::filesystem::path watched;

// Records the content the journal holds at this step. A missing or torn journal is recorded as
// nullopt, which can never equal the expected text.
void note_step(file_lock::testing::RewriteStep step) {
    const auto j = journal::path_for(watched);
    std::optional<std::string> content;
    if (std::filesystem::exists(j)) {
        const std::string bytes = read_file(j);  // content_of views into it
        if (auto c = journal::content_of(bytes)) content = std::string(*c);
        // Once the file holds the content the journal says it is completed.
        if (journal::is_completed(bytes)) content = bytes.substr(bytes.find('\n') + 1);
        // The mark must be present at Completed and absent at the other steps. A mismatch either
        // way replaces the content with a text that makes the later comparison fail.
        if (journal::is_completed(bytes) != (step == file_lock::testing::RewriteStep::Completed)) content = "wrong mark";
    }
    seen.emplace_back(step, content);
}

TEST(RewriteJournal, HoldsTheNewContentFromBeforeEmptyingUntilTheWriteIsOnDisk) {
    TempDir dir;
    watched = dir / "personen.csv";
    write_file(watched, kPersons);
    seen.clear();
    file_lock::testing::set_rewrite_hook(&note_step);
    pr::update_fields(watched, "u-anna", {{"Ort", "Altdorf"}});
    // The hook is global and would otherwise also run during the rewrites of later tests.
    file_lock::testing::set_rewrite_hook(nullptr);

    // Read after the rewrite and then compared with what the journal held at each step, so the
    // journal must have contained the final bytes before the file was emptied.
    const std::string expected = read_file(watched);
    EXPECT_THAT(expected, HasSubstr("Lindenweg;3;Altdorf"));
    using Step = file_lock::testing::RewriteStep;
    // Must be an assertion: the loop indexes order, which has five entries, with the positions of
    // seen.
    ASSERT_EQ(seen.size(), 5u);
    const Step order[] = {Step::JournalOnDisk, Step::Emptied, Step::Written, Step::OnDisk, Step::Completed};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, order[i]);
        EXPECT_EQ(seen[i].second, expected) << "step " << i;
    }
    EXPECT_FALSE(std::filesystem::exists(journal::path_for(watched)));
}

TEST(RewriteJournal, HasTheFilesPermissions) {
    TempDir dir;
    watched = dir / "personen.csv";
    write_file(watched, kPersons);
    ::chmod(watched.c_str(), 0640);
    seen.clear();
    // Static, so that a lambda without captures can set it. It stays 0, and the test fails, if the
    // step never comes or the journal is missing then.
    static mode_t journal_mode = 0;
    file_lock::testing::set_rewrite_hook([](file_lock::testing::RewriteStep step) {
        struct stat info {};
        // At Emptied the journal is the complete copy of the content, so permissions wider than
        // the file's own would show it to users who may not read the file.
        if (step == file_lock::testing::RewriteStep::Emptied && ::stat(journal::path_for(watched).c_str(), &info) == 0) {
            journal_mode = info.st_mode & 0777;
        }
    });
    pr::update_fields(watched, "u-anna", {{"Ort", "Altdorf"}});
    file_lock::testing::set_rewrite_hook(nullptr);
    EXPECT_EQ(journal_mode, 0640u);
}

// Creating a journal needs write access to the folder, while rewriting in place needs it for the
// file alone. The update must go through without a journal and say so.
TEST(RewriteJournal, FolderWithoutWriteAccessStillGetsTheRewrite) {
    TempDir dir;
    const auto folder = dir / "nur-datei";
    std::filesystem::create_directory(folder);
    const auto file = folder / "personen.csv";
    write_file(file, kPersons);
    ::chmod(file.c_str(), 0666);
    ::chmod(folder.c_str(), 0755);  // others may write the file, not the folder
    velmora::testing::open_for_other_user(folder);

    const int status = velmora::testing::run_as_other_user([&] {
        CapturedLines lines;
        pr::update_fields(file, "u-anna", {{"Ort", "Altdorf"}});
        // The result travels back as a status: 0 if the warning was the first line, 1 otherwise.
        // The test for an empty list comes first, as front() needs an element.
        const bool said = !lines.lines().empty() && lines.lines().front().find("Keine Sicherungskopie") != std::string::npos;
        return said ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_THAT(read_file(file), HasSubstr("Lindenweg;3;Altdorf"));
    EXPECT_FALSE(std::filesystem::exists(journal::path_for(file)));
}

// Removing a file needs write access to its folder, which the other user lacks. As the file is
// already complete, that must not stop the reading.
TEST(Replay, ReaderWhoMayNotRemoveTheJournalStillReadsTheWholeFile) {
    TempDir dir;
    const auto folder = dir / "nur-lesen";
    std::filesystem::create_directory(folder);
    const auto file = folder / "personen.csv";
    write_file(file, kPersons);
    write_file(journal::path_for(file), whole(kPersons));  // the writer died before removing it
    ::chmod(file.c_str(), 0644);
    ::chmod(journal::path_for(file).c_str(), 0644);
    ::chmod(folder.c_str(), 0755);
    velmora::testing::open_for_other_user(folder);

    const int status = velmora::testing::run_as_other_user([&] { return pr::load(file).rows.size() == 2 ? 0 : 1; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), kPersons);
    EXPECT_TRUE(std::filesystem::exists(journal::path_for(file)));  // left for the next writer
    // The owner of the folder may remove it, so the same call now clears the journal away.
    pr::load(file);
    EXPECT_FALSE(std::filesystem::exists(journal::path_for(file)));
}

TEST(Replay, ReaderWithoutWriteAccessDoesNotReadACutFile) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    // 30 bytes end inside the header line, which is 66 bytes long, so no row of data is left in
    // the file.
    write_file(file, kPersons.substr(0, 30));
    write_file(journal::path_for(file), whole(kPersons));
    ::chmod(file.c_str(), 0644);
    ::chmod(journal::path_for(file).c_str(), 0644);
    velmora::testing::open_for_other_user(dir.path());

    // This reader can neither repair the file nor trust it, and must get an error rather than a
    // table without its rows. Status 0 is the expected error, 2 a FileError with another text, 1 a
    // load that returned as if nothing were wrong.
    const int status = velmora::testing::run_as_other_user([&] {
        try {
            pr::load(file);
        } catch (const FileError& e) {
            return std::string(e.what()).find("unterbrochen") != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), kPersons.substr(0, 30));
}

}  // namespace
}  // namespace velmora
