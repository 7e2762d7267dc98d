// The progress line of a long run on a terminal: rows done, rows per
// second and, when the input's size is known, the share of it read. It
// appears only once the run has taken more than a second, and is rewritten
// in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace cli {

// "1250000 rows, 612345 rows/s, 37%" (without the share when size is unknown).
std::string FormatProgress(std::uint64_t rows, double seconds, std::uint64_t bytes,
                           std::optional<std::uint64_t> size);

class ProgressLine {
 public:
  // Seconds since the run began.
  using Clock = std::function<double()>;

  ProgressLine(std::FILE* terminal, std::optional<std::uint64_t> input_size);
  ProgressLine(std::FILE* terminal, std::optional<std::uint64_t> input_size, Clock clock);

  void Update(std::uint64_t rows, std::uint64_t bytes);
  // Clears the line, if one was written, so that what follows starts clean.
  void Finish();

 private:
  std::FILE* terminal_;
  std::optional<std::uint64_t> input_size_;
  Clock clock_;
  double next_update_;
  std::size_t width_ = 0;  // of the line on screen
};

}  // namespace cli
