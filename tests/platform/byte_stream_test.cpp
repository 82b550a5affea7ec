// Reading whole files: what the tools and the table loaders read their input
// with.
#include "platform/byte_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(ReadWholeFile, ReadsEveryByte) {
  char name[] = "/tmp/tavo-byte-stream-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string bytes("a\0b\r\n\xFF", 6);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  std::string contents = "old";
  EXPECT_TRUE(platform::ReadWholeFile(name, contents));
  EXPECT_EQ(contents, bytes);
  unlink(name);
}

TEST(ReadWholeFile, AFileThatCannotBeReadIsNoInput) {
  std::string contents;
  EXPECT_FALSE(platform::ReadWholeFile("/nonexistent/tavo", contents));
  EXPECT_FALSE(platform::ReadWholeFile("/tmp", contents));  // a directory
  // Opens as an empty regular file, and every read of it fails (EIO): a read
  // error must not pass for an empty or shortened input.
  EXPECT_FALSE(platform::ReadWholeFile("/proc/self/mem", contents));
}

}  // namespace
