// The per-module readers of config.ini: each its own fixed set of values, the user's names
// optional for the detail screen, a missing section or key named in the error.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/config/config_file.h"
#include "core/config/module_config.h"
#include "support/named_rows.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;
using Values = std::map<std::string, std::string>;

// Has no [USER] section and ends with a blank line, so that a row can append its own [USER] text
// directly.
const std::string kBase =
    "[API]\nurl = http://127.0.0.1:1\n\n[PROXY]\nhttp = http://proxy:3128\nhttps = \n\n"
    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n";

// Flattens a config into named texts, so that readers with different result types can be compared
// in one way. The results of statistik and datensatz are passed through here too and must stay
// usable as a service::Config.
Values service_values(const service::Config& c) {
    return {{"url", c.url},
            {"http", c.proxies.http},
            {"https", c.proxies.https},
            {"path_database", c.path_database},
            {"path_qrcodes", c.path_qrcodes}};
}

// Every value a reader gives, by name.
using Reader = std::function<Values(const std::filesystem::path&)>;

const Reader kMain = [](const std::filesystem::path& file) {
    const auto c = velmora::main::read_config(file);
    return Values{{"url", c.url}, {"http", c.proxies.http}, {"https", c.proxies.https}};
};
const Reader kMaingpt = [](const std::filesystem::path& file) {
    // The pair is taken by position, database first. As the two paths differ in kBase, a swap in
    // the reader would show up as a wrong value.
    const auto [database, qrcodes] = maingpt::read_config(file);
    return Values{{"path_database", database}, {"path_qrcodes", qrcodes}};
};
const Reader kService = [](const std::filesystem::path& file) { return service_values(service::read_config(file)); };
const Reader kStatistik = [](const std::filesystem::path& file) {
    return service_values(statistik::read_config(file));
};
const Reader kDatensatz = [](const std::filesystem::path& file) {
    const auto c = datensatz::read_config(file);
    Values values = service_values(c);
    // insert does not overwrite a key that is present; the three names here are new to the map, so
    // all of them arrive.
    values.insert({{"firstname", c.firstname}, {"lastname", c.lastname}, {"telephone", c.telephone}});
    return values;
};

// What kBase holds for the service reader. An empty https is still an entry: the key must be
// there, its value may be empty.
const Values kServiceValues = {{"url", "http://127.0.0.1:1"},
                               {"http", "http://proxy:3128"},
                               {"https", ""},
                               {"path_database", "personen.csv"},
                               {"path_qrcodes", "qrcodes.csv"}};

// Takes its first argument by value, so kServiceValues itself stays as it is. A key in both maps
// gets its value from more.
Values with(Values values, const Values& more) {
    for (const auto& [key, value] : more) values[key] = value;
    return values;
}

struct ReadCase {
    const char* name;
    Reader reader;
    std::string text;
    Values expected;
};

class ModuleConfigRead : public ::testing::TestWithParam<ReadCase> {};

// The maps are compared whole, so a value too many fails the test just as a missing or wrong one
// does.
TEST_P(ModuleConfigRead, GivesItsValues) {
    testing::TempDir dir;
    testing::write_file(dir / "config.ini", GetParam().text);
    EXPECT_EQ(GetParam().reader(dir / "config.ini"), GetParam().expected);
}

// Muster%%frau in the file is read as Muster%frau, since a doubled percent sign stands for one. In
// the last row [USER] is present without the three names, which then read as empty texts; without
// the section the reader throws, as the second suite shows.
INSTANTIATE_TEST_SUITE_P(
    Readers, ModuleConfigRead,
    ::testing::Values(
        ReadCase{"MainAddressAndProxies", kMain, kBase,
                 {{"url", "http://127.0.0.1:1"}, {"http", "http://proxy:3128"}, {"https", ""}}},
        ReadCase{"MaingptTheTwoPaths", kMaingpt, kBase,
                 {{"path_database", "personen.csv"}, {"path_qrcodes", "qrcodes.csv"}}},
        ReadCase{"ServiceAddressProxiesAndPaths", kService, kBase, kServiceValues},
        ReadCase{"StatistikTheSameAsTheRefreshLoop", kStatistik, kBase, kServiceValues},
        ReadCase{"DatensatzSevenValues", kDatensatz,
                 kBase + "[USER]\nfirstname = Erika\nlastname = Muster%%frau\ntelephone = 0123\n",
                 with(kServiceValues, {{"firstname", "Erika"}, {"lastname", "Muster%frau"}, {"telephone", "0123"}})},
        ReadCase{"DatensatzUserNamesOptional", kDatensatz, kBase + "[USER]\nusername = demo\n",
                 with(kServiceValues, {{"firstname", ""}, {"lastname", ""}, {"telephone", ""}})}),
    velmora::testing::row_name);

// No text and an empty text are different cases: without a text config.ini is never created. A row
// that leaves named out accepts any message, because searching for an empty text succeeds at
// position 0.
struct MissingCase {
    const char* name;
    Reader reader;
    std::optional<std::string> text;  // no value: no file
    std::string named = {};           // part of the message, where it matters
};

class ModuleConfigMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ModuleConfigMissing, IsAConfigError) {
    testing::TempDir dir;
    if (GetParam().text) testing::write_file(dir / "config.ini", *GetParam().text);
    try {
        GetParam().reader(dir / "config.ini");
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        // An exception of another type passes the handler and is reported by gtest as a failure.
        FAIL() << "expected ConfigError";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

// Serves two readers: main stops at the absent [PROXY] section, maingpt at the absent path_qrcodes
// key.
const std::string kNoProxyNoQrcodes = "[API]\nurl = x\n[DATABASE]\npath_database = a.csv\n";

// The main row alone checks what the message names; the others settle for the type of the error.
// The https row has all the sections and both paths and lacks just that one key, so a key that may
// be empty may still not be left out.
INSTANTIATE_TEST_SUITE_P(
    Readers, ModuleConfigMissing,
    ::testing::Values(
        MissingCase{"MainNamesTheMissingProxySection", kMain, kNoProxyNoQrcodes, "[PROXY]"},
        MissingCase{"MaingptWithoutPathQrcodes", kMaingpt, kNoProxyNoQrcodes},
        MissingCase{"DatensatzWithoutUserSection", kDatensatz, kBase},
        MissingCase{"DatensatzWithTheUserSectionAlone", kDatensatz, "[USER]\n"},
        MissingCase{"DatensatzWithoutHttpsKey", kDatensatz,
                    "[API]\nurl = x\n\n[PROXY]\nhttp = \n\n[DATABASE]\npath_database = p\npath_qrcodes = q\n\n[USER]\n"},
        MissingCase{"DatensatzWithoutFile", kDatensatz, std::nullopt}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
