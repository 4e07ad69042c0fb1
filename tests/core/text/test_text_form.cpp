/*
 * Compares the text forms of strings, lists, mappings and JSON documents with exact expected
 * strings. The string cases are rows of one parameterised test, while lists, mappings and JSON
 * have plain tests with inline values. Every expectation is a whole string, so a change in
 * spacing, quoting or key order fails here.
 */
#include "core/text/text_form.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

struct QuoteCase {
    const char* name;
    std::string text;
    std::string form;
};

class Quoted : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Quoted, WritesTheTextForm) { EXPECT_EQ(quoted(GetParam().text), GetParam().form); }

// Quote choice depends on the content: O'Neill alone is wrapped in double quotes, but once a
// double quote is present too, single quotes wrap the text and the apostrophe gets a backslash. A
// C++ hex escape swallows all hex digits after it, so "\xBFUUID" works only because U is not one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Quoted,
    ::testing::Values(QuoteCase{"Plain", "Herr", "'Herr'"},
                      QuoteCase{"Empty", "", "''"},
                      QuoteCase{"UmlautsStay", "Müller Straße", "'Müller Straße'"},
                      QuoteCase{"ApostropheUsesDoubleQuotes", "O'Neill", "\"O'Neill\""},
                      QuoteCase{"BothQuotesEscapeSingle", "O'Neill \"Jr\"", "'O\\'Neill \"Jr\"'"},
                      QuoteCase{"DoubleQuoteOnly", "\"x\"", "'\"x\"'"},
                      QuoteCase{"Backslash", "C:\\temp", "'C:\\\\temp'"},
                      QuoteCase{"LineBreaksAndTab", "a\r\nb\tc", "'a\\r\\nb\\tc'"},
                      QuoteCase{"ControlCharacter", std::string("a\x01", 2), "'a\\x01'"},
                      QuoteCase{"ByteOrderMark", "\xEF\xBB\xBFUUID", "'\\ufeffUUID'"},
                      QuoteCase{"NoBreakSpace", "a\u00a0b", "'a\\xa0b'"}),
    velmora::testing::row_name);

TEST(TextForm, ListsAndMappings) {
    EXPECT_EQ(list_form({}), "[]");
    EXPECT_EQ(list_form({"UUID", "Anrede"}), "['UUID', 'Anrede']");
    EXPECT_EQ(mapping_form({}), "{}");
    // UUID stays ahead of Anrede, so pairs keep the order given and are not sorted.
    EXPECT_EQ(mapping_form({{"UUID", "x"}, {"Anrede", "Herr"}}), "{'UUID': 'x', 'Anrede': 'Herr'}");
}

TEST(TextForm, JsonValues) {
    const auto answer = nlohmann::ordered_json::parse(
        R"({"data": {"id": 7, "attributes": {"Status": "gültig", "aktiv": true, "alt": false,
            "leer": null, "liste": [1, -2, "x"], "wert": 2.5, "gross": 1e16, "ganz": 3.0}}})");
    EXPECT_EQ(json_form(answer),
              "{'data': {'id': 7, 'attributes': {'Status': 'gültig', 'aktiv': True, 'alt': False, "
              "'leer': None, 'liste': [1, -2, 'x'], 'wert': 2.5, 'gross': 1e+16, 'ganz': 3.0}}}");
    // The plain json type sorts its keys, so a comes first although b was parsed first;
    // ordered_json above keeps the input order.
    EXPECT_EQ(json_form(nlohmann::json::parse(R"({"b": 0.0001, "a": 1e-05})")), "{'a': 1e-05, 'b': 0.0001}");
}

}  // namespace
}  // namespace velmora
