// The file sink: small pieces through the stream, large ones straight to
// its descriptor, in the order they were written.
#include "batch/byte_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// The disk room reserved ahead of large pieces is given back when the sink
// ends: the file holds its bytes and about their size on disk, whether it
// was opened to write or to append (which reserves nothing).
TEST(FileSinkTest, RoomReservedAheadIsGivenBack) {
  for (const char* mode : {"w+b", "a+b"}) {
    SCOPED_TRACE(mode);
    std::string name = testing::TempDir() + "/file-sink-XXXXXX";
    const int descriptor = mkstemp(name.data());
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::FILE* file = std::fopen(name.c_str(), mode);
    ASSERT_NE(file, nullptr);
    const std::string expected =
        "header\n" + std::string(3 * batch::FileSink::kDirectWriteBytes, 'x') + "tail\n";
    {
      batch::FileSink sink(file);
      ASSERT_TRUE(sink.Write("header\n"));
      ASSERT_TRUE(sink.Write(expected.substr(7, 3 * batch::FileSink::kDirectWriteBytes)));
      ASSERT_TRUE(sink.Write("tail\n"));
    }
    ASSERT_EQ(std::fflush(file), 0);
    struct stat info;
    ASSERT_EQ(fstat(fileno(file), &info), 0);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), expected.size());
    // Blocks of 512 bytes; well below the step of room that was reserved.
    EXPECT_LT(static_cast<std::size_t>(info.st_blocks) * 512, expected.size() + (1 << 20));
    std::rewind(file);
    std::string read(expected.size() + 1, '\0');
    read.resize(std::fread(read.data(), 1, read.size(), file));
    EXPECT_EQ(read, expected);
    std::fclose(file);
    std::remove(name.c_str());
  }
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
