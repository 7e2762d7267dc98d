/*
 * Formats a run's progress and rewrites it on one terminal line, at most once per update interval.
 * Update may be called as often as the caller likes, since the clock decides whether anything is
 * printed. The width of the widest line so far is kept between calls, so that Update can blank
 * leftovers and Finish can wipe the line.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <chrono>

namespace cli {
namespace {

constexpr double kQuietSeconds = 1.0;    // no line for a run shorter than this
constexpr double kUpdateSeconds = 0.25;  // between two rewrites of the line
constexpr std::uint64_t kWholePercent = 100;

// The start is captured here, so seconds count from construction; a steady clock ignores changes
// to the system time.
ProgressLine::Clock SteadyClock() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
}

}  // namespace

std::string FormatProgress(std::uint64_t rows, double seconds, std::uint64_t bytes,
                           std::optional<std::uint64_t> size) {
  std::string text = std::to_string(rows) + " rows";
  if (seconds > 0) {
    text += ", " + std::to_string(static_cast<std::uint64_t>(static_cast<double>(rows) / seconds)) +
            " rows/s";
  }
  // A size of 0 would divide by zero; the cap keeps an input that grew while being read at 100%.
  if (size && *size > 0) {
    text += ", " + std::to_string(std::min(bytes, *size) * kWholePercent / *size) + "%";
  }
  return text;
}

ProgressLine::ProgressLine(std::FILE* terminal, std::optional<std::uint64_t> input_size)
    : ProgressLine(terminal, input_size, SteadyClock()) {}

ProgressLine::ProgressLine(std::FILE* terminal, std::optional<std::uint64_t> input_size,
                           Clock clock)
    : terminal_(terminal),
      input_size_(input_size),
      clock_(std::move(clock)),
      next_update_(kQuietSeconds) {}

void ProgressLine::Update(std::uint64_t rows, std::uint64_t bytes) {
  const double now = clock_();
  if (now < next_update_) return;
  next_update_ = now + kUpdateSeconds;
  const std::string text = FormatProgress(rows, now, bytes, input_size_);
  // Blanks over what is left of a longer line before.
  const std::size_t pad = width_ > text.size() ? width_ - text.size() : 0;
  std::fprintf(terminal_, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
  std::fflush(terminal_);
  // The maximum, not the last length: it is what Finish must blank, and 0 means nothing was
  // written.
  width_ = std::max(width_, text.size());
}

void ProgressLine::Finish() {
  if (width_ == 0) return;
  std::fprintf(terminal_, "\r%*s\r", static_cast<int>(width_), "");
  std::fflush(terminal_);
  width_ = 0;
}

}  // namespace cli
