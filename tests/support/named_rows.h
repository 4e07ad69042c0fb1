#pragma once
// Rows of parameterised tests that carry a `name`: the test name and every printed form of the
// row (test lists, failure messages) use that name instead of the row's bytes.
//
//   namespace {
//   struct ParseCase { const char* name; ... };
//   using velmora::testing::PrintTo;   // in the namespace of the row type
//   }
//   INSTANTIATE_TEST_SUITE_P(Cases, CsvParse, ::testing::Values(...), velmora::testing::row_name);
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace velmora::testing {

template <typename Row>
concept NamedRow = requires(const Row& row) { std::string(row.name); };

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

struct RowName {
    template <NamedRow Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};
inline constexpr RowName row_name{};

}  // namespace velmora::testing
