// Ledgers as spreadsheets and ERP systems write them: the number, date and
// code forms a row may have and the code it gets, the lines above the
// header and the totals below the records, the delimiter found from the
// header, header names in any case and encoding, the failed rows written
// aside, and the rounding rule for Bulgarian payments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/byte_stream.h"
#include "batch/date_format.h"
#include "batch/summary_report.h"
#include "tests/batch/euro_ledger.h"
#include "text/case_fold.h"

namespace {

using batchtest::RunLedger;

// Each test gets its own steering file, which RunLedger finds through the environment, and a fixed
// time zone, so that no result hangs on the zone of the machine.
class LedgerFormTest : public ::testing::Test {
 protected:
  batchtest::SteeringFile file_;
  testsupport::ScopedTimeZone utc_{"UTC"};
};

// The delimiter is set, so these runs do not look for one in the header. It has to be something
// other than the comma, which is the decimal character here.
batch::BatchOptions CommaForm() {
  batch::BatchOptions options;
  options.delimiter = ';';
  options.path = batch::ConversionPath::kExact;
  options.ledger.decimal = ',';
  options.ledger.thousands = ".";
  options.ledger.date_format = "%d.%m.%Y";
  return options;
}

// The converted and code columns of one row "amount;from;to;date;rate_from".
std::string Converted(const std::string& row, const batch::BatchOptions& options) {
  const auto result = RunLedger("amount;from;to;date;rate_from\n" + row + "\n", options);
  // A run that stops comes back as text, so the caller's comparison fails and shows the reason.
  if (result.outcome.error) return "error: " + result.outcome.error->message;
  const std::string& out = result.output;
  const std::size_t line = out.find('\n') + 1;
  // Takes the record without the header line before it and the line end after it.
  std::string added = out.substr(line, out.size() - line - 1);
  // Drop the five input fields, round_diff and phase.
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The loop goes one step past the end so that the last field, which no delimiter follows, is
  // stored too. Quotes are not understood, so rows passed in must not hold a quoted delimiter.
  for (std::size_t i = 0; i <= added.size(); ++i) {
    if (i == added.size() || added[i] == ';') {
      fields.push_back(added.substr(start, i - start));
      start = i + 1;
    }
  }
  // Nine fields come back, five of the input and four added, so the fourth from the end is the
  // converted amount and the last is the code. A failed row has an empty amount, which leaves a
  // text such as " 701".
  return fields[fields.size() - 4] + " " + fields.back();
}

// Amounts in DEM are divided by 1.95583: 1234.56 gives 631.22 and 12.50 gives 6.39. The dollar row
// is divided by its own rate, 100 / 1.1 = 90.91. Each row is a run of its own, so no row can
// affect the next.
TEST_F(LedgerFormTest, EachFormGetsItsResultOrItsCode) {
  const struct {
    const char* row;
    const char* converted_and_code;
  } kCases[] = {
      {"1.234,56;DEM;EUR;31.12.2001;", "631,22 0"},
      {"1234,56;DEM;EUR;31.12.2001;", "631,22 0"},
      {"(12,50);DEM;EUR;31.12.2001;", "-6,39 0"},
      {"12,50-;DEM;EUR;31.12.2001;", "-6,39 0"},
      {"  12,50  ;DEM;EUR;31.12.2001;", "6,39 0"},
      {"1.23,4;DEM;EUR;31.12.2001;", " 701"},  // a group of two
      {"12.50;DEM;EUR;31.12.2001;", " 701"},   // a point that is no decimal
      {"-(5);DEM;EUR;31.12.2001;", " 701"},    // two signs
      {";DEM;EUR;31.12.2001;", " 701"},
      {"100;DEM;EUR;31.02.2001;", " 706"},              // no calendar date
      {"100;DEM;EUR;2001-12-31;", " 706"},              // another format
      {"100;DEM;EUR;31.12.2001 23:59:59;", "51,13 0"},  // a time of day is ignored
      {"100;DEM;EUR;1.2.2001;", "51,13 0"},             // one digit for day and month
      {"100;DEM;EUR;31.12.2001 noon;", " 706"},
      {"100; dem ;eur;31.12.2001;", "51,13 0"},
      {"100;DM;EUR;31.12.2001;", " 707"},
      {"100;DEMX;EUR;31.12.2001;", " 707"},
      {"100;D3M;EUR;31.12.2001;", " 707"},
      {"100;USD;EUR;31.12.2001;-1,1", " 708"},     // a market rate the row uses
      {"100;DEM;EUR;31.12.2001;-1,1", "51,13 0"},  // one it does not use
      {"100;USD;EUR;31.12.2001;1,1", "90,91 0"},
      {"100;USD;EUR;31.12.2001;", " 463"},  // no rate: 0
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Converted(c.row, CommaForm()), c.converted_and_code) << c.row;
  }
}

TEST_F(LedgerFormTest, BlanksGroupingAlsoTakeNoBreakSpaces) {
  batch::BatchOptions options = CommaForm();
  options.ledger.thousands = " ";
  // The UTF-8 bytes of the no-break space and of the narrow no-break space, both accepted beside
  // the plain blank.
  options.ledger.also_thousands = {"\xC2\xA0", "\xE2\x80\xAF"};
  // The literals are broken after the escapes because a hexadecimal escape takes in every hex
  // digit that follows, and the zeros of the amount would become part of it.
  const char* const kRows[] = {"1 000,00;DEM;EUR;31.12.2001;",
                               "1\xC2\xA0"
                               "000,00;DEM;EUR;31.12.2001;",
                               "1\xE2\x80\xAF"
                               "000,00;DEM;EUR;31.12.2001;"};
  for (const char* row : kRows) EXPECT_EQ(Converted(row, options), "511,29 0") << row;
  // Two blanks in a row leave an empty group between them, so the amount is refused.
  EXPECT_EQ(Converted("1  000,00;DEM;EUR;31.12.2001;", options), " 701");
}

// The third decimal decides. 2000 / 1.95583 is 1022.583..., whose 3 lifts the result to 1022.59,
// while 511.44015... has a 0 there and stays at 511.44 although more digits follow. Negative
// amounts move away from zero in the same way.
TEST_F(LedgerFormTest, PaymentsRuleForBulgarianPayments) {
  batch::BatchOptions options = CommaForm();
  options.ledger.rounding = exact::Rounding::kBgPayments;
  const struct {
    const char* row;
    const char* converted_and_code;
  } kCases[] = {
      {"2.000,00;BGN;EUR;15.01.2026;", "1022,59 0"},    // 1022.5837...
      {"1.000,29;BGN;EUR;15.01.2026;", "511,44 0"},     // 511.44015...: third decimal 0
      {"-2.000,00;BGN;EUR;15.01.2026;", "-1022,59 0"},  // mirrored
      {"1.000,00;BGN;EUR;15.01.2026;", "511,30 0"},     // 511.2918...
      {"100;DEM;EUR;31.12.2001;", " 709"},              // another pair
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Converted(c.row, options), c.converted_and_code) << c.row;
  }
  // The same row under the default rounding gives 1022.58, so the extra cent comes from the rule
  // alone.
  EXPECT_EQ(Converted("2.000,00;BGN;EUR;15.01.2026;", CommaForm()), "1022,58 0");
}

TEST_F(LedgerFormTest, TitlesTotalsAndEmptyLinesPassThrough) {
  batch::BatchOptions options = CommaForm();
  // The NUL character leaves the delimiter to be found from the lines, which the outcome reports
  // further down.
  options.delimiter = '\0';
  options.skip_rows = 2;
  options.skip_footer = 1;
  const auto result = RunLedger(
      "Report \"2001\"\n"
      "Company; Ltd\n"
      "amount;from;to;date\n"
      "100;DEM;EUR;31.12.2001\n"
      "\n"
      "x;DEM;EUR;31.12.2001\n"
      "Total;;;100\n",
      options);
  // The streamed message is evaluated only when the assertion fails, and there is an error to read
  // only then.
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  // The difference column is the unrounded result less the rounded one: 51.1291881196 - 51.13 =
  // -0.0008118804. Titles and the empty line come back unchanged, while the footer is padded with
  // four empty fields to the width of the table.
  EXPECT_EQ(result.output,
            "Report \"2001\"\n"
            "Company; Ltd\n"
            "amount;from;to;date;converted;round_diff;phase;code\n"
            "100;DEM;EUR;31.12.2001;51,13;-0,0008118804;2;0\n"
            "\n"
            "x;DEM;EUR;31.12.2001;;;;701\n"
            "Total;;;100;;;;\n");
  EXPECT_EQ(result.outcome.delimiter, ';');
  EXPECT_TRUE(result.outcome.delimiter_found);
  // Two records are counted; the titles, the empty line and the footer are not.
  EXPECT_EQ(result.outcome.summary.rows_read, 2u);
  EXPECT_EQ(result.outcome.summary.failed_lines.at(701), std::vector<int64>{6});
  ASSERT_EQ(result.outcome.summary.pairs.size(), 1u);
  const batch::PairTotals& pair = result.outcome.summary.pairs.begin()->second;
  // The summary writes its figures with a point, whatever decimal character the ledger has.
  EXPECT_EQ(pair.converted_at_once, "51.13");
  EXPECT_EQ(pair.rounding_difference, "0.00");
}

// Amounts of 28 digits sum to 29 and more: the pair's figures stay exact
// (expected values from exact rationals, computed apart).
TEST_F(LedgerFormTest, PairTotalsBeyondTheWidthOfOneAmount) {
  const auto result = RunLedger(
      "amount;from;to;date\n"
      "9999999999999999999999999,999;DEM;EUR;31.12.2001\n"
      "9999999999999999999999999,999;DEM;EUR;31.12.2001\n"
      "1,01;DEM;EUR;31.12.2001\n"
      "1,01;DEM;EUR;31.12.2001\n"
      "1,01;DEM;EUR;31.12.2001\n",
      CommaForm());
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  ASSERT_EQ(result.outcome.summary.pairs.size(), 1u);
  const batch::PairTotals& pair = result.outcome.summary.pairs.begin()->second;
  // Twice 10^25 less 0.002, plus 3.03, is a figure of 29 digits.
  EXPECT_EQ(pair.fixed_amount.ToString(), "20000000000000000000000003.028");
  EXPECT_EQ(pair.converted_at_once, "10225837623924369704933456.91");
  // The rounded rows add up to a cent more than the sum converted at once. Each 1.01 is 0.5164...
  // and becomes 0.52, so the three make 1.56, while 3.03 in one go is only 1.549....
  EXPECT_EQ(pair.rounding_difference, "0.01");
}

TEST_F(LedgerFormTest, RunsThatCannotGoOnSayWhy) {
  const struct {
    const char* what;
    // A string object and not a pointer, since a C string would end at the first NUL of the UTF-16
    // bytes.
    std::string ledger;
    std::size_t skip_rows, skip_footer;
    const char* message;
  } kCases[] = {
      // Sized, since the bytes hold NULs.
      {"UTF-16",
       std::string("\xFF\xFE"
                   "a\0m\0",
                   6),
       0, 0, "UTF-16LE"},
      {"not enough lines above", "amount;from;to\n", 3, 0, "--skip-rows"},
      {"no records for the footer", "amount;from;to\n1;DEM;EUR\n", 0, 1, "--skip-footer"},
      {"a column of no name", "Betrag;from;to\n", 0, 0, "the columns found are"},
      {"a header of one field", "amount|from|to\n", 0, 0, "the delimiter looks like \"|\""},
      {"one name twice", "amount;AMOUNT ;from;to\n", 0, 0, "stands 2 times"},
  };
  for (const auto& c : kCases) {
    batch::BatchOptions options;
    options.delimiter = ';';
    options.skip_rows = c.skip_rows;
    options.skip_footer = c.skip_footer;
    const auto result = RunLedger(c.ledger, options);
    // Ends the test here, because the next check reads the error and there would be none to read.
    ASSERT_TRUE(result.outcome.error) << c.what;
    // Only a telling piece of the message is looked for, such as the option to change or the
    // delimiter that would fit, so the wording around it may vary.
    EXPECT_NE(result.outcome.error->message.find(c.message), std::string::npos)
        << c.what << ": " << result.outcome.error->message;
  }
}

TEST_F(LedgerFormTest, HeaderNamesInAnyCaseAndEncoding) {
  batch::BatchOptions options = CommaForm();
  options.encoding = "WINDOWS-1252";
  // The name is given in UTF-8 and must match a header that writes the same letter as the single
  // byte E4, in capitals and with blanks around it.
  options.columns.from = {"Währung", true, std::nullopt};
  options.columns.amount = {"BETRAG", true, std::nullopt};
  // The ledger has no column for the target or the date, so its record takes these constants. The
  // date is written in the ledger's own date format.
  options.columns.to = {"to", true, std::string("EUR")};
  options.columns.date = {"date", false, std::string("31.12.2001")};
  const auto result = RunLedger("betrag; W\xE4HRUNG \n1.000,00;DEM\n", options);
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  // The header goes out with the bytes it came in with, E4 and blanks included; it is not
  // converted to UTF-8.
  EXPECT_EQ(result.output,
            "betrag; W\xE4HRUNG ;converted;round_diff;phase;code\n"
            "1.000,00;DEM;511,29;0,0018811962;2;0\n");
}

TEST_F(LedgerFormTest, FailedRowsWrittenAside) {
  batch::BatchOptions options = CommaForm();
  batch::StringSink errors;
  // The options hold only a pointer, so the sink has to outlive the run.
  options.errors = &errors;
  const auto result = RunLedger(
      "amount;from;to;date\n100;DEM;EUR;31.12.2001\n\"1;5\";DEM;EUR;31.12.2001\n"
      "100;DM;EUR;31.12.2001\n",
      options);
  ASSERT_FALSE(result.outcome.error);
  // Only the failed rows appear, each behind its line, code and message. The amount "1;5" keeps
  // its quotes, without which its delimiter would split it into two fields.
  EXPECT_EQ(errors.bytes(),
            "line;code;message;amount;from;to;date\n"
            "3;701;\"the amount is empty or not a decimal number of at most 64 characters\";"
            "\"1;5\";DEM;EUR;31.12.2001\n"
            "4;707;\"a currency code is not three letters (blanks around it and the case do not "
            "count)\";100;DM;EUR;31.12.2001\n");
}

TEST(DateFormatTest, FormatsAndDates) {
  // An empty text means that the format can be used. Refused are one without a year, one that
  // names the year twice and one with a two-digit year.
  EXPECT_EQ(batch::CheckDateFormat("%d.%m.%Y"), "");
  EXPECT_NE(batch::CheckDateFormat("%d.%m"), "");
  EXPECT_NE(batch::CheckDateFormat("%d.%m.%Y%Y"), "");
  EXPECT_NE(batch::CheckDateFormat("%d.%m.%y"), "");
  // The key is always year, month, day, whatever the order in the field. All zeros or all nines
  // stand for today under %Y%m%d, but 00.00.0000 is refused. One-digit days and months need
  // separators: "1.2.2001" is read and "1122001" is not.
  const struct {
    const char* format;
    const char* field;
    batch::DateReading reading;
    const char* key;
  } kCases[] = {
      {"%Y%m%d", "20011231", batch::DateReading::kDate, "20011231"},
      {"%Y%m%d", " 20040229\t", batch::DateReading::kDate, "20040229"},
      {"%Y%m%d", "20010229", batch::DateReading::kRefused, ""},
      {"%Y%m%d", "20011301", batch::DateReading::kRefused, ""},
      {"%Y%m%d", "2001123x", batch::DateReading::kRefused, ""},
      {"%Y%m%d", "20011231 23:59", batch::DateReading::kDate, "20011231"},
      {"%Y%m%d", "00000000", batch::DateReading::kToday, ""},
      {"%Y%m%d", "99999999", batch::DateReading::kToday, ""},
      {"%d.%m.%Y", "00.00.0000", batch::DateReading::kRefused, ""},
      {"%d.%m.%Y", "", batch::DateReading::kToday, ""},
      {"%d.%m.%Y", " 29.02.2004 ", batch::DateReading::kDate, "20040229"},
      {"%d.%m.%Y", "29.02.2001", batch::DateReading::kRefused, ""},
      {"%d/%m/%Y", "1/2/2001", batch::DateReading::kDate, "20010201"},
      {"%Y-%m-%d", "2001-12-31T10:00:00", batch::DateReading::kDate, "20011231"},
      {"%Y-%m-%d", "2001-12-31x", batch::DateReading::kRefused, ""},
      {"%Y%m%d", "2001123", batch::DateReading::kRefused, ""},
      {"%d.%m.%Y", "1.2.2001", batch::DateReading::kDate, "20010201"},
      {"%d%m%Y", "1122001", batch::DateReading::kRefused, ""},
  };
  for (const auto& c : kCases) {
    tarvinel::DateKey key;
    EXPECT_EQ(batch::ReadDate(c.field, c.format, key), c.reading) << c.format << " " << c.field;
    // The key is compared only where a date was read.
    if (c.reading == batch::DateReading::kDate) {
      EXPECT_STREQ(key, c.key) << c.field;
    }
  }
}

// Eight digits under the default format are read on a path of their own:
// the same reading and key as the general reading of the format with a
// literal behind it, for the edges of the calendar and a bounded random
// sample of digit strings and near-digits.
TEST(DateFormatTest, EightDigitsAsTheGeneralReading) {
  // Century years are among the edges: 2000 has a 29 February and 1900 has none.
  std::vector<std::string> fields = {"20011231", "20000229", "19000229", "21000228", "00010101",
                                     "99991231", "20011200", "20010132", "20010431", "20011301",
                                     "2001/231", "2001:231", "20011231", "0000000x", "00000001"};
  std::mt19937 random(1999);
  // The slash and the colon are the characters just below 0 and just above 9 in ASCII, where a
  // digit check that is off by one would let them in.
  const char near_digits[] = "0123456789/:";
  for (int i = 0; i < 3000; ++i) {
    // Adding 10000 and dropping the first character pads with zeros: 42 becomes "10042" and then
    // "0042". Months run from 00 to 14 and days from 00 to 32, so impossible values turn up on
    // both sides of the possible ones.
    std::string field = std::to_string(10000 + random() % 10000).substr(1) +
                        std::to_string(100 + random() % 15).substr(1) +
                        std::to_string(100 + random() % 33).substr(1);
    // Every fourth field has one character replaced. The - 1 keeps the NUL that ends the array out
    // of the draw.
    if (i % 4 == 0) field[random() % 8] = near_digits[random() % (sizeof near_digits - 1)];
    fields.push_back(field);
  }
  for (const std::string& field : fields) {
    tarvinel::DateKey key, general_key;
    const batch::DateReading reading = batch::ReadDate(field, batch::kDefaultDateFormat, key);
    // The X added to both field and format changes nothing in the date but keeps this call off the
    // path for the default format.
    EXPECT_EQ(reading, batch::ReadDate(field + "X", "%Y%m%dX", general_key)) << field;
    // The whole key is compared after a refusal too, so both paths must leave the same bytes
    // whatever the reading.
    EXPECT_EQ(std::memcmp(key, general_key, sizeof key), 0) << field;
  }
}

TEST(CaseFoldTest, LettersOfLedgerScripts) {
  EXPECT_EQ(text::FoldCase("AMOUNT"), "amount");
  EXPECT_EQ(text::FoldCase("Сума ВАЛУТА"), "сума валута");
  EXPECT_EQ(text::FoldCase("WÄHRUNG Łódź ŽIRO"), "währung łódź žiro");
  EXPECT_EQ(text::FoldCase("ΠΟΣΟ"), "ποσο");
  EXPECT_EQ(text::FoldCase("Ґ Є І Ї"), "ґ є і ї");
  // FF never occurs in UTF-8, and C3 opens a two-byte letter whose second byte is absent here.
  EXPECT_EQ(text::FoldCase("\xFF\xC3"), "\xFF\xC3");  // malformed bytes as they are
}

}  // namespace
