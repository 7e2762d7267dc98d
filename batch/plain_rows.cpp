// The lane of plain rows: a row of a plain ledger read from the ends of its
// fields, converted on its pair's prepared plan and written straight into
// the output, with the bytes and counts Convert gives it. Whatever is not
// such a row, or fails, or needs more than word arithmetic, goes back to
// Convert untouched.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "batch/date_format.h"
#include "batch/number_text.h"
#include "batch/row_converter.h"
#include "exact/output_texts.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/selection.h"
#include "text/currency_code.h"

namespace batch {
namespace {

// The lane's sums stay below 10^18, the bound of DecimalTotal::AddUnits.
constexpr int64 kSumBound = 1000000000000000000;
bool WithinSum(int64 sum) { return sum > -kSumBound && sum < kSumBound; }

// The output grows by this much at a time: zeroed once by the resize, then
// written while it is still in the cache.
constexpr std::size_t kRoomStep = std::size_t{64} << 10;

// Rows of at most these bytes are copied in two fixed pieces.
constexpr std::size_t kShortRow = 32;

// Without a branch: the signs of a ledger's rows follow no pattern.
int64 Signed(bool negative, std::uint64_t magnitude) {
  const std::uint64_t mask = -static_cast<std::uint64_t>(negative);
  return static_cast<int64>((magnitude ^ mask) - mask);
}

// The amount field as RowReader splits a plain one: sixteen bytes at a
// time where the record's text lets them be read, else byte by byte.
[[gnu::always_inline]] inline bool ReadAmount(const PlainRow& row, std::string_view field,
                                              bool& negative, std::uint64_t& significand,
                                              int32& scale) {
  if (static_cast<std::size_t>(row.text_end - field.data()) >= kShortPlainReadable &&
      ReadShortPlainDecimal(field, negative, significand, scale)) {
    return true;
  }
  DecimalParts parts;
  if (!SplitPlainDecimal(field, parts)) return false;
  negative = parts.negative;
  significand = parts.significand;
  scale = static_cast<int32>(parts.fraction.size());
  return true;
}

bool UpperLetter(char c) { return static_cast<unsigned char>(c - 'A') < 26u; }

// The three letters of a code field: the field itself when it holds three
// upper-case letters, as nearly every one does, else what RowReader reads
// (into scratch); nullptr for a field it refuses.
[[gnu::always_inline]] inline const char* CodeOf(std::string_view field, CodeText& scratch) {
  if (field.size() == 3 && UpperLetter(field[0]) && UpperLetter(field[1]) &&
      UpperLetter(field[2])) {
    return field.data();
  }
  return text::ReadCurrencyCode(field, scratch) ? scratch : nullptr;
}

}  // namespace

std::uint16_t RowConverter::NewLanePair(const tarvinel::LoadedData& data, const char* from,
                                        const char* to) {
  LanePair pair;
  CodeText source{}, target{};
  std::copy_n(from, 3, source);
  std::copy_n(to, 3, target);
  pair.key = PairKey(source, target);
  pair.totals = TotalsIndexOf(pair.key);
  // Rows under a rounding rule that does not cover the pair fail on Convert.
  const bool covered = exact::RuleCovers(format_.ledger.rounding, source, target);
  if (format_.path == ConversionPath::kExact) {
    pair.plan = exact_.PlanOf(data, pair.key, source, target);
    pair.decimals = pair.plan.decimals;
    // Word arithmetic converts at fixed rates alone.
    pair.usable = covered && pair.plan.steps > 0 && pair.plan.fixed_rates;
  } else {
    pair.rates = DoublePairOf(data, pair.key, source, target);
    pair.decimals = pair.rates.whole_units ? 0 : 2;
    const int16 selection = pair.rates.selection;
    pair.usable = covered && !tarvinel::UsesSourceMarketRate(selection) &&
                  !tarvinel::UsesTargetMarketRate(selection);
  }
  return lane_.Share(pair);
}

void RowConverter::StartLanePair(LanePair& pair, const tarvinel::LoadedData* data, int32 scale) {
  pair.active = true;
  lane_.active.push_back(lane_.IndexOf(pair));
  // The data of the pair's first row at fixed rates, as Convert keeps it.
  NoteFixedData(pair.totals, data);
  pair.amount_scale = scale;
}

void RowConverter::HandOver(LanePair& pair) {
  if (pair.rows == 0) return;
  PairTotals& totals = pair_totals_[pair.totals].totals;
  // Every row of the lane converts at fixed rates.
  totals.rows += pair.rows;
  totals.fixed_rows += pair.rows;
  totals.amount.AddUnits(pair.amount, pair.amount_scale);
  totals.fixed_amount.AddUnits(pair.amount, pair.amount_scale);
  totals.converted.AddUnits(pair.converted, pair.decimals);
  totals.fixed_converted.AddUnits(pair.converted, pair.decimals);
  totals.round_diff.AddUnits(pair.round_diff, exact::kKeptDecimals);
  pair.rows = 0;
  pair.amount = pair.converted = pair.round_diff = 0;
}

void RowConverter::AddToLane(LanePair& pair, const tarvinel::LoadedData* data, int64 value,
                             int32 scale, const exact::WordResult& words) {
  const int64 converted = Signed(words.negative, words.rounded);
  const int64 diff = Signed(words.diff_negative, words.diff);
  if (!pair.active) {
    StartLanePair(pair, data, scale);
  } else if (scale != pair.amount_scale || !WithinSum(pair.amount + value) ||
             !WithinSum(pair.converted + converted) || !WithinSum(pair.round_diff + diff)) {
    // Every term is below 10^18, so the sums above cannot overflow.
    HandOver(pair);
    pair.amount_scale = scale;
  }
  ++pair.rows;
  pair.amount += value;
  pair.converted += converted;
  pair.round_diff += diff;
}

char* RowConverter::ConvertPlainRow(const PlainRow& row, char* out) {
  if (row.fields != plan_.width) return nullptr;
  // The fields as RowReader reads them when they are already plain.
  bool negative = false;
  std::uint64_t significand = 0;
  int32 scale = 0;
  if (!ReadAmount(row, row.Field(plan_.amount.field), negative, significand, scale)) {
    return nullptr;
  }
  CodeText from_scratch, to_scratch;
  const char* const from = CodeOf(row.Field(plan_.from.field), from_scratch);
  const char* const to = CodeOf(row.Field(plan_.to.field), to_scratch);
  if (from == nullptr || to == nullptr) return nullptr;
  const int source = lane_.CurrencyOf(from);
  const int target = lane_.CurrencyOf(to);
  if ((source | target) < 0) return nullptr;
  DateKey key;
  std::int32_t day = kNoDayIndex;
  if (ReadEightDigitDate(row.Field(plan_.date.field), key, &day) != DateReading::kDate) {
    return nullptr;
  }
  const PlainLane::Day* date = lane_.KnownDay(day);
  if (date == nullptr) {
    const DateData found = dates_.Find(key, day);
    if (found.code != Rc0000) return nullptr;
    date = lane_.RememberDay(day, found.phase, found.data);
    if (date == nullptr) return nullptr;
  }
  std::uint16_t& place = PlainLane::Place(*date, source, target);
  if (place == 0) place = NewLanePair(*date->data, from, to);
  LanePair* const pair = &lane_[place - 1u];
  if (!pair->usable) return nullptr;

  exact::WordResult words;
  if (format_.path == ConversionPath::kExact) {
    if (!exact::ConvertOnWords(pair->plan, negative, significand, scale, words,
                               format_.ledger.rounding)) {
      return nullptr;
    }
  } else {
    double value = 0.0;
    tarvinel::ConvertedUnits units;
    if (!ExactDouble(negative, significand, -int64{scale}, value) ||
        tarvinel::ConvertUnits(pair->rates, value, 0.0, 0.0, units) != Rc0000 || !units.small) {
      return nullptr;
    }
    // Amounts and results of 2^53 units or more are counted apart by Convert.
    if (AmountBeyondDouble(value, pair->rates) || units.amount >= kDoubleUnitsWord) return nullptr;
    words = WordsOf(units);
  }

  // The input row, then the columns as ColumnWriter writes them.
  const char d = format_.delimiter;
  if (row.size <= kShortRow && static_cast<std::size_t>(row.text_end - row.begin) >= kShortRow) {
    // Most rows are short: two copies of a fixed size, the bytes behind the
    // row written over by the columns.
    std::memcpy(out, row.begin, kShortRow / 2);
    std::memcpy(out + kShortRow / 2, row.begin + kShortRow / 2, kShortRow / 2);
  } else {
    std::memcpy(out, row.begin, row.size);
  }
  char* p = out + row.size;
  *p++ = d;
  p = WriteWordsPlain(words, d, p, format_.ledger.decimal);
  *p++ = d;
  if (date->phase != '\0') *p++ = date->phase;
  *p++ = d;
  *p++ = '0';
  // The line end's bytes, one or two: both written, as many counted.
  p[0] = lane_line_end_[0];
  p[1] = lane_line_end_[1];
  p += lane_line_end_size_;
  AddToLane(*pair, date->data, Signed(negative, significand), scale, words);
  return p;
}

bool RowConverter::ConvertPlainRows(CsvParser& parser, std::string& out, Summary& summary,
                                    CsvRecord& declined) {
  // The columns behind a row: delimiter, two numbers, phase, code, line end.
  constexpr std::size_t kColumnsRoom = 1 + kPlainWordsRoom + 4 + 2;
  std::size_t used = out.size();
  int64 converted = 0;
  bool handed_back = false;
  PlainRow row;
  while (parser.NextPlainRow(row)) {
    const std::size_t room = std::max(row.size, kShortRow) + kColumnsRoom;
    if (out.size() - used < room) out.resize(used + std::max(room, kRoomStep));
    char* const end = ConvertPlainRow(row, out.data() + used);
    if (end == nullptr) {
      row.ToRecord(declined);
      handed_back = true;
      break;
    }
    used = static_cast<std::size_t>(end - out.data());
    ++converted;
  }
  out.resize(used);
  summary.rows_read += converted;
  summary.rows_converted += converted;
  return handed_back;
}

}  // namespace batch
