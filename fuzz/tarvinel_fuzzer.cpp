// The whole TARVINEL path on a fuzzed steering-data file with fuzzed
// arguments. The input is six lines, ISO_in, ISO_out, date, dAmount,
// drate1 and drate2, followed by the bytes of the file (a missing line is
// empty). Numbers are read as strtod reads them, so infinities, NaNs,
// subnormals and hex floats are all reachable.
//
// Properties: the code is one the library documents and one this call can
// give; the outputs are exactly those its code promises; on 0 the amount
// is an integer text, with "e-2" when it counts hundredths (always for the
// euro), the cut-off part an integer text with "e-10" of at most half a
// unit, both read fully by a decimal parser; and a second call with the
// same arguments gives the same bytes.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/tarvinel.h"

namespace {

// Roomier than the least the entry needs (4 bytes for a code, 9 for a
// date), so that texts longer than what counts reach it.
constexpr std::size_t kArgumentBufferSize = 16;

constexpr std::string_view kHundredthsSuffix = "e-2";
constexpr std::string_view kDiffSuffix = "e-10";
// Rounding cuts off at most half of the target's unit, counted in 10^-10.
constexpr double kMaxCutHundredths = 0.5e8;
constexpr double kMaxCutWholeUnits = 0.5e10;

// Loaded one after the other before each input: the second always differs
// from the key the first leaves, so it reads the file just written, and the
// input's own call either loads again or is keyed like that fresh load.
constexpr const char* kFlushDates[] = {"18000101", "18000102"};

std::string steering_file;

void RemoveSteeringFile() { std::remove(steering_file.c_str()); }

struct Arguments {
  char ISO_in[kArgumentBufferSize] = {};
  char ISO_out[kArgumentBufferSize] = {};
  char date[kArgumentBufferSize] = {};
  double dAmount = 0.0;
  double drate1 = 0.0;
  double drate2 = 0.0;
};

struct Outputs {
  int16_t rc = 0;
  char amount_out[TARVINEL_TEXT_SIZE] = {};
  char phase[2] = {};
  char round_diff[TARVINEL_TEXT_SIZE] = {};

  bool operator==(const Outputs& other) const {
    return rc == other.rc && std::memcmp(amount_out, other.amount_out, sizeof amount_out) == 0 &&
           std::memcmp(phase, other.phase, sizeof phase) == 0 &&
           std::memcmp(round_diff, other.round_diff, sizeof round_diff) == 0;
  }
};

// The next line of the input; the rest stays in `input`.
std::string_view TakeLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

void CopyText(std::string_view text, char (&buffer)[kArgumentBufferSize]) {
  const std::size_t n = std::min(text.size(), sizeof buffer - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

double ParseNumber(std::string_view text) {
  const std::string terminated(text);
  return std::strtod(terminated.c_str(), nullptr);
}

Arguments TakeArguments(std::string_view& input) {
  Arguments args;
  CopyText(TakeLine(input), args.ISO_in);
  CopyText(TakeLine(input), args.ISO_out);
  CopyText(TakeLine(input), args.date);
  args.dAmount = ParseNumber(TakeLine(input));
  args.drate1 = ParseNumber(TakeLine(input));
  args.drate2 = ParseNumber(TakeLine(input));
  return args;
}

// Each call gets fresh copies: the entry cuts the caller's buffers.
Outputs Call(Arguments args) {
  Outputs out;
  // Filled, so that an output the entry fails to set is seen.
  std::memset(out.amount_out, '?', sizeof out.amount_out);
  std::memset(out.phase, '?', sizeof out.phase);
  std::memset(out.round_diff, '?', sizeof out.round_diff);
  out.rc = TARVINEL(args.ISO_in, args.dAmount, args.ISO_out, out.amount_out, args.drate1,
                    args.drate2, args.date, out.phase, out.round_diff);
  return out;
}

void WriteSteeringFile(std::string_view bytes) {
  std::FILE* fp = std::fopen(steering_file.c_str(), "wb");
  FUZZ_CHECK(fp != nullptr);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), fp);
  FUZZ_CHECK(std::fclose(fp) == 0 && written == bytes.size());
}

void FlushCache() {
  Arguments args;
  CopyText("EUR", args.ISO_in);
  CopyText("EUR", args.ISO_out);
  for (const char* date : kFlushDates) {
    CopyText(date, args.date);
    Call(args);
  }
}

bool IsTerminated(const char* text, std::size_t size) { return std::memchr(text, '\0', size); }

// An optional '-' and at least one digit, then exactly `suffix`.
bool IsIntegerText(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix) {
    return false;
  }
  text.remove_suffix(suffix.size());
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The whole text read as a finite number.
bool ParsesFully(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

// The integer in front of the suffix of a text IsIntegerText accepted.
double IntegerPart(std::string_view text, std::string_view suffix) {
  return ParseNumber(text.substr(0, text.size() - suffix.size()));
}

bool IsPhase(const char (&phase)[2]) {
  return (phase[0] == '1' || phase[0] == '2' || phase[0] == '3') && phase[1] == '\0';
}

void CheckOutputs(const Arguments& args, const Outputs& out) {
  // All six buffers are given and the service block is the entry's own,
  // and the file is there: 403, 401, 44x of the header, 489 and 490 are
  // faults here, and so is the guard 462 (nine selections only) and 444
  // (an exception).
  FUZZ_CHECK(FindReturnCode(out.rc) != nullptr);
  FUZZ_CHECK(out.rc == Rc0000 || out.rc == Rc01_EBVersFalsch || out.rc == Rc01_ProjNichtGef ||
             out.rc == Rc02_MarktKursNull || out.rc == Rc02_NichtDarstellbar);
  FUZZ_CHECK(IsTerminated(out.amount_out, sizeof out.amount_out));
  FUZZ_CHECK(IsTerminated(out.round_diff, sizeof out.round_diff));

  switch (out.rc) {
    case Rc01_EBVersFalsch:
    case Rc01_ProjNichtGef:
      // Not loaded: every output is empty.
      FUZZ_CHECK(out.amount_out[0] == '\0' && out.phase[0] == '\0' && out.round_diff[0] == '\0');
      return;
    case Rc02_MarktKursNull:
      FUZZ_CHECK(args.drate1 == 0.0 || args.drate2 == 0.0);
      [[fallthrough]];
    case Rc02_NichtDarstellbar:
      FUZZ_CHECK(IsPhase(out.phase));
      FUZZ_CHECK(out.amount_out[0] == '\0' && std::strcmp(out.round_diff, "0") == 0);
      return;
    default:
      break;
  }

  FUZZ_CHECK(IsPhase(out.phase));
  const bool hundredths = IsIntegerText(out.amount_out, kHundredthsSuffix);
  FUZZ_CHECK(hundredths || IsIntegerText(out.amount_out, ""));
  if (std::strncmp(args.ISO_out, "EUR", 3) == 0) FUZZ_CHECK(hundredths);
  FUZZ_CHECK(IsIntegerText(out.round_diff, kDiffSuffix));
  FUZZ_CHECK(ParsesFully(out.amount_out));
  FUZZ_CHECK(ParsesFully(out.round_diff));
  const double cut = IntegerPart(out.round_diff, kDiffSuffix);
  FUZZ_CHECK(std::fabs(cut) <= (hundredths ? kMaxCutHundredths : kMaxCutWholeUnits));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/selvaran-fuzz-XXXXXX";
  const int fd = mkstemp(path.data());
  FUZZ_CHECK(fd >= 0);
  close(fd);
  steering_file = path;
  std::atexit(RemoveSteeringFile);
  // Per process, so that parallel fuzzing jobs do not share a file.
  FUZZ_CHECK(setenv("MIRVA_STEUDAT", steering_file.c_str(), 1) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const Arguments args = TakeArguments(input);
  WriteSteeringFile(input);
  FlushCache();

  const Outputs first = Call(args);
  CheckOutputs(args, first);
  // Again with the same date: from the cache when the first call loaded.
  const Outputs second = Call(args);
  FUZZ_CHECK(second == first);
  return 0;
}
