/*
 * Answers a conversion request in two passes over its elements. Check first turns each JSON
 * element into a ConvertCall, and the first malformed one ends the request with 400. Convert then
 * runs the calls in order through one shared ConversionBatch, and a failed one yields an object
 * with its code while the rest still run. Convert dereferences parsed numbers without testing
 * them, so it must only get calls that Check has accepted.
 */
#include "serve/convert_api.h"

#include <optional>
#include <vector>

#include "cli/command_args.h"
#include "cli/conversion_call.h"
#include "cli/result_code_text.h"
#include "exact/decimal.h"
#include "exact/output_texts.h"
#include "rdmirva/return_codes.h"
#include "rdmirva/row_codes.h"
#include "serve/json_request.h"
#include "text/plain_decimal.h"

namespace serve {
namespace {

using Json = nlohmann::json;

constexpr char kHalfAway[] = "half-away";
constexpr char kBgPayments[] = "bg-payments";

enum class Engine { kExact, kDouble };

// One element, checked.
struct ConvertCall {
  // Check writes only the fields it finds in the element, so these defaults stand for absent keys.
  Engine engine = Engine::kExact;
  exact::Rounding rounding = exact::Rounding::kHalfAway;
  std::string amount, from, to, date, rate_from, rate_to;
};

// A malformed element, with what is wrong in words.
struct Malformed {
  std::string message;
};

// Fractions are strings by now, because ParseJsonKeepingNumbers stores them that way, so only
// integers need dump(): 100 becomes "100". Null, booleans, arrays and objects give nullopt, and
// Check lets only the null pass.
std::optional<std::string> TextOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  return std::nullopt;
}

// "2001-01-01" or "20010101" as TARVINEL takes it; empty stays empty.
std::optional<std::string> BookingDate(const std::string& text) {
  std::string date = text;
  constexpr std::size_t kIsoLength = 10;
  if (date.size() == kIsoLength && date[4] == '-' && date[7] == '-') {
    // Cuts out the two hyphens, so "2001-01-01" becomes "20010101". Text of another shape goes on
    // unchanged, and IsDateArgument decides about it.
    date = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
  }
  if (!cli::IsDateArgument(date)) return std::nullopt;
  return date;
}

// Returns nullopt when the element is fit for Convert. After a refusal the call may be half filled
// and must not be used.
std::optional<Malformed> Check(const Json& element, ConvertCall& call) {
  if (!element.is_object()) return Malformed{"a conversion is a JSON object"};
  for (const auto& [key, value] : element.items()) {
    std::optional<std::string> text = TextOf(value);
    if (!text && !value.is_null()) return Malformed{"\"" + key + "\" is not a string"};
    // A null counts as an empty text, so "rate_from": null means no rate, while "amount": null is
    // reported as missing.
    const std::string given = text.value_or("");
    if (key == "amount") {
      call.amount = given;
    } else if (key == "from") {
      call.from = given;
    } else if (key == "to") {
      call.to = given;
    } else if (key == "date") {
      std::optional<std::string> date = BookingDate(given);
      if (!date) return Malformed{"\"date\" is not a calendar date YYYY-MM-DD or YYYYMMDD"};
      call.date = *date;
    } else if (key == "rate_from") {
      call.rate_from = given;
    } else if (key == "rate_to") {
      call.rate_to = given;
    } else if (key == "engine") {
      if (given == "exact" || given.empty()) {
        call.engine = Engine::kExact;
      } else if (given == "double") {
        call.engine = Engine::kDouble;
      } else {
        return Malformed{"\"engine\" is \"exact\" or \"double\""};
      }
    } else if (key == "rounding") {
      if (given == kBgPayments) {
        call.rounding = exact::Rounding::kBgPayments;
      } else if (!given.empty() && given != kHalfAway) {
        return Malformed{"\"rounding\" is \"half-away\" or \"bg-payments\""};
      }
    } else {
      return Malformed{"unknown field \"" + key + "\""};
    }
  }
  // These tests wait until the loop has ended, because they catch absent keys and compare fields
  // with each other, such as the rounding rule with the engine.
  if (call.amount.empty()) return Malformed{"\"amount\" is missing"};
  if (!cli::IsCurrencyCode(call.from)) return Malformed{"\"from\" is not three capital letters"};
  if (!cli::IsCurrencyCode(call.to)) return Malformed{"\"to\" is not three capital letters"};
  const bool exact = call.engine == Engine::kExact;
  // As the convert command takes the rule.
  if (call.rounding == exact::Rounding::kBgPayments) {
    if (!exact) return Malformed{"\"rounding\" \"bg-payments\" is a rule of the exact engine"};
    if (!exact::RuleCovers(call.rounding, call.from, call.to)) {
      return Malformed{"\"rounding\" \"bg-payments\" covers BGN to EUR only"};
    }
  }
  // The flag marks the two rates: they may be empty and must not be negative, whereas an amount
  // may carry a minus sign.
  for (const auto& [name, text, optional] :
       {std::tuple{"amount", &call.amount, false}, std::tuple{"rate_from", &call.rate_from, true},
        std::tuple{"rate_to", &call.rate_to, true}}) {
    if (optional && text->empty()) continue;
    exact::Decimal value;
    const std::optional<double> approximate = cli::ParseDecimalArgument(*text);
    // A number with too many digits passes here on purpose: only kNotNumber is malformed. Convert
    // reports the excess as a row code, so the reply is 422 for that element and not 400 for the
    // whole request.
    const bool number = exact ? exact::ParseDecimal(*text, exact::kMaxAmountDigits, value) !=
                                    exact::ParseStatus::kNotNumber
                              : approximate.has_value();
    if (!number) return Malformed{"\"" + std::string(name) + "\" is not a decimal number"};
    // As the convert command: a market rate is above 0, or 0 for none.
    const bool negative = exact ? value.negative && !value.IsZero() : *approximate < 0;
    if (optional && negative) {
      return Malformed{"\"" + std::string(name) + "\" is a market rate: units per euro above 0, " +
                       "or 0 for none"};
    }
  }
  return std::nullopt;
}

// Has the keys of a successful result plus name and message, with null for the values that do not
// exist, so a client can read both kinds alike.
Json Failure(int code, const std::string& name, const std::string& message,
             const std::string& currency) {
  return Json{{"amount", nullptr}, {"currency", currency}, {"round_diff", nullptr},
              {"phase", nullptr},  {"code", code},         {"name", name},
              {"message", message}};
}

// A text that PlainDecimal gives no value for is passed on as it is.
std::string Plain(const std::string& text) { return ::text::PlainDecimal(text).value_or(text); }

// A text the exact engine refuses, as the batch run's row code.
std::optional<Json> ExactRefusal(const std::string& text, int max_digits, RowCode code,
                                 const std::string& currency, exact::Decimal& value) {
  // On nullopt the value holds the parsed number, since Check has already turned away texts that
  // are no numbers.
  if (exact::ParseDecimal(text, max_digits, value) != exact::ParseStatus::kTooManyDigits) {
    return std::nullopt;
  }
  for (const RowCodeInfo& info : kRowCodes) {
    if (info.code == code) return Failure(code, info.name, info.meaning, currency);
  }
  // Reached only when kRowCodes has no entry for the code.
  return Failure(code, "", "too many digits", currency);
}

Json Convert(const ConvertCall& call, cli::ConversionBatch& conversions) {
  cli::ConversionOutcome outcome;
  if (call.engine == Engine::kExact) {
    exact::Decimal amount, rate_from, rate_to;
    if (auto refused = ExactRefusal(call.amount, exact::kMaxAmountDigits, kAmountTooManyDigits,
                                    call.to, amount)) {
      return *refused;
    }
    for (const auto& [text, value] :
         {std::pair{&call.rate_from, &rate_from}, std::pair{&call.rate_to, &rate_to}}) {
      // An absent rate leaves its Decimal as constructed, and that is what OnExactValues receives.
      if (text->empty()) continue;
      if (auto refused =
              ExactRefusal(*text, exact::kMaxRateDigits, kRateTooManyDigits, call.to, *value)) {
        return *refused;
      }
    }
    outcome = conversions.OnExactValues(call.from, amount, call.to, rate_from, rate_to, call.date,
                                        call.rounding);
  } else {
    // Safe to dereference only because Check parsed the same text with the same function. Absent
    // rates become 0, which stands for none.
    const double amount = *cli::ParseDecimalArgument(call.amount);
    const double rate_from =
        call.rate_from.empty() ? 0 : *cli::ParseDecimalArgument(call.rate_from);
    const double rate_to = call.rate_to.empty() ? 0 : *cli::ParseDecimalArgument(call.rate_to);
    outcome = conversions.OnDoubles(call.from, amount, call.to, rate_from, rate_to, call.date);
  }
  if (outcome.code != Rc0000) {
    std::string message = cli::DescribeResultCode(outcome.code);
    if (outcome.code == Rc02_MarktKursNull) {
      message +=
          "; a currency without a fixed rate at the booking date needs its market rate, "
          "rate_from or rate_to";
    }
    return Failure(outcome.code, cli::ResultCodeName(outcome.code), message, call.to);
  }
  return Json{{"amount", Plain(outcome.amount)},
              {"currency", call.to},
              {"round_diff", Plain(outcome.round_diff)},
              {"phase", outcome.phase.empty() ? Json(nullptr) : Json(outcome.phase)},
              {"code", 0}};
}

}  // namespace

std::string ErrorBody(std::string_view message) {
  return JsonText(Json{{"message", std::string(message)}});
}

ApiReply ConvertRequest(std::string_view body, const SteeringSource& source) {
  std::string error;
  const std::optional<Json> request = ParseJsonKeepingNumbers(body, error);
  if (!request) return {400, ErrorBody("malformed JSON: " + error)};
  const bool many = request->is_array();
  // A single object is handled as a list of one, so both request forms share the loops below.
  std::vector<ConvertCall> calls(many ? request->size() : 1);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Json& element = many ? (*request)[i] : *request;
    if (std::optional<Malformed> malformed = Check(element, calls[i])) {
      // Elements count from 0, so a fault in the second one reads "element 1: ...".
      const std::string where = many ? "element " + std::to_string(i) + ": " : "";
      return {400, ErrorBody(where + malformed->message)};
    }
  }
  // Created after the last check, so a malformed request never gets as far as a conversion.
  cli::ConversionBatch conversions(source);
  Json results = Json::array();
  bool failed = false;
  for (const ConvertCall& call : calls) {
    results.push_back(Convert(call, conversions));
    // Both result forms carry "code", and 0 means success. One failure sets the status for the
    // whole reply.
    failed = failed || results.back()["code"] != 0;
  }
  const int status = failed ? 422 : 200;
  // results[0] is read only for a single object, where exactly one result exists. An empty array
  // gives an empty array with status 200.
  return {status, JsonText(many ? results : results[0])};
}

}  // namespace serve
