/*
 * Serves a string as a stdio stream through fopencookie. A heap-allocated Cookie carries the
 * bytes, the claimed size and the position between the callbacks: Read goes by the real bytes,
 * Seek from the end by the claimed size, and Close reports to the probe and frees the cookie.
 */
#include "tests/support/test_stream.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

struct Cookie {
  std::string bytes;
  long size;
  long pos = 0;
  StreamProbe* probe;
};

ssize_t Read(void* cookie, char* buf, size_t size) {
  auto* c = static_cast<Cookie*>(cookie);
  const long available = static_cast<long>(c->bytes.size()) - c->pos;
  // Seek may leave pos beyond the bytes: with 10 bytes and a claimed size of 20, SEEK_END gives
  // -10 here, read as end of file.
  if (available <= 0) return 0;
  const size_t n = std::min(size, static_cast<size_t>(available));
  std::memcpy(buf, c->bytes.data() + c->pos, n);
  c->pos += static_cast<long>(n);
  return static_cast<ssize_t>(n);
}

int Seek(void* cookie, off64_t* offset, int whence) {
  auto* c = static_cast<Cookie*>(cookie);
  long base = 0;
  if (whence == SEEK_CUR) base = c->pos;
  if (whence == SEEK_END) base = c->size;
  const long target = base + static_cast<long>(*offset);
  if (target < 0) return -1;
  c->pos = target;
  *offset = target;
  return 0;
}

int Close(void* cookie) {
  auto* c = static_cast<Cookie*>(cookie);
  c->probe->closed = true;
  delete c;
  return 0;
}

}  // namespace

std::FILE* OpenTestStream(std::string bytes, StreamProbe* probe, std::optional<long> claimed_size) {
  const long size = claimed_size.value_or(static_cast<long>(bytes.size()));
  auto* cookie = new Cookie{std::move(bytes), size, 0, probe};
  return fopencookie(cookie, "r", cookie_io_functions_t{Read, nullptr, Seek, Close});
}

}  // namespace testsupport
