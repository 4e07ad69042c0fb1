// The three deliveries with recording fakes for the platform: what reaches the default action,
// the save-file dialog and the file system, and what the user is told when a step fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/certificate/certificate_delivery.h"
#include "core/certificate/certificate_error.h"
#include "core/storage/file_error.h"
#include "core/storage/file_output.h"
#include "support/named_rows.h"
#include "support/pdf_tools.h"
#include "support/other_user.h"
#include "support/platform_fakes.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

namespace vt = velmora::testing;
const std::filesystem::path kSource = VELMORA_SOURCE_DIR;

using RecordingAction = vt::RecordingAction;
using ScriptedDialog = vt::ScriptedSaveDialog;
using FixedTemp = vt::FixedTempDirectory;

// A directory on another file system than the temporary directory, where the machine has one.
class OtherDevice {
public:
    // mkdtemp fills in the X characters inside the string itself, so pattern holds the real name
    // afterwards. If the directory is missing or the call fails, path_ stays empty.
    OtherDevice() {
        std::string pattern = "/dev/shm/velmora-test-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern.data())) path_ = pattern;
    }
    ~OtherDevice() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Empty when there is none.
    std::filesystem::path differing_from(const std::filesystem::path& other) const {
        // Two paths are on the same file system when their device numbers match. A failed stat
        // counts as no second file system, so the caller skips the test.
        struct stat a {}, b {};
        if (path_.empty() || ::stat(path_.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0) return {};
        return a.st_dev == b.st_dev ? std::filesystem::path{} : path_;
    }

private:
    std::filesystem::path path_;
};

// Wires the deliveries to fakes that record or script each contact with the platform. The fakes
// are declared before deliveries, which is constructed from them, and tests set their answers
// before they call a delivery.
class Deliveries : public ::testing::Test {
protected:
    Deliveries() {
        // Blanks and umlauts in the path, to see that it is handed on as it is.
        temp.dir = dir / "Temp Ordner ä";
        std::filesystem::create_directory(temp.dir);
    }
    // Where the certificate lies when the user's usual folder name is free. The planted cases
    // below may end in another folder and therefore take the path from action.targets.
    std::filesystem::path certificate() const { return temp.dir / certificate_folder_name() / kCertificateFile; }
    std::string first_code_on(const std::filesystem::path& pdf) {
        vt::TempDir renders;
        const auto read = vt::qr_codes_per_page(pdf, renders.path());
        // An empty string stands for both no page and no code on the first page, so a comparison
        // with a real code fails instead of reading past the end.
        return read.empty() || read[0].empty() ? "" : read[0][0];
    }

    vt::TempDir dir;
    RecordingAction action;
    ScriptedDialog dialog;
    FixedTemp temp;
    CertificateDeliveries deliveries{action, dialog, temp, kSource / "res/templates",
                                     kSource / "res/fonts/Expletus_Sans/ExpletusSans-Regular.ttf"};
    CertificateContent content{{{"UUID", "r-1"},
                                {"Anrede", "Herr"},
                                {"Vorname", "Jürgen"},
                                {"Nachname", "Schäfer"},
                                {"Strasse", "Am Markt"},
                                {"Hausnummer", "3a"},
                                {"Ort", "Wendmar"},
                                {"Postleitzahl", "12345"}},
                               "Erika",
                               "Muster",
                               {2024, 3, 5}};
    // Two codes, so that the page count and the first code tell a full certificate from one built
    // for the second code alone.
    std::vector<std::string> codes{"0b8f4e2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b", "5c1d7a3e-9f2b-4c6d-8e0a-1b2c3d4e5f60"};
    vt::CapturedLines lines;
};

// The target must be the bare path, without a scheme in front of it. The only line printed is the
// list of codes, in brackets and single quotes.
TEST_F(Deliveries, PrintHandsTheAbsolutePathToTheDefaultAction) {
    deliveries.print_pdf(content, codes);
    EXPECT_EQ(action.targets, std::vector<std::string>{certificate().string()});
    EXPECT_TRUE(certificate().is_absolute());
    EXPECT_EQ(vt::page_count(certificate()), 2);
    EXPECT_EQ(lines.lines(), std::vector<std::string>{
                                 "['0b8f4e2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b', '5c1d7a3e-9f2b-4c6d-8e0a-1b2c3d4e5f60']"});
    // The print template: no letterhead.
    const auto words = vt::pdf_words(certificate());
    // "Velmora" as a word stands in the letterhead, so its absence shows which template was used;
    // the e-mail test expects the opposite.
    EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](const vt::Word& w) { return w.text == "Velmora"; }));
}

TEST_F(Deliveries, EmailHandsMailtoWithThePathNotPercentEncoded) {
    deliveries.email_pdf(content, codes);
    // The path follows "attach=" unchanged, with its blanks and its ä. The fixture puts both into
    // the temporary path so that any encoding would show here.
    EXPECT_EQ(action.targets, std::vector<std::string>{"mailto:?attach=" + certificate().string()});
    EXPECT_NE(action.targets[0].find("Temp Ordner ä/" + certificate_folder_name() + "/bescheinigung.pdf"),
              std::string::npos);
    const auto words = vt::pdf_words(certificate());
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const vt::Word& w) { return w.text == "Velmora"; }));
}

// Both calls write to the same path. The second has one code instead of two, so a leftover of the
// first would show as a second page or as the wrong first code.
TEST_F(Deliveries, EveryDeliveryBuildsTheCertificateAnew) {
    deliveries.print_pdf(content, codes);
    EXPECT_EQ(first_code_on(certificate()), codes[0]);
    deliveries.print_pdf(content, {codes[1]});
    EXPECT_EQ(vt::page_count(certificate()), 1);
    EXPECT_EQ(first_code_on(certificate()), codes[1]);
    EXPECT_EQ(action.targets.size(), 2u);
}

TEST_F(Deliveries, WithoutAnApplicationTheUserIsToldAndTheCertificateStays) {
    // The fake now reports that no application took the target. Both deliveries must then name the
    // kind of program that is missing and the place of the file, so that the user can open it by
    // hand.
    action.answer = false;
    for (const bool email : {false, true}) {
        try {
            email ? deliveries.email_pdf(content, codes) : deliveries.print_pdf(content, codes);
            FAIL() << "no error";
        } catch (const CertificateError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(email ? "kein E-Mail-Programm" : "kein Programm zum Öffnen von PDF-Dateien"),
                      std::string::npos) << text;
            EXPECT_NE(text.find(certificate().string()), std::string::npos) << text;
        }
        // The certificate must survive the error, since the message has just pointed the user to
        // it.
        EXPECT_TRUE(vt::qpdf_check(certificate()));
    }
}

struct SaveCase {
    const char* name;
    const char* typed;     // as the dialog returns it
    const char* expected;  // the file that must hold the certificate
};

// Takes the parameter from WithParamInterface, because Deliveries already derives from
// ::testing::Test and a second such base would make the fixture ambiguous.
class SaveDelivery : public Deliveries, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveDelivery, MovesTheCertificateToTheChosenFile) {
    // An empty directory of its own, so that the entries can be counted afterwards.
    const std::filesystem::path target_dir = dir / "Ziel";
    std::filesystem::create_directory(target_dir);
    dialog.answer = target_dir / GetParam().typed;
    deliveries.save_pdf(content, codes);
    EXPECT_EQ(dialog.asked, 1);
    // Saving must not open anything: the default action stays unused.
    EXPECT_TRUE(action.targets.empty());
    EXPECT_TRUE(vt::qpdf_check(target_dir / GetParam().expected));
    EXPECT_EQ(first_code_on(target_dir / GetParam().expected), codes[0]);
    // The file was moved, not copied, so the temporary one is gone.
    EXPECT_FALSE(std::filesystem::exists(certificate()));
    // A single entry means that neither a part file nor a second name was left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target_dir), {}), 1);
    // The saved file is an ordinary new file for whoever shares that folder, not a private one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((target_dir / GetParam().expected).c_str(), &info), 0);
    // With a umask of 022 this expects 0644. The certificate in the temporary folder has mode
    // 0600, so moving it with its mode unchanged would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// ".pdf" is added only to a name without an extension. "bescheinigung.v2" already has one, so it
// stays as typed.
INSTANTIATE_TEST_SUITE_P(Names, SaveDelivery,
                         ::testing::Values(SaveCase{"WithExtension", "Bescheinigung Schäfer.pdf", "Bescheinigung Schäfer.pdf"},
                                           SaveCase{"WithoutExtension", "Bescheinigung", "Bescheinigung.pdf"},
                                           SaveCase{"OtherExtensionKept", "bescheinigung.v2", "bescheinigung.v2"}),
                         velmora::testing::row_name);

// Cancelling is not an error: save_pdf returns normally and the finished certificate stays where
// it was built.
TEST_F(Deliveries, CancelledSaveLeavesTheCertificateInTheTemporaryDirectory) {
    dialog.answer = std::nullopt;
    deliveries.save_pdf(content, codes);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(vt::qpdf_check(certificate()));
}

// The old content is no PDF, so a passing check proves that it was replaced. The dialog has
// already asked about overwriting, and the delivery must not refuse.
TEST_F(Deliveries, SaveReplacesAnExistingFileTheDialogAskedAbout) {
    vt::write_file(dir / "alt.pdf", "alter Inhalt");
    dialog.answer = dir / "alt.pdf";
    deliveries.save_pdf(content, codes);
    EXPECT_TRUE(vt::qpdf_check(dir / "alt.pdf"));
}

// A rename cannot cross file systems, so this takes the other route: copy to the target, then
// remove the source. The result must look the same as after a plain move.
TEST_F(Deliveries, SaveToAnotherFileSystemCopiesThenRemoves) {
    OtherDevice other;
    const std::filesystem::path target_dir = other.differing_from(temp.dir);
    if (target_dir.empty()) GTEST_SKIP() << "no second file system on this machine";
    dialog.answer = target_dir / "Bescheinigung";
    deliveries.save_pdf(content, codes);
    EXPECT_TRUE(vt::qpdf_check(target_dir / "Bescheinigung.pdf"));
    EXPECT_EQ(first_code_on(target_dir / "Bescheinigung.pdf"), codes[0]);
    EXPECT_FALSE(std::filesystem::exists(certificate()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target_dir), {}), 1) << "no part file left";
}

TEST_F(Deliveries, FailedMoveKeepsTheCertificateAndSaysWhereItIs) {
    OtherDevice other;
    // The parent folder of this target does not exist, so nothing can be put there.
    std::vector<std::filesystem::path> targets = {dir / "fehlt" / "b.pdf"};
    // Across file systems the copy is made; putting it in place over a directory fails.
    if (const auto far = other.differing_from(temp.dir); !far.empty()) {
        // The directory's name already ends in .pdf, so no extension is added and the move meets
        // the directory itself.
        std::filesystem::create_directory(far / "Ordner.pdf");
        targets.push_back(far / "Ordner.pdf");
    }
    for (const auto& target : targets) {
        dialog.answer = target;
        try {
            // Each round builds the certificate again, so the second target does not depend on
            // what the first one left.
            deliveries.save_pdf(content, codes);
            FAIL() << "no error for " << target;
        } catch (const CertificateError& error) {
            EXPECT_NE(std::string(error.what()).find("liegt weiter unter " + certificate().string()), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(vt::qpdf_check(certificate())) << target;
        const auto left = target.parent_path();
        // The folder "fehlt" was never made and has nothing to look through. On the other file
        // system only Ordner.pdf may remain, so any other extension gives away a part file.
        if (std::filesystem::exists(left)) {
            for (const auto& entry : std::filesystem::directory_iterator(left))
                EXPECT_EQ(entry.path().extension(), ".pdf") << "part file left: " << entry.path();
        }
    }
}

// A regular file stands where the temporary directory should be, so no folder can be made below
// it. The error is a FileError, and the default action must not be handed a path without a
// certificate.
TEST_F(Deliveries, UnwritableTemporaryDirectoryIsReported) {
    temp.dir = dir / "kein Ordner";
    vt::write_file(temp.dir, "eine Datei, kein Ordner");
    EXPECT_THROW(deliveries.print_pdf(content, codes), FileError);
    EXPECT_TRUE(action.targets.empty());
}

// What another local user may have left in the shared temporary directory under this user's
// folder name before the first certificate. Each plant runs as that other user.
struct PlantCase {
    const char* name;
    // `shared` holds "opfer.txt" and the folder "eigen", both of this user; `folder` is the name
    // this user's folder would have.
    void (*plant)(const std::filesystem::path& shared, const std::filesystem::path& folder);
    // When false, the certificate must go to a folder whose name starts with the usual one and a
    // dash.
    bool folder_used;  // true: the certificate goes into `folder` itself
};

// The mode is set in a second step because the umask would take bits away from a mode given at
// creation.
void make_open_folder(const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0777);
}

class PlantedInTheTemporaryDirectory : public Deliveries, public ::testing::WithParamInterface<PlantCase> {
protected:
    // Lists the direct entries. A directory that cannot be opened gives an empty list instead of
    // an exception.
    static std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) found.push_back(entry.path());
        return found;
    }
    // lstat looks at the entry itself, so a link is not mistaken for what it points to. A failure
    // gives 0, which matches none of the expected modes.
    static mode_t mode_of(const std::filesystem::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

// Plants the entry as the other user, prints twice, then checks three things: where the
// certificate went, that what was there before is unchanged, and that the other user cannot read
// the result.
TEST_P(PlantedInTheTemporaryDirectory, IsNeitherUsedNorFollowedAndTheCertificateStaysPrivate) {
    const PlantCase& c = GetParam();
    // Shared like /tmp: everybody may make entries, nobody may remove those of others.
    ::chmod(temp.dir.c_str(), 01777);
    vt::open_for_other_user(temp.dir);
    vt::write_file(temp.dir / "opfer.txt", "Inhalt des Opfers");
    std::filesystem::create_directory(temp.dir / "eigen");
    ::chmod((temp.dir / "eigen").c_str(), 0700);
    const std::filesystem::path wanted = temp.dir / certificate_folder_name();
    // plant returns nothing, so the comma operator supplies the 0 that the call is expected to
    // pass back.
    ASSERT_EQ(vt::run_as_other_user([&] { return c.plant(temp.dir, wanted), 0; }), 0);
    // Taken after the planting and before the first delivery, so it lists exactly what the
    // deliveries must leave alone, "opfer.txt" and "eigen" included.
    const std::vector<std::filesystem::path> planted = entries(temp.dir);

    deliveries.print_pdf(content, codes);
    // The second run has to find the folder of the first again instead of making another one, and
    // it has one code only, so its content can be told apart.
    deliveries.print_pdf(content, {codes[1]});

    ASSERT_EQ(action.targets.size(), 2u);
    EXPECT_EQ(action.targets[1], action.targets[0]) << "the second certificate goes where the first went";
    const std::filesystem::path pdf = action.targets[0];
    const std::filesystem::path folder = pdf.parent_path();
    EXPECT_EQ(pdf.filename(), kCertificateFile);
    EXPECT_EQ(folder.parent_path(), temp.dir);
    if (c.folder_used) {
        EXPECT_EQ(folder, wanted);
    } else {
        // rfind with position 0 tests for a prefix. The user is also told, in a printed line, that
        // the usual folder is not used.
        EXPECT_EQ(folder.filename().string().rfind(certificate_folder_name() + "-", 0), 0u) << folder;
        const std::vector<std::string> printed = lines.lines();
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const std::string& line) {
            return line.rfind("Der Ordner " + wanted.string() + " wird nicht verwendet", 0) == 0;
        }));
    }
    // Nothing was written into or through what was there before.
    for (const auto& entry : planted) {
        // is_directory follows links, so a planted link is checked through to the folder behind
        // it.
        if (entry != folder && std::filesystem::is_directory(entry)) {
            EXPECT_TRUE(entries(entry).empty()) << entry;
        }
    }
    // In the case with a link to this file, writing through the link would have changed the text.
    EXPECT_EQ(vt::read_file(temp.dir / "opfer.txt"), "Inhalt des Opfers");

    struct stat info {};
    // lstat again, so a link in place of the folder fails the check for a directory.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(pdf), 0600u);
    EXPECT_EQ(mode_of(folder / "qr_0.png"), 0600u);
    // The second certificate replaced the first in the same folder.
    EXPECT_EQ(first_code_on(pdf), codes[1]);
    // Tries the real access as the other user besides checking the mode bits. The callback gives 0
    // when opening is refused, which is the wanted result.
    EXPECT_EQ(vt::run_as_other_user([&] { return ::open(pdf.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0)
        << "another user can read the certificate";
}

// The first case is the control: with nothing planted, the usual folder is used. The others put a
// foreign folder, a plain file or a link under the name, and each must lead to another folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedInTheTemporaryDirectory,
    ::testing::Values(
        PlantCase{"NothingThere", [](const std::filesystem::path&, const std::filesystem::path&) {}, true},
        PlantCase{"FolderOfAnotherUser",
                  [](const std::filesystem::path&, const std::filesystem::path& folder) { make_open_folder(folder); },
                  false},
        PlantCase{"LinkToAFolderOfAnotherUser",
                  [](const std::filesystem::path& shared, const std::filesystem::path& folder) {
                      // The other user owns both the folder and the link, and anybody may write to
                      // the folder.
                      make_open_folder(shared / "fremd");
                      std::filesystem::create_directory_symlink(shared / "fremd", folder);
                  },
                  false},
        PlantCase{"LinkToAFolderOfThisUser",
                  [](const std::filesystem::path& shared, const std::filesystem::path& folder) {
                      // The target belongs to this user and has mode 0700, so owner and mode look
                      // right through the link. Only looking at the entry itself shows that it is
                      // no folder.
                      std::filesystem::create_directory_symlink(shared / "eigen", folder);
                  },
                  false},
        PlantCase{"FileUnderTheName",
                  [](const std::filesystem::path&, const std::filesystem::path& folder) {
                      vt::write_file(folder, "blockiert");
                  },
                  false},
        PlantCase{"LinkToAFileOfThisUser",
                  [](const std::filesystem::path& shared, const std::filesystem::path& folder) {
                      // Here the harm would be to the content: a write that follows the link would
                      // land in this user's own file.
                      std::filesystem::create_symlink(shared / "opfer.txt", folder);
                  },
                  false}),
    velmora::testing::row_name);

// This user's own folder under the name, but one that others may enter: not used either.
TEST_F(Deliveries, OwnFolderOpenToOthersIsNotUsed) {
    // The owner is right and there is no link, so the mode 0777 is the one reason to turn this
    // folder down.
    const std::filesystem::path wanted = temp.dir / certificate_folder_name();
    make_open_folder(wanted);
    deliveries.print_pdf(content, codes);
    ASSERT_EQ(action.targets.size(), 1u);
    EXPECT_NE(std::filesystem::path(action.targets[0]).parent_path(), wanted);
    EXPECT_TRUE(std::filesystem::is_empty(wanted));
}

// Tests the writer that the certificate tests rely on: the old content is replaced in full and the
// single entry left shows that no part file remains. A missing parent folder is reported as
// FileError and not created.
TEST(WholeFile, ReplacesTheOldContentAndLeavesNoPartFile) {
    vt::TempDir dir;
    vt::write_file(dir / "b.pdf", "alt");
    write_whole_file(dir / "b.pdf", "neu und länger");
    EXPECT_EQ(vt::read_file(dir / "b.pdf"), "neu und länger");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_THROW(write_whole_file(dir / "fehlt" / "b.pdf", "x"), FileError);
}

}  // namespace
}  // namespace velmora
