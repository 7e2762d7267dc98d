// A cached call allocates nothing: every malloc of the process is counted
// while the calls run. (Built without sanitizers only, which bring their
// own allocator.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "steerfile/steerfile.h"
#include "tarvinel/tarvinel.h"
#include "tests/support/environment.h"

extern "C" {
// glibc's own entry points. The replacements below forward to them, since calling malloc from
// inside malloc would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void Count() {
  // Runs inside every replaced allocation function, so it must not allocate itself.
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}
}  // namespace

// Interposed for the whole process, the library's objects included.
extern "C" void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  Count();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, std::size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count();
  // memalign takes the alignment first, as aligned_alloc does, so the arguments pass through in
  // the same order.
  return __libc_memalign(alignment, size);
}

namespace {

TEST(Allocation, CachedCallsAllocateNothing) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "MIRVA.DAT").string();
  steerfile::Record record;
  steerfile::Rate dem, itl;
  dem.Iso_Code = "DEM";
  dem.Kurs_s4p7 = "+00019558300";
  itl.Iso_Code = "ITL";
  itl.Kurs_s4p7 = "+19362700000";
  itl.Anzahl_NKS = "0";
  record.rates = {dem, itl};
  record.projects = {steerfile::Project{}};
  record.projects[0].StichTag_Euro = "99991231";
  testsupport::WriteFile(path, steerfile::Serialize({record}));
  testsupport::ScopedEnv steudat("MIRVA_STEUDAT", path);

  struct Call {
    const char* from;
    const char* to;
    double drate1, drate2;
  };
  const Call calls[] = {{"DEM", "EUR", 0, 0},   {"EUR", "ITL", 0, 0},     {"DEM", "ITL", 0, 0},
                        {"USD", "DEM", 1.1, 0}, {"USD", "GBP", 1.1, 0.9}, {"XXX", "DEM", 0, 0}};
  // Fixed buffers on the stack, shared by all runs, so the test's own code adds nothing to the
  // count.
  char in[4], out[4], date[9], amount[TARVINEL_TEXT_SIZE], phase[2], diff[TARVINEL_TEXT_SIZE];
  auto run = [&](const Call& c, double value) {
    std::strcpy(in, c.from);
    std::strcpy(out, c.to);
    // The same date for every call, so the one load before counting starts serves all six currency
    // pairs.
    std::strcpy(date, "20240101");
    return TARVINEL(in, value, out, amount, c.drate1, c.drate2, date, phase, diff);
  };
  ASSERT_EQ(run(calls[0], 100.0), 0);  // the load, which may allocate

  counting = true;
  // The amount changes each round, from 1234.5 to 2233.5, so the calls are not a thousand repeats
  // of one conversion.
  for (int i = 0; i < 1000; ++i) {
    for (const Call& c : calls) run(c, 1234.5 + i);
  }
  // Counting stops before the check, because gtest may allocate while it evaluates or reports one.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);

  // The count sees an allocation when there is one.
  counting = true;
  // The volatile pointer keeps the compiler from dropping the malloc and free pair, which would
  // leave nothing to count. The counter is not reset, so the expected 1 builds on the 0 checked
  // above.
  void* volatile block = std::malloc(16);
  counting = false;
  std::free(block);
  EXPECT_EQ(allocations.load(), 1);
}

}  // namespace
