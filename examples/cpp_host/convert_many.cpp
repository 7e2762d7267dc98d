// A C++ host: converts several amounts on one booking date through the
// installed library, one line each.
//
//   cpp_host YYYYMMDD FROM TO AMOUNT...
//
// Prints "AMOUNT FROM = AMOUNT_OUT TO (phase P, round_diff R)" for each
// amount converted and "AMOUNT FROM: result CODE" for each refused; the
// exit status is 1 when any was refused, 2 for wrong arguments.
#include <tarvinel/tarvinel.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// What one call gives back.
struct Conversion {
  std::int16_t code;
  std::string amount;  // "5113e-2"; empty unless code is 0
  std::string round_diff;
  std::string phase;
};

// A text in a buffer of its own, cut to fit: TARVINEL writes into its
// input texts as well.
template <std::size_t N>
std::array<char, N> Text(std::string_view text) {
  std::array<char, N> buffer{};
  const std::size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(buffer.data(), text.data(), length);
  return buffer;
}

Conversion Convert(std::string_view from, double amount, std::string_view to,
                   std::string_view date) {
  // Buffer sizes the header asks for.
  auto iso_in = Text<4>(from);
  auto iso_out = Text<4>(to);
  auto date_text = Text<9>(date);
  std::array<char, TARVINEL_TEXT_SIZE> amount_out{};
  std::array<char, TARVINEL_TEXT_SIZE> round_diff{};
  std::array<char, 2> phase{};
  // No market rates: only currencies with a fixed rate at the date convert.
  const std::int16_t code = TARVINEL(iso_in.data(), amount, iso_out.data(), amount_out.data(), 0.0,
                                     0.0, date_text.data(), phase.data(), round_diff.data());
  return {code, amount_out.data(), round_diff.data(), phase.data()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s YYYYMMDD FROM TO AMOUNT...\n", argv[0]);
    return 2;
  }
  const std::string_view date = argv[1], from = argv[2], to = argv[3];
  int status = 0;
  for (int i = 4; i < argc; ++i) {
    const std::string_view text = argv[i];
    double amount = 0.0;
    // from_chars reads the amount without regard to the locale.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (error != std::errc() || end != text.data() + text.size()) {
      std::fprintf(stderr, "not an amount: %s\n", argv[i]);
      return 2;
    }
    const Conversion result = Convert(from, amount, to, date);
    if (result.code != 0) {
      std::printf("%s %s: result %d\n", argv[i], argv[2], result.code);
      status = 1;
      continue;
    }
    std::printf("%s %s = %s %s (phase %s, round_diff %s)\n", argv[i], argv[2],
                result.amount.c_str(), argv[3], result.phase.c_str(), result.round_diff.c_str());
  }
  return status;
}
