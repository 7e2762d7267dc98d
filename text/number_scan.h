// The number grammar of every text the house reads as a decimal: amounts and
// rates on the command line and in ledgers, and the rate texts of the
// steering data. One scanner finds the parts; each reader then takes the
// value it needs from them (a double, an exact decimal, a plain text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

// How a number may be written. The default is the plain form
// [+-]digits[.digits][(e|E)[+-]digits], with at least one digit before the
// exponent ("5.", ".5" and "1e-3" are numbers; "", ".", "e5", "1e", " 1",
// "0x1p3", "inf" are not).
struct NumberForm {
  char decimal = '.';
  // A grouping separator of the integer digits (one or more bytes: ".",
  // " ", a no-break space in the text's encoding): where it stands, the
  // first group has one to three digits and every further group three.
  std::string_view thousands;
  // Accounting negatives: "(12.50)" and a trailing minus "12.50-".
  bool accounting_negatives = false;
  // Blanks (space, tab) around the number are not part of it.
  bool surrounding_blanks = false;
  bool exponent = true;
};

// Exponents are clamped at this size: beyond it every digit of any text
// this house takes lies far past every limit, and the position arithmetic
// of the readers stays away from overflow.
inline constexpr std::int64_t kExponentClamp = 1000000;

// The most digits whose number fits a signed 64-bit word whatever they are.
inline constexpr std::size_t kSignificandDigits = 18;

// A number text split at its parts. Its value is
// (-1 if negative) x (the digits of integer and fraction) x 10^(exponent - fraction.size()).
struct NumberParts {
  bool negative = false;
  // The digits as written; the integer part holds the grouping separators
  // when grouped is set (Ungroup gives the digits alone).
  std::string_view integer;
  std::string_view fraction;
  std::int64_t exponent = 0;
  bool grouped = false;
  // Bytes of the text the number takes: the whole text for ScanNumber, the
  // prefix for ScanNumberPrefix.
  std::size_t length = 0;
  // The digits of integer and fraction as one number, gathered as they are
  // scanned: set only when there are at most kSignificandDigits of them.
  bool has_significand = false;
  std::uint64_t significand = 0;
};

// The power of ten of the first significant digit (2 for "123", -3 for
// "0.005", -400 for "1e-400"); nullopt for a zero. Tells a number below
// what a reader holds (it underflows) from one beyond it.
std::optional<std::int64_t> LeadingPower(const NumberParts& parts);

// Reads the whole of text as a number of the form. False for any other text.
bool ScanNumber(std::string_view text, NumberParts& parts, const NumberForm& form = {});

// Reads the longest prefix of text that forms a plain number, after
// C-locale white space, as rate texts are read: an exponent counts only
// with its digits ("12e" reads 12). False when no digit stands before the
// exponent; parts.negative then still tells a sign that was read.
bool ScanNumberPrefix(std::string_view text, NumberParts& parts);

// The plain text of scanned parts, "[-]digits[.digits][e-digits]", with '.'
// as its point and no grouping: what the plain-form readers take. out needs
// room for NumberTextLength(parts) bytes; returns the end of the text.
std::size_t NumberTextLength(const NumberParts& parts);
char* WriteNumberText(char* out, const NumberParts& parts);

}  // namespace text
