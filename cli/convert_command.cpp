/*
 * Defines the convert subcommand, from its option declarations to its printed result. The parser
 * stores the arguments as texts in a shared options object, and a callback then runs the
 * conversion. That run reads the numbers for the chosen engine, checks every argument, and only
 * then looks for the data file and converts. Usage errors end the run before the data file is
 * touched. The result goes to stdout as plain text or JSON; a failed conversion adds an error on
 * stderr, which for a missing market rate also names the options to give.
 */
#include "cli/convert_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_args.h"
#include "cli/conversion_call.h"
#include "cli/data_location.h"
#include "cli/engine_flags.h"
#include "cli/exit_status.h"
#include "cli/result_code_text.h"
#include "exact/decimal.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/date_key.h"
#include "tarvinel/loaded_data.h"
#include "text/byte_quote.h"
#include "text/json_string.h"
#include "text/number_scan.h"
#include "text/plain_decimal.h"

namespace cli {
namespace {

// Numbers stay texts here because their reading depends on the engine: the exact one needs the
// digits as typed, which a double could not hold. An empty text means the option was not given.
struct ConvertOptions {
  std::string amount, from, to, date, rate_from, rate_to, data;
  std::string rounding = "half-away";
  bool json = false;
  bool exact = false;
  bool use_double = false;
};

using Outcome = ConversionOutcome;

// Powers of ten below which a number underflows: beneath the least double
// (about 4.9e-324), and beneath the last decimal the exact arithmetic keeps.
constexpr int64 kDoubleUnderflowPower = -324;

// A number other than zero whose first significant digit stands below
// 10^lowest: it would read as 0.
bool Underflows(const std::string& text, int64 lowest) {
  ::text::NumberParts parts;
  // A text that is no number is not an underflow, so the caller goes on to its general message.
  if (!::text::ScanNumber(text, parts)) return false;
  // A zero such as "0.00" has no leading power and so never underflows. For "1e-400" the power is
  // -400, below -324, so it does; "4.9e-324" has power -324 and does not.
  const std::optional<int64> power = ::text::LeadingPower(parts);
  return power && *power < lowest;
}

[[noreturn]] void RefuseUnderflow(std::string_view name, const std::string& text,
                                  const std::string& smallest) {
  std::cerr << "error: " << name << " " << ::text::Quoted(text)
            << " underflows: it is not 0 but smaller than " << smallest << '\n';
  ExitWith(kExitUsage);
}

double RequireNumber(std::string_view name, const std::string& text) {
  const std::optional<double> value = ParseDecimalArgument(text);
  // Asked before the general refusal, because "1e-400" is a well-formed number and the message
  // about a finite decimal number would mislead the user.
  if (!value && Underflows(text, kDoubleUnderflowPower)) {
    RefuseUnderflow(name, text, "the least number a double holds (about 4.9e-324)");
  }
  if (!value) RefuseArgument(name, text, "a finite decimal number");
  return *value;
}

// A market rate is units per euro: above 0, or 0 for none.
void RefuseNegativeRate(std::string_view name, const std::string& text, bool negative) {
  if (negative) RefuseArgument(name, text, "a market rate: units per euro above 0, or 0 for none");
}

// Expects a text that is not empty; RunConvert leaves out options that were not given. "-0"
// passes, as it is not below 0, and then counts as no rate.
double RequireRate(std::string_view name, const std::string& text) {
  const double rate = RequireNumber(name, text);
  RefuseNegativeRate(name, text, rate < 0);
  return rate;
}

// --exact: the text as an exact decimal of at most max_digits digits.
exact::Decimal RequireExact(std::string_view name, const std::string& text, int max_digits) {
  exact::Decimal value;
  const exact::ParseStatus status = exact::ParseDecimal(text, max_digits, value);
  if (status == exact::ParseStatus::kNotNumber) RefuseArgument(name, text, "a decimal number");
  // Too small and too long share one parse status, so the leading power tells them apart. With 19
  // digits "1e-20" has power -20, below -19, and is reported as an underflow; other texts with
  // this status get the digit-count message below.
  if (status == exact::ParseStatus::kTooManyDigits && Underflows(text, -max_digits)) {
    RefuseUnderflow(name, text,
                    "the least decimal of " + std::to_string(max_digits) +
                        " digits that --exact holds (1e-" + std::to_string(max_digits) + ")");
  }
  if (status == exact::ParseStatus::kTooManyDigits) {
    RefuseArgument(
        name, text,
        "a decimal number of at most " + std::to_string(max_digits) +
            " digits, as the exact engine holds them (integer digits from the first non-zero "
            "one, decimals to the last non-zero one)");
  }
  return value;
}

exact::Decimal RequireExactRate(std::string_view name, const std::string& text) {
  // An option not given yields the default value without going to the parser, which is meant for
  // written numbers.
  if (text.empty()) return exact::Decimal{};
  const exact::Decimal rate = RequireExact(name, text, exact::kMaxRateDigits);
  // The sign alone is not enough: a written "-0" may carry it and still means no rate, as it does
  // with --double.
  RefuseNegativeRate(name, text, rate.negative && !rate.IsZero());
  return rate;
}

Outcome ConvertExactly(const ConvertOptions& options, const DataLocation& data,
                       const exact::Decimal& amount, const exact::Decimal& rate_from,
                       const exact::Decimal& rate_to, exact::Rounding rounding) {
  return ConvertOnExactValues(data.source(), options.from, amount, options.to, rate_from, rate_to,
                              options.date, rounding);
}

Outcome Convert(const ConvertOptions& options, const DataLocation& data, double amount,
                double rate_from, double rate_to) {
  // The very call of TARVINEL, on the file the tool found.
  return ConvertOnDoubles(data.source(), options.from, amount, options.to, rate_from, rate_to,
                          options.date);
}

// The text as a plain decimal, or as it stands if it is none.
std::string Plain(const std::string& text) { return ::text::PlainDecimal(text).value_or(text); }

// The currencies of a 463 that have no fixed rate at the booking date and
// got no market rate, with the options that give one: "no market rate for
// USD at 2024-01-01: give --rate-to".
std::string MissingRates(const ConvertOptions& options, const DataLocation& data,
                         bool rate_from_given, bool rate_to_given) {
  // The outcome carries no rate table, so the date is resolved and the data loaded a second time,
  // on the failure path only. If either step fails the hint is left empty and the main error
  // message still appears.
  tarvinel::DateKey key;
  if (!tarvinel::ResolveDateKey(options.date.c_str(), key)) return "";
  auto loaded = std::make_unique<tarvinel::LoadedData>();
  if (tarvinel::LoadSteeringData(data.source(), key, *loaded) != Rc0000) return "";
  auto needs_rate = [&](const std::string& code, bool given) {
    // The euro is the unit the market rates are quoted in, so it needs none itself.
    if (given || code == "EUR") return false;
    const int16 index = loaded->rates.Find(code.c_str());
    // The index test comes first because a negative index means the code is not in the table and
    // must not be used to read a rate. A listed currency whose rate is 0 has no fixed rate either.
    return index < 0 || loaded->rates.KursNumber(index) == 0.0;
  };
  std::vector<std::pair<std::string, std::string>> missing;
  if (needs_rate(options.from, rate_from_given)) missing.emplace_back(options.from, "--rate-from");
  if (needs_rate(options.to, rate_to_given)) missing.emplace_back(options.to, "--rate-to");
  if (missing.empty()) return "";
  // Cut from the resolved key and not from the --date text, so an absent date still shows the day
  // that was used: key 20240101 becomes 2024-01-01.
  const std::string day =
      std::string(key, 4) + '-' + std::string(key + 4, 2) + '-' + std::string(key + 6, 2);
  // With both sides missing, the codes and options are listed in the same order: "; no market rate
  // for USD and JPY at 2024-01-01: give --rate-from and --rate-to".
  std::string text = "; no market rate for " + missing[0].first;
  if (missing.size() == 2) text += " and " + missing[1].first;
  text += " at " + day + ": give " + missing[0].second;
  if (missing.size() == 2) text += " and " + missing[1].second;
  return text;
}

// Also printed for a failed conversion: amount and round_diff are then null, while the phase stays
// if one was reached. The amounts are written as JSON strings, so a reader gets their digits
// without passing them through a double.
void PrintJson(const ConvertOptions& options, const Outcome& outcome, const DataLocation& data) {
  const bool converted = outcome.code == Rc0000;
  std::cout << "{\"amount\": " << (converted ? text::JsonString(Plain(outcome.amount)) : "null")
            << ", \"currency\": " << text::JsonString(options.to) << ", \"round_diff\": "
            << (converted ? text::JsonString(Plain(outcome.round_diff)) : "null")
            << ", \"phase\": " << (outcome.phase.empty() ? "null" : text::JsonString(outcome.phase))
            << ", \"code\": " << outcome.code
            << ", \"code_name\": " << text::JsonString(ResultCodeName(outcome.code))
            << ", \"data_file\": " << text::JsonString(data.path.string()) << "}\n";
}

void RunConvert(const ConvertOptions& options) {
  // The exact engine reads the numbers as exact decimals, --double as doubles.
  const bool exact = !options.use_double;
  const exact::Rounding rounding =
      RoundingArgument(options.rounding, exact, options.from, options.to);
  // Only the chosen engine's variables are read from the text; the other engine's stay at their
  // defaults and are not used for the conversion.
  const exact::Decimal exact_amount =
      exact ? RequireExact("AMOUNT", options.amount, exact::kMaxAmountDigits) : exact::Decimal{};
  const double amount = exact ? 0 : RequireNumber("AMOUNT", options.amount);
  if (!IsCurrencyCode(options.from)) RefuseArgument("FROM", options.from, "three capital letters");
  if (!IsCurrencyCode(options.to)) RefuseArgument("TO", options.to, "three capital letters");
  if (!IsDateArgument(options.date)) {
    RefuseArgument("--date", options.date, "a calendar date YYYYMMDD");
  }
  const exact::Decimal exact_rate_from =
      exact ? RequireExactRate("--rate-from", options.rate_from) : exact::Decimal{};
  const exact::Decimal exact_rate_to =
      exact ? RequireExactRate("--rate-to", options.rate_to) : exact::Decimal{};
  // The condition groups as (exact or empty), so RequireRate sees only a rate that was written and
  // is meant for this engine.
  const double rate_from =
      exact || options.rate_from.empty() ? 0 : RequireRate("--rate-from", options.rate_from);
  const double rate_to =
      exact || options.rate_to.empty() ? 0 : RequireRate("--rate-to", options.rate_to);

  // Placed after all argument checks, so a bad argument is reported as such even where no data
  // file can be found.
  const DataLocation data = UseDataFile(options.data);
  // A zero rate is no rate.
  const std::pair<bool, bool> rates_given =
      exact ? std::pair(!exact_rate_from.IsZero(), !exact_rate_to.IsZero())
            : std::pair(rate_from != 0, rate_to != 0);
  const Outcome outcome =
      exact ? ConvertExactly(options, data, exact_amount, exact_rate_from, exact_rate_to, rounding)
            : Convert(options, data, amount, rate_from, rate_to);
  // Comes before the failure branch, which does not return: a caller that asked for JSON gets the
  // code on stdout as well as the error on stderr.
  if (options.json) PrintJson(options, outcome, data);
  if (outcome.code != Rc0000) {
    std::cerr << "error: converting " << options.from << " to " << options.to
              << " failed with code " << DescribeResultCode(outcome.code) << ' '
              << DescribeDataFile(data)
              << (outcome.code == Rc02_MarktKursNull
                      ? MissingRates(options, data, rates_given.first, rates_given.second)
                      : "")
              << '\n';
    // A conversion that was attempted and failed has its own status, apart from the usage status
    // of a refused argument.
    ExitWith(kExitFailure);
  }
  // Reached only after a successful conversion; with --json the result has already been printed.
  if (!options.json) std::cout << Plain(outcome.amount) << ' ' << options.to << '\n';
}

}  // namespace

void AddConvertCommand(CLI::App& app) {
  // Shared because the parser writes into these fields and the callback reads them after this
  // function has returned. The callback's copy of the pointer keeps the object alive, so a local
  // variable would not do here.
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command =
      app.add_subcommand("convert", "Convert an amount by the changeover rules: AMOUNT FROM TO");
  // Bound to a string, so the parser checks only that the argument is there; its form is checked
  // in RunConvert.
  command->add_option("AMOUNT", options->amount, "the amount, a decimal number")->required();
  command->add_option("FROM", options->from, "currency code of the amount, e.g. DEM")->required();
  command->add_option("TO", options->to, "currency code wanted, e.g. EUR")->required();
  command->add_option("--date", options->date,
                      "booking date YYYYMMDD; absent or empty: today's local date");
  command->add_option("--rate-from", options->rate_from,
                      "market rate of FROM in units per euro, used when FROM has no fixed rate");
  command->add_option("--rate-to", options->rate_to,
                      "market rate of TO in units per euro, used when TO has no fixed rate");
  command->add_option("--data", options->data,
                      "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command->add_flag("--json", options->json,
                    "print amount, round_diff, phase, code, code_name and data_file as JSON");
  AddEngineFlags(
      *command, options->use_double, options->exact,
      "convert through TARVINEL's doubles: the texts TARVINEL returns for these arguments",
      "the default: exact decimals, AMOUNT (at most 28 digits) and the market rates "
      "(at most 19) as written, the fixed rates as their texts, the euro amount "
      "between two national currencies to 3 decimals, halves away from zero");
  // The default shown in the help is taken from the field's value at this moment, so the field
  // must already hold it, as its initializer ensures.
  command
      ->add_option("--rounding", options->rounding,
                   "half-away (the general rule) or bg-payments (Bulgaria's rule for payments "
                   "from BGN to EUR: a third decimal above 0 raises to the next cent)")
      ->capture_default_str();
  // The examples follow from the fixed rate 1.95583 of both currencies. 9500 x 1.95583 is exactly
  // 18580.385, a half that goes up to 18580.39. 2000 / 1.95583 is 1022.5837..., cut to 1022.583;
  // its third decimal is not 0, so bg-payments gives 1022.59 where half-away gives 1022.58.
  command->footer(
      "Converts by the rules of TARVINEL, on the fixed rates of the steering data at the "
      "booking date, and prints the amount with its currency: \"51.13 EUR\" (whole units for a "
      "currency without minor unit). A negative AMOUNT is written as it is (-100); on failure "
      "the result code, its name and the data file go to stderr.\n\n"
      "The rules run on exact decimal values, the legal result (9500 EUR to DEM is 18580.39); "
      "--double gives TARVINEL's own texts, which near a half cent can differ by a cent. Same "
      "output, same codes. --rounding bg-payments cuts the exact euro amount to three decimals "
      "and raises it to the next cent when the third is not 0 (2000 BGN = 1022.59 EUR); the "
      "part it cuts off can reach almost a cent.\n\n" +
      ExitStatusHelp("TARVINEL gave a code other than 0",
                     "usage error: an AMOUNT, code, date or rate that is not well formed; no "
                     "steering-data file found; an output that cannot be written"));
  // Runs once the subcommand's arguments are parsed, so the options are filled by then. The
  // pointer is captured by value to hold the options until that time.
  command->callback([options] { RunConvert(*options); });
}

}  // namespace cli
