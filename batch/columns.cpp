#include "batch/columns.h"

#include <algorithm>

namespace batch {
namespace {

std::string Quoted(std::string_view name) {
  std::string text(1, '"');
  text.append(name).push_back('"');
  return text;
}

std::optional<std::string> Place(const std::vector<std::string>& header, const ColumnChoice& choice,
                                 bool required, RowInput& input) {
  if (choice.fixed) {
    input.fixed = *choice.fixed;
    return std::nullopt;
  }
  const auto count = std::count(header.begin(), header.end(), choice.name);
  if (count > 1) {
    return "the column " + Quoted(choice.name) + " stands " + std::to_string(count) +
           " times in the header";
  }
  if (count == 0) {
    if (required || choice.named) return "the header has no column " + Quoted(choice.name);
    return std::nullopt;
  }
  input.field = static_cast<std::size_t>(std::find(header.begin(), header.end(), choice.name) -
                                         header.begin());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PlanColumns(const std::vector<std::string>& header,
                                       const ColumnChoices& choices, ColumnPlan& plan) {
  plan = ColumnPlan{};
  plan.width = header.size();
  for (const char* added : kAddedColumns) {
    if (std::find(header.begin(), header.end(), added) != header.end()) {
      return "the header already has a column " + Quoted(added) +
             ", which the output adds; rename it first";
    }
  }
  const struct {
    const ColumnChoice& choice;
    bool required;
    RowInput& input;
  } inputs[] = {
      {choices.amount, true, plan.amount},
      {choices.from, true, plan.from},
      {choices.to, true, plan.to},
      {choices.date, false, plan.date},
      {choices.rate_from, false, plan.rate_from},
      {choices.rate_to, false, plan.rate_to},
  };
  for (const auto& in : inputs) {
    if (auto error = Place(header, in.choice, in.required, in.input)) return error;
  }
  return std::nullopt;
}

}  // namespace batch
