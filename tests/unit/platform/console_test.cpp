#include "platform/console.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

namespace scenario {
namespace {

#ifndef _WIN32
// A client writes one message and waits for the answer with its end of the
// pipe open: the read must hand over what came rather than wait for more.
TEST(ReadAvailable, GivesWhatCameWithoutWaitingForMore) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::FILE* in = ::fdopen(fds[0], "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(::write(fds[1], "Content-Length: 2\r\n\r\n{}", 23), 23);

  auto read = std::async(std::launch::async, [in] {
    char buffer[64 * 1024];
    return std::string(buffer, read_available(in, buffer, sizeof buffer));
  });
  const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ::close(fds[1]);  // frees a read that waits, so that a failure ends
  EXPECT_TRUE(answered) << "the read waited for more than the pipe held";
  EXPECT_EQ(read.get(), "Content-Length: 2\r\n\r\n{}");

  char byte;
  EXPECT_EQ(read_available(in, &byte, 1), 0u) << "the end of the input";
  std::fclose(in);
}
#endif

}  // namespace
}  // namespace scenario
