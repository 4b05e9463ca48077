// Secrets kept out of the traffic log: login lines and what is typed after
// a password prompt.
#include "relay/log_redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace didedudu {
namespace {

TEST(RedactConnectLines, Cases) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"login", "connect Bob hunter2\r\n", "connect Bob\r\n"},
      {"any case", "CONNECT Bob s3cret\n", "CONNECT Bob\n"},
      {"quoted name", "connect \"Bob Smith\" pw\r\n",
       "connect \"Bob Smith\"\r\n"},
      {"among other lines", "look\r\nconnect a b c\r\nsay hi\r\n",
       "look\r\nconnect a\r\nsay hi\r\n"},
      {"unfinished line", "connect Bob hunt", "connect Bob"},
      {"other text", "say connect me\r\n", "say connect me\r\n"},
      {"the word alone", "connect\r\n", "connect\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redactConnectLines(c.in), c.out) << c.name;
}

TEST(PasswordPromptWatch, Cases) {
  const struct {
    const char* name;
    std::string game;
    bool prompting;
  } cases[] = {
      {"colon", "Welcome.\r\nPassword: ", true},
      {"any case, no colon", "Enter your PASSWORD", true},
      {"go-ahead after it", "Password:\xff\xf9", true},
      {"prompt then more text", "Password: \r\nWelcome back.\r\n", false},
      {"word inside a line", "Your password is safe.\r\n", false},
      {"plain prompt", "> ", false},
  };
  for (const auto& c : cases) {
    PasswordPromptWatch watch;
    watch.feedGameText(c.game);
    EXPECT_EQ(watch.prompting(), c.prompting) << c.name;
  }
  PasswordPromptWatch split;  // a prompt over two chunks
  split.feedGameText("Pass");
  split.feedGameText("word: ");
  EXPECT_TRUE(split.prompting());
}

}  // namespace
}  // namespace didedudu
