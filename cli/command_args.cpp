/*
 * Turns command-line texts into checked values before a conversion starts. The number, date and
 * currency checks only report a bad text, as nullopt or false, so the caller words the error; the
 * rounding check refuses by itself. Refusals go through one function that writes the message and
 * does not return, so code after it can rely on the value.
 */
#include "cli/command_args.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <system_error>

#include "cli/exit_status.h"
#include "steerfile/byte_text.h"
#include "text/calendar_date.h"
#include "text/number_scan.h"

namespace cli {

std::optional<double> ParseDecimalArgument(std::string_view text) {
  ::text::NumberParts parts;
  // The scan settles the accepted form first, because from_chars alone would also take texts such
  // as "inf" and "nan".
  if (!::text::ScanNumber(text, parts)) return std::nullopt;
  // from_chars takes no '+'.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool IsDateArgument(std::string_view text) {
  // The two placeholders name no calendar day (month 00, month 99), so they are matched apart from
  // the calendar check.
  return text.empty() || text == "00000000" || text == "99999999" || text::IsCalendarDate(text);
}

bool IsCurrencyCode(std::string_view text) {
  constexpr std::size_t kCodeLength = 3;
  if (text.size() != kCodeLength) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

exact::Rounding RoundingArgument(const std::string& text, bool exact_engine, std::string_view from,
                                 std::string_view to) {
  // Returned ahead of the engine and pair checks, so this rule goes with either engine and any
  // currencies.
  if (text == "half-away") return exact::Rounding::kHalfAway;
  if (text != "bg-payments") RefuseArgument("--rounding", text, "half-away or bg-payments");
  if (!exact_engine)
    RefuseArgument("--rounding", text, "a rule of --double (the exact engine's only)");
  // An open side (no fixed code) may still be the covered one.
  if (!exact::RuleCovers(exact::Rounding::kBgPayments, from.empty() ? exact::kPaymentsFrom : from,
                         to.empty() ? exact::kPaymentsTo : to)) {
    RefuseArgument("--rounding", text,
                   "a rule for " + std::string(from.empty() ? "any" : from) + " to " +
                       std::string(to.empty() ? "any" : to) +
                       " (bg-payments covers BGN to EUR only)");
  }
  return exact::Rounding::kBgPayments;
}

void RefuseArgument(std::string_view name, std::string_view value, std::string_view expected) {
  std::cerr << "error: " << name << " " << steerfile::Quoted(value) << " is not " << expected
            << '\n';
  ExitWith(kExitUsage);
}

}  // namespace cli
