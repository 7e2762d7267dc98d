/*
 * Turns a row's texts into exact decimals and passes them to exact::ConvertExact with the rate
 * table of the row's loaded data. The Convert overloads meet in Prepare, so the first text refused
 * decides the code whatever form the results take. Rate tables and plans are built when first met,
 * appended to vectors and found again by index through hash tables. Converting a row changes these
 * members without a lock, so a converter must stay with one thread.
 */
#include "batch/exact_row.h"

#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "rdmirva/return_codes.h"

namespace batch {
namespace {

// The meanings of the row codes name these limits.
static_assert(exact::kMaxAmountDigits == 28 && exact::kMaxRateDigits == 19);

// The row code of a text the exact path does not take, or 0.
int32 Refusal(exact::ParseStatus status, int32 not_number, int32 too_many_digits) {
  // A status other than these two counts as taken and gives 0.
  if (status == exact::ParseStatus::kNotNumber) return not_number;
  if (status == exact::ParseStatus::kTooManyDigits) return too_many_digits;
  return Rc0000;
}

int32 ReadExactRate(std::string_view text, exact::Decimal& rate) {
  // Cleared first, so that an empty text leaves zero and not the value of an earlier rate.
  rate = exact::Decimal{};
  if (text.empty()) return Rc0000;
  return Refusal(exact::ParseDecimal(text, exact::kMaxRateDigits, rate), kRateNotNumber,
                 kRateTooManyDigits);
}

}  // namespace

int32 ExactRowConverter::Convert(const tarvinel::LoadedData& data, const char* from,
                                 std::string_view amount, const char* to,
                                 std::string_view rate_from, std::string_view rate_to,
                                 char (&amount_out)[tarvinel::kOutputTextSize],
                                 char (&round_diff)[tarvinel::kOutputTextSize]) {
  text::NumberParts parts;
  if (!text::ScanNumber(amount, parts)) return kAmountNotNumber;
  return Convert(data, from, parts, to, rate_from, rate_to, amount_out, round_diff);
}

int32 ExactRowConverter::Prepare(const tarvinel::LoadedData& data, const text::NumberParts& amount,
                                 std::string_view rate_from, std::string_view rate_to,
                                 Inputs& inputs) {
  // Amount, then the from rate, then the to rate: a row with a bad amount and a bad rate gets the
  // amount's code.
  int32 code = Refusal(exact::DecimalOf(amount, exact::kMaxAmountDigits, inputs.amount),
                       kAmountNotNumber, kAmountTooManyDigits);
  if (code == Rc0000) code = ReadExactRate(rate_from, inputs.rate1);
  if (code == Rc0000) code = ReadExactRate(rate_to, inputs.rate2);
  if (code != Rc0000) return code;
  // Reached only when the three texts are taken, so a refused row builds no table. The pointer
  // outlives later rows: rates_ holds unique_ptrs, and its growth moves these, not the tables.
  inputs.rates = &RatesOf(data);
  return Rc0000;
}

// The slow way of TableOf, taken when the slot in recent_ holds other data: either these are new,
// or their slot was taken over by data with the same hash.
std::uint32_t ExactRowConverter::FindTable(const tarvinel::LoadedData& data) {
  const auto address = reinterpret_cast<std::uintptr_t>(&data);
  std::uint32_t table;
  if (const std::uint32_t* known = table_index_.Find(address)) {
    table = *known;
  } else {
    table = static_cast<std::uint32_t>(rates_.size());
    // Stored before its index is, so that a constructor that throws leaves no index without a
    // table.
    rates_.push_back(std::make_unique<exact::ExactRates>(data.block));
    table_index_.Insert(address, table);
  }
  // Replaces whatever data held the slot; those are still found through table_index_.
  recent_[RecentSlot(data)] = Recent{&data, table};
  return table;
}

const exact::ExactRates& ExactRowConverter::RatesOf(const tarvinel::LoadedData& data) {
  return *rates_[TableOf(data)];
}

const exact::ConversionPlan& ExactRowConverter::NewPlan(std::uint32_t table, std::uint64_t pair,
                                                        const char* from, const char* to) {
  // PlanKey has 16 bits for the table. Index 65536 shifted by 48 would lose its bit and share the
  // keys of table 0, so such plans are not kept.
  if (table >= kKeptTables) {
    unkept_plan_ = exact::PlanConversion(*rates_[table], from, to);
    return unkept_plan_;
  }
  // The size before the append is the index the new plan gets.
  plan_index_.Insert(PlanKey(table, pair), static_cast<std::uint32_t>(plans_.size()));
  // Growing plans_ may move the plans, which ends the references returned earlier.
  return plans_.emplace_back(exact::PlanConversion(*rates_[table], from, to));
}

bool ExactRowConverter::ReadableRates(std::string_view rate_from, std::string_view rate_to) {
  exact::Decimal rate;
  // The second reading overwrites the first; only the codes count here.
  return ReadExactRate(rate_from, rate) == Rc0000 && ReadExactRate(rate_to, rate) == Rc0000;
}

int32 ExactRowConverter::Convert(const tarvinel::LoadedData& data, const char* from,
                                 const text::NumberParts& amount, const char* to,
                                 std::string_view rate_from, std::string_view rate_to,
                                 char (&amount_out)[tarvinel::kOutputTextSize],
                                 char (&round_diff)[tarvinel::kOutputTextSize]) {
  Inputs in;
  const int32 code = Prepare(data, amount, rate_from, rate_to, in);
  // On a refusal amount_out and round_diff are left as the caller passed them, so the code has to
  // be looked at first.
  if (code != Rc0000) return code;
  return exact::ConvertExact(*in.rates, from, in.amount, to, in.rate1, in.rate2, amount_out,
                             round_diff, rounding_);
}

int32 ExactRowConverter::Convert(const tarvinel::LoadedData& data, const char* from,
                                 const text::NumberParts& amount, const char* to,
                                 std::string_view rate_from, std::string_view rate_to,
                                 exact::Decimal& amount_out, exact::Decimal& round_diff) {
  // Unlike the text form, this one clears the results before the texts are checked, so a refused
  // row gives zeros.
  amount_out = exact::Decimal{};
  round_diff = exact::Decimal{};
  Inputs in;
  const int32 code = Prepare(data, amount, rate_from, rate_to, in);
  if (code != Rc0000) return code;
  return exact::ConvertExact(*in.rates, from, in.amount, to, in.rate1, in.rate2, amount_out,
                             round_diff, rounding_);
}

}  // namespace batch
