// The file sink: small pieces through the stream, large ones straight to
// its descriptor, in the order they were written.
#include "batch/byte_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(FileSinkTest, SmallAndLargePiecesKeepTheirOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::size_t large = batch::FileSink::kDirectWriteBytes;
  const std::string pieces[] = {
      "header\n", std::string(large, 'x'),    "small\n", std::string(large + 3, 'y'), "",
      "z",        std::string(3 * large, 'w')};
  batch::FileSink sink(file);
  std::string expected;
  for (const std::string& piece : pieces) {
    ASSERT_TRUE(sink.Write(piece)) << sink.error();
    expected += piece;
  }
  ASSERT_EQ(std::fflush(file), 0);
  std::rewind(file);
  std::string read(expected.size() + 1, '\0');
  read.resize(std::fread(read.data(), 1, read.size(), file));
  EXPECT_EQ(read, expected);
  std::fclose(file);
}

TEST(FileSinkTest, AFailedWriteSaysWhy) {
  std::FILE* file = std::fopen("/dev/full", "wb");
  if (file == nullptr) GTEST_SKIP() << "no /dev/full";
  batch::FileSink sink(file);
  EXPECT_FALSE(sink.Write(std::string(batch::FileSink::kDirectWriteBytes, 'x')));
  EXPECT_EQ(sink.error(), "No space left on device");
  std::fclose(file);
}

}  // namespace
