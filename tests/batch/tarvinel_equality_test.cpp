// Every row of a large random ledger, in random date order, gets from a
// batch run exactly the texts that TARVINEL gives for the row's arguments
// called one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/csv_reader.h"
#include "batch/csv_writer.h"
#include "tarvinel/tarvinel.h"
#include "tests/batch/euro_ledger.h"

namespace {

constexpr int kRows = 200000;

struct Row {
  std::string amount, from, to, date, rate_from, rate_to;
  // What a batch row gets before any conversion: 0, or its own code.
  int expected_batch_code = 0;
};

// Draws the fields of ledger rows: mostly well-formed, with the corner
// cases the conversion and the cuts meet.
class LedgerGenerator {
 public:
  Row Next() {
    Row row;
    row.from = Code();
    row.to = Code();
    row.date = Date();
    row.amount = Amount(row.expected_batch_code);
    row.rate_from = Rate(row.expected_batch_code);
    row.rate_to = Rate(row.expected_batch_code);
    // The batch checks codes (blanks and case aside) and dates before the
    // conversion sees them: 707 and 706, after the numbers' codes.
    if (row.expected_batch_code == 0 && !IsThreeLetters(row.from, row.to)) {
      row.expected_batch_code = 707;
    }
    if (row.expected_batch_code == 0 && !IsDateOfTheDefaultFormat(row.date)) {
      row.expected_batch_code = 706;
    }
    return row;
  }

  static bool IsThreeLetters(const std::string& from, const std::string& to) {
    auto letters = [](const std::string& code) {
      return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
             });
    };
    return letters(from) && letters(to);
  }

  // Empty, or eight digits: the generated ones are calendar dates.
  static bool IsDateOfTheDefaultFormat(const std::string& date) {
    return date.empty() || (date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) {
                              return c >= '0' && c <= '9';
                            }));
  }

 private:
  std::size_t Pick(std::size_t n) { return random_() % n; }

  std::string Code() {
    static const char* const kOthers[] = {"EUR",  "EUR", "EUR", "USD", "dem",
                                          "DEMX", "EU",  "",    "XAU", "ITLIRA"};
    if (Pick(12) != 0) return batchtest::kEuroCodes[Pick(std::size(batchtest::kEuroCodes))];
    return kOthers[Pick(std::size(kOthers))];
  }

  std::string Date() {
    static const char* const kSpecial[] = {"",         "00000000", "99999999", "2001123199", "2001",
                                           "garbage!", "20260630", "20260701", "19981231"};
    if (Pick(50) == 0) return kSpecial[Pick(std::size(kSpecial))];
    char text[16];
    std::snprintf(text, sizeof text, "%04zu%02zu%02zu", 1998 + Pick(30), 1 + Pick(12),
                  1 + Pick(28));
    return text;
  }

  std::string Amount(int& code) {
    static const char* const kForms[] = {"1e3", "-2.5e-1", ".5",   "5.",    "0.125", "-0.005",
                                         "0",   "-0",      "1e20", "2.675", "1E-7",  "+42"};
    static const char* const kInvalid[] = {"abc", "", "1,5", "1e400", "0x10"};
    const std::size_t kind = Pick(20);
    if (kind == 0) {
      const char* text = kInvalid[Pick(std::size(kInvalid))];
      code = std::strcmp(text, "1e400") == 0 ? 464 : 701;
      return text;
    }
    if (kind == 1) return kForms[Pick(std::size(kForms))];
    // Amounts from 0.01 to 10^7 in cents, now and then with more decimals.
    const std::uint64_t cents = 1 + random_() % 1000000000ULL;
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", Pick(4) == 0 ? "-" : "",
                  static_cast<unsigned long long>(cents / 100),
                  static_cast<unsigned long long>(cents % 100));
    std::string amount = text;
    if (kind == 2) amount += std::to_string(Pick(1000));
    return amount;
  }

  std::string Rate(int& code) {
    static const char* const kRates[] = {"",  "",    "",     "",        "",  "1.1",
                                         "0", "0.5", "1e-3", "1936.27", "-2"};
    if (Pick(200) == 0) {
      if (code == 0) code = 702;
      return "rate?";
    }
    return kRates[Pick(std::size(kRates))];
  }

  std::mt19937_64 random_{20011231};
};

struct Texts {
  int code;
  std::string converted, round_diff, phase;
};

Texts CallTarvinel(const Row& row) {
  // The codes as the batch hands them on: in capitals.
  char iso_in[16] = {}, iso_out[16] = {}, date[32] = {};
  row.from.copy(iso_in, sizeof iso_in - 1);
  row.to.copy(iso_out, sizeof iso_out - 1);
  for (char& c : iso_in) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : iso_out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  row.date.copy(date, sizeof date - 1);
  // strtod reads every number the batch accepts the same way, correctly
  // rounded in the C locale.
  const double amount = std::strtod(row.amount.c_str(), nullptr);
  const double drate1 = std::strtod(row.rate_from.c_str(), nullptr);
  const double drate2 = std::strtod(row.rate_to.c_str(), nullptr);
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], round_diff[TARVINEL_TEXT_SIZE];
  const int code =
      TARVINEL(iso_in, amount, iso_out, amount_out, drate1, drate2, date, phase, round_diff);
  return {code, amount_out, round_diff, phase};
}

// A plain decimal of the batch written back in TARVINEL's form: the digits
// without the point and leading zeros, "e-N" for N decimals.
std::string ExponentForm(const std::string& plain) {
  if (plain.empty()) return plain;
  std::string digits;
  bool negative = false;
  std::size_t decimals = 0;
  bool after_point = false;
  for (const char c : plain) {
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      after_point = true;
    } else {
      digits += c;
      if (after_point) ++decimals;
    }
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  std::string text(negative ? 1 : 0, '-');
  text += digits;
  if (decimals != 0) text.append("e-").append(std::to_string(decimals));
  return text;
}

TEST(TarvinelEqualityTest, RandomLedgerRowByRow) {
  batchtest::SteeringFile file;
  testsupport::ScopedTimeZone utc("UTC");

  LedgerGenerator generator;
  std::vector<Row> rows;
  std::string ledger = "rate_to,date,amount,from,to,rate_from\n";
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(generator.Next());
    const Row& r = rows.back();
    const std::string* fields[] = {&r.rate_to, &r.date, &r.amount, &r.from, &r.to, &r.rate_from};
    for (const std::string* f : fields) {
      if (f != fields[0]) ledger += ',';
      batch::AppendCsvField(ledger, *f, ',');
    }
    ledger += '\n';
  }

  batch::BatchOptions options;
  options.jobs = 4;
  options.chunk_bytes = 1 << 16;
  const auto result = batchtest::RunLedger(ledger, options);
  ASSERT_FALSE(result.outcome.error) << batch::Describe(*result.outcome.error);

  // TARVINEL in date order, so that its one-entry cache reloads once per
  // date; its results do not depend on the order of the calls.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].date < rows[b].date; });
  std::vector<Texts> expected(rows.size());
  for (const std::size_t i : order) {
    if (rows[i].expected_batch_code == 0) expected[i] = CallTarvinel(rows[i]);
  }

  batch::CsvParser parser(result.output, ',', 1);
  batch::CsvRecord record;
  std::string scratch;
  ASSERT_TRUE(parser.Next(record));  // the header
  std::size_t checked = 0, converted = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(parser.Next(record)) << "row " << i;
    ASSERT_EQ(record.fields.size(), 10u);
    auto field = [&](std::size_t k) {
      return std::string(batch::FieldValue(record.fields[k], scratch));
    };
    const int code = std::atoi(field(9).c_str());
    if (rows[i].expected_batch_code != 0) {
      EXPECT_EQ(code, rows[i].expected_batch_code) << "row " << i << ": " << rows[i].amount;
      continue;
    }
    if (code == 708) {
      // A negative market rate that the row's conversion uses is refused
      // before the conversion: the row must have one.
      EXPECT_TRUE(rows[i].rate_from == "-2" || rows[i].rate_to == "-2") << "row " << i;
      continue;
    }
    const Texts& want = expected[i];
    ASSERT_EQ(code, want.code) << "row " << i;
    EXPECT_EQ(field(8), want.phase) << "row " << i;
    EXPECT_EQ(ExponentForm(field(6)), want.converted) << "row " << i;
    EXPECT_EQ(ExponentForm(field(7)), want.round_diff) << "row " << i;
    ++checked;
    if (code == 0) ++converted;
  }
  EXPECT_FALSE(parser.Next(record));
  // The ledger reaches the conversion with most rows, and most convert.
  EXPECT_GT(checked, rows.size() * 8 / 10);
  EXPECT_GT(converted, rows.size() / 2);
}

}  // namespace
