// Saving the five connection settings, and the whole-file replacement it writes through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/config/config_file.h"
#include "core/config/connection_settings.h"
#include "core/storage/file_error.h"
#include "core/storage/file_replace.h"
#include "core/config/module_config.h"
#include "support/test_util.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Written just as save writes it: one space on both sides of the equals sign even before an empty
// value, and a blank line after each section, the last included. The unchanged-values test
// compares byte for byte, so any other layout here would make it fail.
const std::string kConfig =
    "[API]\nurl = http://alt:1\n\n[PROXY]\nhttp = \nhttps = \n\n"
    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
    "[USER]\nremember = True\nusername = erika\n\n[WINDOW]\nsize_set = False\nwidth = 1200\nheight = 800\n\n";

// The order is address, http proxy, https proxy, database path, QR code path. They are all texts,
// so a swapped pair would still compile.
settings::Values values(const std::string& url) {
    return {url, "http://p:3128", "", "daten/personen.csv", "daten/qrcodes.csv"};
}

// Counts the direct entries of the folder; a default-constructed directory_iterator is the end. A
// count of 1 after a save means config.ini stands alone, with nothing left over from the
// replacement.
std::size_t entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ConnectionSettings, UnchangedValuesGiveTheSameFile) {
    TempDir dir;
    write_file(dir / "config.ini", kConfig);
    settings::save(dir / "config.ini", settings::stored_values(IniFile::read(dir / "config.ini")));
    EXPECT_EQ(read_file(dir / "config.ini"), kConfig);
    EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file is left behind";
}

// Sections present in the file keep their place, [PROXY] is added at the end, and path_qrcodes
// joins its existing section. The comment line is not carried over and URL comes back as url.
TEST(ConnectionSettings, TextsAsTypedOtherKeysAsStoredNowMissingSectionLast) {
    TempDir dir;
    // Written by hand: comments, a key in capitals, no [PROXY], no path_qrcodes.
    write_file(dir / "config.ini",
               "; Kommentar\n[USER]\nremember = yes\n\n[API]\nURL = http://alt:1\n\n"
               "[DATABASE]\npath_database = p.csv\n\n[WINDOW]\nsize_set = True\n");
    // The values are handed over as typed, and save doubles each percent sign: 50% becomes 50%% in
    // the file, a%%b.csv becomes a%%%%b.csv. Reading halves them again, so the typed text returns.
    settings::save(dir / "config.ini", {"  http://neu:2/api ", "http://u:50%@p:1", "", "a%%b.csv", "q.csv"});
    EXPECT_EQ(read_file(dir / "config.ini"),
              "[USER]\nremember = yes\n\n[API]\nurl =   http://neu:2/api \n\n"
              "[DATABASE]\npath_database = a%%%%b.csv\npath_qrcodes = q.csv\n\n[WINDOW]\nsize_set = True\n\n"
              "[PROXY]\nhttp = http://u:50%%@p:1\nhttps = \n\n");
    const auto read_back = main::read_config(dir / "config.ini");
    // The spaces round the address are written to the file; it is the reading that drops them.
    EXPECT_EQ(read_back.url, "http://neu:2/api");
    EXPECT_EQ(read_back.proxies.http, "http://u:50%@p:1");
    EXPECT_EQ(read_back.proxies.https, "");
    EXPECT_EQ(IniFile::read(dir / "config.ini").get("DATABASE", "path_database"), "a%%b.csv");
}

TEST(ConnectionSettings, MissingFileIsCreatedHoldingTheFiveKeys) {
    TempDir dir;
    settings::save(dir / "config.ini", values("http://neu:2"));
    EXPECT_EQ(settings::stored_values(IniFile::read(dir / "config.ini")), values("http://neu:2"));
}

TEST(FileReplace, KeepsModeAndLinkAndReplacesWhatTheLinkPointsTo) {
    TempDir dir;
    fs::create_directory(dir / "echt");
    write_file(dir / "echt/config.ini", kConfig);
    ::chmod((dir / "echt/config.ini").c_str(), 0640);
    // The target is relative, so it is resolved from the link's own folder. Renaming a new file
    // onto the link's path would turn the link into a plain file and leave echt/config.ini old.
    fs::create_symlink("echt/config.ini", dir / "config.ini");

    settings::save(dir / "config.ini", values("http://neu:2"));
    EXPECT_TRUE(fs::is_symlink(dir / "config.ini"));
    EXPECT_EQ(IniFile::read(dir / "echt/config.ini").get("API", "url"), "http://neu:2");
    // stat follows links and gives the file's own mode; the mask 0777 cuts off the file type bits.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "echt/config.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries_in(dir / "echt"), 1u);
}

TEST(FileReplace, AFailureLeavesTheFormerContentWhole) {
    TempDir dir;
    // The folder would take a new file: only the file's own permission stops the save.
    ::chmod(dir.path().c_str(), 0777);
    write_file(dir / "config.ini", kConfig);
    ::chmod((dir / "config.ini").c_str(), 0444);
    {
        // Root passes permission checks, so mode 0444 would stop nothing without this guard. It is
        // confined to the block, and the file is compared after it.
        testing::AsOrdinaryUser ordinary;
        try {
            settings::save(dir / "config.ini", values("http://neu:2"));
            ADD_FAILURE() << "a read-only config.ini was replaced";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("keine Schreibberechtigung"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(read_file(dir / "config.ini"), kConfig);
    EXPECT_EQ(entries_in(dir.path()), 1u);

}

TEST(FileReplace, TokenFileStaysOwnerOnly) {
    TempDir dir;
    write_file(dir / "token.txt", "alt");
    ::chmod((dir / "token.txt").c_str(), 0644);
    // The mode passed in wins over the 0644 already on the file, whereas a settings save keeps the
    // mode it finds.
    replace_file(dir / "token.txt", "neu", 0600);
    EXPECT_EQ(read_file(dir / "token.txt"), "neu");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "token.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace velmora
