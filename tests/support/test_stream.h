// Read-only streams over bytes in memory that record whether they were
// closed, and may claim a size other than the bytes they deliver.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace testsupport {

struct StreamProbe {
  bool closed = false;
};

// A stream reading bytes. Positioning at its end finds claimed_size when
// given (a file that shrank after it was measured), else the bytes' size.
// Closing it sets probe->closed; probe must outlive the stream.
std::FILE* OpenTestStream(std::string bytes, StreamProbe* probe,
                          std::optional<long> claimed_size = std::nullopt);

}  // namespace testsupport
