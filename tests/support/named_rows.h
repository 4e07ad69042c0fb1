#pragma once
// Rows of parameterised tests that carry a `name`: the test name and every printed form of the
// row (test lists, failure messages) use that name instead of the row's bytes.
//
//   namespace {
//   struct ParseCase { const char* name; ... };
//   using velmora::testing::PrintTo;   // in the namespace of the row type
//   }
//   INSTANTIATE_TEST_SUITE_P(Cases, CsvParse, ::testing::Values(...), velmora::testing::row_name);
//
// Rows of ::testing::Combine (tuples of named rows) are named by their parts joined with "_".
#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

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

    template <NamedRow... Rows>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Rows...>>& info) const {
        return joined(info.param, std::index_sequence_for<Rows...>{});
    }

private:
    template <typename Tuple, std::size_t... I>
    static std::string joined(const Tuple& rows, std::index_sequence<I...>) {
        std::string name;
        ((name += (I == 0 ? "" : "_"), name += std::get<I>(rows).name), ...);
        return name;
    }
};
inline constexpr RowName row_name{};

}  // namespace velmora::testing
