/*
 * Turns the caller's column choices into a plan of field indexes and fixed texts. PlanColumns
 * brings the header names into their matching form once, then Place resolves each input against
 * those forms. The first problem ends the planning with a message for the user and leaves the plan
 * partly filled.
 */
#include "batch/columns.h"

#include <algorithm>
#include <utility>

#include "batch/header_names.h"

namespace batch {
namespace {

std::string Quoted(std::string_view name) {
  std::string text(1, '"');
  text.append(name).push_back('"');
  return text;
}

// What the header holds, for a message about a column it lacks.
std::string Found(const std::vector<std::string>& header) {
  std::string text = "; the columns found are";
  const char* separator = " ";
  for (const std::string& name : header) {
    text += separator + Quoted(name);
    separator = ", ";
  }
  // A header of one name suggests a wrong delimiter: "amount;from;to" split at commas is one field
  // holding semicolons. The first listed character found in it becomes the hint.
  if (header.size() == 1) {
    for (const auto& [c, name] : {std::pair{';', "\";\""}, std::pair{'\t', "tab"},
                                  std::pair{'|', "\"|\""}, std::pair{',', "\",\""}}) {
      if (header[0].find(c) != std::string::npos) {
        return text + " (one field holding " + name + ": the delimiter looks like " + name +
               ", --delimiter " + name + ")";
      }
    }
  }
  return text;
}

std::optional<std::string> Place(const std::vector<std::string>& header,
                                 const std::vector<std::string>& forms, const ColumnChoice& choice,
                                 bool required, RowInput& input) {
  // A fixed value wins over the name, which is then not looked up, so a missing or repeated column
  // does no harm.
  if (choice.fixed) {
    input.fixed = *choice.fixed;
    return std::nullopt;
  }
  const std::string form = MatchingForm(choice.name);
  // Counted on the matching forms, so "Amount" and "amount" are the same column twice and refused
  // as ambiguous.
  const auto count = std::count(forms.begin(), forms.end(), form);
  if (count > 1) {
    return "the column " + Quoted(choice.name) + " stands " + std::to_string(count) +
           " times in the header";
  }
  if (count == 0) {
    // An optional column missing under its default name is no error: the input keeps kFixed and
    // its empty text.
    if (required || choice.named) {
      return "the header has no column " + Quoted(choice.name) + Found(header);
    }
    return std::nullopt;
  }
  input.field =
      static_cast<std::size_t>(std::find(forms.begin(), forms.end(), form) - forms.begin());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PlanColumns(const std::vector<std::string>& header,
                                       const ColumnChoices& choices, ColumnPlan& plan) {
  plan = ColumnPlan{};
  plan.width = header.size();
  std::vector<std::string> forms;
  for (const std::string& name : header) forms.push_back(MatchingForm(name));
  // The added names are compared as they stand, so kAddedColumns must hold them in the form
  // MatchingForm returns.
  for (const char* added : kAddedColumns) {
    if (std::find(forms.begin(), forms.end(), added) != forms.end()) {
      return "the header already has a column " + Quoted(added) +
             ", which the output adds; rename it first";
    }
  }
  // The references let Place write directly into plan; the order of the entries decides which
  // error is reported first.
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
    if (auto error = Place(header, forms, in.choice, in.required, in.input)) return error;
  }
  return std::nullopt;
}

}  // namespace batch
