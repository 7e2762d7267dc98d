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
  if (status == exact::ParseStatus::kNotNumber) return not_number;
  if (status == exact::ParseStatus::kTooManyDigits) return too_many_digits;
  return Rc0000;
}

int32 ReadExactRate(std::string_view text, exact::Decimal& rate) {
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
  int32 code = Refusal(exact::DecimalOf(amount, exact::kMaxAmountDigits, inputs.amount),
                       kAmountNotNumber, kAmountTooManyDigits);
  if (code == Rc0000) code = ReadExactRate(rate_from, inputs.rate1);
  if (code == Rc0000) code = ReadExactRate(rate_to, inputs.rate2);
  if (code != Rc0000) return code;
  inputs.rates = &RatesOf(data);
  return Rc0000;
}

std::uint32_t ExactRowConverter::TableOf(const tarvinel::LoadedData& data) {
  if (&data != last_data_) {
    const auto address = reinterpret_cast<std::uintptr_t>(&data);
    const std::uint32_t* known = table_index_.Find(address);
    if (known != nullptr) {
      last_table_ = *known;
    } else {
      last_table_ = static_cast<std::uint32_t>(rates_.size());
      rates_.push_back(std::make_unique<exact::ExactRates>(data.block));
      table_index_.Insert(address, last_table_);
    }
    last_data_ = &data;
  }
  return last_table_;
}

const exact::ExactRates& ExactRowConverter::RatesOf(const tarvinel::LoadedData& data) {
  return *rates_[TableOf(data)];
}

const exact::ConversionPlan& ExactRowConverter::PlanOf(const tarvinel::LoadedData& data,
                                                       std::uint64_t pair, const char* from,
                                                       const char* to) {
  constexpr int kPairBits = 48;
  constexpr std::uint32_t kTables = 1u << (64 - kPairBits);
  const std::uint32_t table = TableOf(data);
  if (table >= kTables) {
    unkept_plan_ = exact::PlanConversion(*rates_[table], from, to);
    return unkept_plan_;
  }
  const std::uint64_t key = std::uint64_t{table} << kPairBits | pair;
  if (const std::uint32_t* index = plan_index_.Find(key)) return plans_[*index];
  plan_index_.Insert(key, static_cast<std::uint32_t>(plans_.size()));
  return plans_.emplace_back(exact::PlanConversion(*rates_[table], from, to));
}

bool ExactRowConverter::ConvertOnWords(const exact::ConversionPlan& plan,
                                       const DecimalParts& amount, std::string_view rate_from,
                                       std::string_view rate_to, exact::WordResult& out) const {
  if (plan.steps == 0 || !amount.has_significand) return false;
  // The amount's decimals; more than a word's digits of them are for the
  // general path, which also counts them against its limit.
  const int64 scale = static_cast<int64>(amount.fraction.size()) - amount.exponent;
  if (scale < 0 || scale > static_cast<int64>(kWordDigits)) return false;
  if (!rate_from.empty() || !rate_to.empty()) {
    // Market rates this plan does not use, still refused as Convert does.
    exact::Decimal rate;
    if (ReadExactRate(rate_from, rate) != Rc0000 || ReadExactRate(rate_to, rate) != Rc0000) {
      return false;
    }
  }
  return exact::ConvertOnWords(plan, amount.negative, amount.significand, static_cast<int32>(scale),
                               out, rounding_);
}

int32 ExactRowConverter::Convert(const tarvinel::LoadedData& data, const char* from,
                                 const text::NumberParts& amount, const char* to,
                                 std::string_view rate_from, std::string_view rate_to,
                                 char (&amount_out)[tarvinel::kOutputTextSize],
                                 char (&round_diff)[tarvinel::kOutputTextSize]) {
  Inputs in;
  const int32 code = Prepare(data, amount, rate_from, rate_to, in);
  if (code != Rc0000) return code;
  return exact::ConvertExact(*in.rates, from, in.amount, to, in.rate1, in.rate2, amount_out,
                             round_diff, rounding_);
}

int32 ExactRowConverter::Convert(const tarvinel::LoadedData& data, const char* from,
                                 const text::NumberParts& amount, const char* to,
                                 std::string_view rate_from, std::string_view rate_to,
                                 exact::Decimal& amount_out, exact::Decimal& round_diff) {
  amount_out = exact::Decimal{};
  round_diff = exact::Decimal{};
  Inputs in;
  const int32 code = Prepare(data, amount, rate_from, rate_to, in);
  if (code != Rc0000) return code;
  return exact::ConvertExact(*in.rates, from, in.amount, to, in.rate1, in.rate2, amount_out,
                             round_diff, rounding_);
}

}  // namespace batch
