// Secrets kept out of the traffic log: login lines and what is typed after
// a password prompt.
#include "relay/log_redaction.h"

#include <gtest/gtest.h>

#include <string>

#include "relay/traffic_log.h"

namespace didedudu {
namespace {

// A login line keeps its name and its line end and loses everything between: "connect a b c"
// becomes "connect a". A password command keeps just the command word, since the name or old
// password after it may be secret as well. The word has to start the line and be complete, so "say
// connect me" and "passwords are 1 2" pass unchanged.
TEST(RedactSecretLines, Cases) {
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
      {"a password change", "@password old=new\r\n", "@password\r\n"},
      {"a password set for another", "@NewPassword Bob=pw x\n",
       "@NewPassword\n"},
      {"the common form", "password old new\r\nlook\r\n",
       "password\r\nlook\r\n"},
      {"a word that only begins like one", "passwords are 1 2\n",
       "passwords are 1 2\n"},
      {"@pass is no such word", "@pass a=b\n", "@pass a=b\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redactSecretLines(c.in), c.out) << c.name;
}

// What counts is the line still open at the end of the text: it prompts when it holds the word in
// any case, with or without a colon. A line end after the word cancels the prompt. Telnet
// commands, colours, cursor moves and window titles around the word are skipped, so they neither
// hide a prompt nor end one.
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
      {"colour around it", "\x1b[1;37mPassword:\x1b[0m ", true},
      {"colour inside the line before it",
       "\x1b[32mYour\x1b[0m password: ", true},
      {"a window title set before it", "\x1b]0;Login\aPassword:", true},
      {"cursor moves after it", "Password:\x1b[K\x1b[1C", true},
      {"a coloured line ended", "\x1b[1;37mPassword:\x1b[0m\r\n", false},
      {"telnet subnegotiation after it", "Password: \xff\xfa\x18\x01\xff\xf0",
       true},
  };
  for (const auto& c : cases) {
    // The watch remembers earlier text, so each case needs a fresh one.
    PasswordPromptWatch watch;
    watch.feedGameText(c.game);
    EXPECT_EQ(watch.prompting(), c.prompting) << c.name;
  }
  PasswordPromptWatch split;  // a prompt over two chunks
  split.feedGameText("Pass");
  // The cuts fall inside the word and inside an escape sequence, so both must be carried over to
  // the next chunk.
  split.feedGameText("word: \x1b[");
  split.feedGameText("0m");
  EXPECT_TRUE(split.prompting());
  split.answered();
  EXPECT_FALSE(split.prompting());
}

// What the client's records hold, joined, for a stream cut at every place:
// login secrets never, and everything else as sent.
TEST(ClientLogRedaction, LoginSecretsAreLeftOutHoweverTheLineIsCut) {
  // The CR NUL case gives its lengths, 25 and 21, because a plain literal would stop at the NUL.
  // Telnet commands inside a secret stay in the record, while a doubled 255, which is a data byte,
  // goes with the secret.
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"login", "connect Bob hunter2\r\nlook\r\n", "connect Bob\r\nlook\r\n"},
      {"quoted name", "CONNECT \"Bob Smith\" hunter2\n",
       "CONNECT \"Bob Smith\"\n"},
      {"two logins, CR NUL ends",
       std::string("connect a b\r\0connect c d\r", 25),
       std::string("connect a\r\0connect c\r", 21)},
      {"other lines", "say connect x y\nconnected z\n",
       "say connect x y\nconnected z\n"},
      {"a telnet command in the secret", "connect Bob hun\xff\xfb\x18ter2\r\n",
       "connect Bob\xff\xfb\x18\r\n"},
      {"a byte 255 in the secret",
       "connect Bob a\xff\xff"
       "b\n",
       "connect Bob\n"},
      {"a password change", "@password old=new\r\nlook\r\n",
       "@password\r\nlook\r\n"},
      {"a password set for another", "@newpassword Bob=s3cret\n",
       "@newpassword\n"},
      {"the common form, blanks and all", "PASSWORD  old  new\n", "PASSWORD\n"},
      {"a telnet command in a password",
       "password a\xff\xfb\x18"
       "b c\n",
       "password\xff\xfb\x18\n"},
      {"a word that only begins like one", "passwordless x\n@passwords y\n",
       "passwordless x\n@passwords y\n"},
      {"a byte 255 in the name",
       "connect B\xff\xff"
       "b x\n",
       "connect B\xff\xff"
       "b\n"},
  };
  for (const auto& c : cases) {
    // Both ends are included, so one of the two chunks is empty at cut 0 and at the full size; n
    // bytes give n + 1 ways to cut.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      ClientLogRedaction redaction;
      std::string logged = redaction.clientRecord(c.in.substr(0, cut), false);
      logged += redaction.clientRecord(c.in.substr(cut), false);
      EXPECT_EQ(logged, c.out) << c.name << " cut at " << cut;
      // Trimming a login line does not make the chunk secret; that is for input hidden as a whole,
      // as in the prompt test below.
      EXPECT_FALSE(redaction.lastChunkSecret());
    }
  }
}

// Each chunk of the hidden line is replaced by one marker, whatever its length. The CR ends the
// secret, so an LF that arrives in a chunk of its own is recorded as it is.
TEST(ClientLogRedaction, TheLineAfterAPromptIsHiddenToItsEnd) {
  ClientLogRedaction redaction;
  redaction.feedGameText("\x1b[1;37mPassword:\x1b[0m ");
  EXPECT_EQ(redaction.clientRecord("Zq", false), kHiddenInput);
  redaction.feedGameText("*");  // the prompt line changes: still hidden
  EXPECT_EQ(redaction.clientRecord("9x\r", false), kHiddenInput);
  EXPECT_TRUE(redaction.lastChunkSecret());
  EXPECT_EQ(redaction.clientRecord("\n", false), "\n");
  EXPECT_EQ(redaction.clientRecord("look\r\n", false), "look\r\n");
  EXPECT_FALSE(redaction.lastChunkSecret());
}

TEST(ClientLogRedaction, ALineBegunWhileTheGameEchoesStaysHidden) {
  ClientLogRedaction redaction;
  // The flag says that the game does the echoing, as it does for passwords. It hides the whole
  // chunk, even the finished "look" line ahead of the secret.
  EXPECT_EQ(redaction.clientRecord("look\r\nhun", true), kHiddenInput);
  // Echo back on in the middle of the line: its rest is still the secret.
  EXPECT_EQ(redaction.clientRecord("ter2\r\n", false), kHiddenInput);
  EXPECT_EQ(redaction.clientRecord("look\r\n", false), "look\r\n");
}

}  // namespace
}  // namespace didedudu
