// The detail screen's reader of config.ini: seven values, the user's names optional.
#include <gtest/gtest.h>

#include "core/config/config_file.h"
#include "core/config/module_config.h"
#include "support/test_util.h"

namespace velmora {
namespace {

const std::string kBase =
    "[API]\nurl = http://127.0.0.1:1\n\n[PROXY]\nhttp = http://proxy:3128\nhttps = \n\n"
    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n";

TEST(DatensatzConfig, ReadsSevenValuesWithTheUserOptional) {
    testing::TempDir dir;
    testing::write_file(dir / "config.ini",
                        kBase + "[USER]\nfirstname = Erika\nlastname = Muster%%frau\ntelephone = 0123\n");
    const auto full = datensatz::read_config(dir / "config.ini");
    EXPECT_EQ(full.url, "http://127.0.0.1:1");
    EXPECT_EQ(full.proxies.http, "http://proxy:3128");
    EXPECT_EQ(full.proxies.https, "");
    EXPECT_EQ(full.path_database, "personen.csv");
    EXPECT_EQ(full.path_qrcodes, "qrcodes.csv");
    EXPECT_EQ(full.firstname, "Erika");
    EXPECT_EQ(full.lastname, "Muster%frau");
    EXPECT_EQ(full.telephone, "0123");

    testing::write_file(dir / "config.ini", kBase + "[USER]\nusername = demo\n");
    const auto bare = datensatz::read_config(dir / "config.ini");
    EXPECT_EQ(bare.firstname, "");
    EXPECT_EQ(bare.lastname, "");
    EXPECT_EQ(bare.telephone, "");
}

TEST(DatensatzConfig, MissingSectionOrKeyIsAnError) {
    testing::TempDir dir;
    for (const std::string& text : std::vector<std::string>{
             kBase, "[USER]\n", "[API]\nurl = x\n\n[PROXY]\nhttp = \n\n[DATABASE]\npath_database = p\n"
                                          "path_qrcodes = q\n\n[USER]\n"}) {
        testing::write_file(dir / "config.ini", text);
        EXPECT_THROW(datensatz::read_config(dir / "config.ini"), ConfigError) << text;
    }
    EXPECT_THROW(datensatz::read_config(dir / "missing.ini"), ConfigError);
}

}  // namespace
}  // namespace velmora
