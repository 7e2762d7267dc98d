// Which header column, or which fixed value, each input of a row's
// conversion comes from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The caller's choice for one input.
struct ColumnChoice {
  std::string name;
  // Named by the caller: a header without it is an error even for the
  // inputs that may be left out (date and rates).
  bool named = false;
  // One value for every row instead of a column.
  std::optional<std::string> fixed;
};

struct ColumnChoices {
  ColumnChoice amount{"amount", false, std::nullopt};
  ColumnChoice from{"from", false, std::nullopt};
  ColumnChoice to{"to", false, std::nullopt};
  ColumnChoice date{"date", false, std::nullopt};
  ColumnChoice rate_from{"rate_from", false, std::nullopt};
  ColumnChoice rate_to{"rate_to", false, std::nullopt};
};

// The columns every output row gets behind the input's own.
inline constexpr const char* kAddedColumns[] = {"converted", "round_diff", "phase", "code"};

// Where a row finds one input: a field, or the fixed text (empty for an
// optional input that is absent: no date, no market rate).
struct RowInput {
  static constexpr std::size_t kFixed = static_cast<std::size_t>(-1);
  std::size_t field = kFixed;
  std::string fixed;
};

struct ColumnPlan {
  RowInput amount, from, to, date, rate_from, rate_to;
  std::size_t width = 0;  // fields of the header
};

// Finds the chosen columns in the header (its names in UTF-8), matching
// names without regard to case and surrounding blanks. Returns an error text when a
// required column is missing, a chosen name stands in the header more than
// once, or the header already has one of the added columns.
std::optional<std::string> PlanColumns(const std::vector<std::string>& header,
                                       const ColumnChoices& choices, ColumnPlan& plan);

}  // namespace batch
