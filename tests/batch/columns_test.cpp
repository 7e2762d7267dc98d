/*
 * Checks that a header line and the caller's column choices turn into a plan telling where each
 * value of a row is found, or into an error message. Two tables drive most of it: each case starts
 * from default choices, lets its function change them, and hands both to PlanColumns. An empty
 * result means success, and only then is the plan looked at; otherwise the message is searched for
 * the words the case expects.
 */
#include "batch/columns.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using batch::ColumnChoices;
using batch::ColumnPlan;
using batch::RowInput;

// Stands in a plan's field index for a column that is not read from the row, be it given as a
// fixed value or optional and absent.
constexpr std::size_t kFixed = RowInput::kFixed;

struct PlanCase {
  const char* what;
  std::vector<std::string> header;
  // Edits default choices, so a case states just what differs from them.
  std::function<void(ColumnChoices&)> choose;
  // Expected fields of amount, from, to, date, rate_from, rate_to.
  std::vector<std::size_t> fields;
};

const PlanCase kPlanCases[] = {
    {"default names in any order",
     {"date", "to", "memo", "amount", "from", "rate_to", "rate_from"},
     [](ColumnChoices&) {},
     {3, 4, 1, 0, 6, 5}},
    {"date and rates may be absent",
     {"amount", "from", "to"},
     [](ColumnChoices&) {},
     {0, 1, 2, kFixed, kFixed, kFixed}},
    {"renamed columns",
     {"Betrag", "von", "nach"},
     [](ColumnChoices& c) {
       c.amount.name = "Betrag";
       c.from.name = "von";
       c.to.name = "nach";
     },
     {0, 1, 2, kFixed, kFixed, kFixed}},
    {"fixed values need no column",
     {"amount", "from"},
     [](ColumnChoices& c) {
       c.from.fixed = "DEM";
       // The header has no "to"; without this value the plan would be refused, as in the case
       // "target missing".
       c.to.fixed = "EUR";
       c.date.fixed = "20011231";
     },
     {0, kFixed, kFixed, kFixed, kFixed, kFixed}},
};

TEST(PlanColumnsTest, FindsTheChosenColumns) {
  for (const PlanCase& c : kPlanCases) {
    ColumnChoices choices;
    c.choose(choices);
    ColumnPlan plan;
    const auto error = batch::PlanColumns(c.header, choices, plan);
    ASSERT_FALSE(error) << c.what << ": " << *error;
    const std::vector<std::size_t> fields = {plan.amount.field,    plan.from.field,
                                             plan.to.field,        plan.date.field,
                                             plan.rate_from.field, plan.rate_to.field};
    EXPECT_EQ(fields, c.fields) << c.what;
    // The width counts the unused columns too: 7 in the first case, where "memo" is not chosen.
    EXPECT_EQ(plan.width, c.header.size());
  }
}

TEST(PlanColumnsTest, FixedValuesAreKept) {
  ColumnChoices choices;
  choices.from.fixed = "DEM";
  choices.date.fixed = "20011231";
  ColumnPlan plan;
  ASSERT_FALSE(batch::PlanColumns({"amount", "to"}, choices, plan));
  EXPECT_EQ(plan.from.fixed, "DEM");
  EXPECT_EQ(plan.date.fixed, "20011231");
  // Neither fixed nor in the header, an optional column holds empty text.
  EXPECT_EQ(plan.rate_from.fixed, "");
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> header;
  std::function<void(ColumnChoices&)> choose;
  const char* message;
};

const ErrorCase kErrorCases[] = {
    {"amount missing", {"from", "to"}, [](ColumnChoices&) {}, "no column \"amount\""},
    {"target missing", {"amount", "from"}, [](ColumnChoices&) {}, "no column \"to\""},
    {"a named date column missing",
     {"amount", "from", "to"},
     [](ColumnChoices& c) {
       c.date.name = "booked";
       // Marks the column as asked for, which turns its absence from accepted into an error.
       c.date.named = true;
     },
     "no column \"booked\""},
    {"a named rate column missing",
     {"amount", "from", "to"},
     [](ColumnChoices& c) { c.rate_to.named = true; },
     "no column \"rate_to\""},
    {"a chosen column twice",
     {"amount", "from", "to", "amount"},
     [](ColumnChoices&) {},
     "\"amount\" stands 2 times"},
    {"an added column already there",
     {"amount", "from", "to", "code"},
     [](ColumnChoices&) {},
     "already has a column \"code\""},
};

TEST(PlanColumnsTest, RefusesHeadersItCannotUse) {
  for (const ErrorCase& c : kErrorCases) {
    ColumnChoices choices;
    c.choose(choices);
    ColumnPlan plan;
    const auto error = batch::PlanColumns(c.header, choices, plan);
    ASSERT_TRUE(error) << c.what;
    EXPECT_NE(error->find(c.message), std::string::npos) << c.what << ": " << *error;
  }
}

TEST(PlanColumnsTest, UnusedDuplicatesAreNoConcern) {
  ColumnPlan plan;
  // "memo" is not a chosen column, so standing twice does no harm, while "amount" twice is refused
  // above.
  EXPECT_FALSE(batch::PlanColumns({"amount", "from", "to", "memo", "memo"}, {}, plan));
}

}  // namespace
