// What the traffic log leaves out: secrets a player types. The relay still
// forwards every byte; only the log's copy is redacted.
#ifndef DIDEDUDU_RELAY_LOG_REDACTION_H_
#define DIDEDUDU_RELAY_LOG_REDACTION_H_

#include <string>
#include <string_view>

namespace didedudu {

// Client text for the log: in every line of the form "connect NAME SECRET"
// (any letter case; the login of games of the MUSH, MUX and MOO families)
// only "connect NAME" and the line end are kept. Other text is unchanged.
std::string redactConnectLines(std::string_view text);

// Follows the game's text and says whether its last line, so far, is a
// password prompt: text ending in "password:" or "password" (any case,
// trailing blanks and telnet commands such as IAC GA ignored). A game that
// prompts this way without turning echo off would otherwise have the
// password logged. One per link; a value type.
class PasswordPromptWatch {
 public:
  void feedGameText(std::string_view chunk);
  bool prompting() const;

 private:
  static constexpr std::size_t kKeep = 64;
  std::string tail_;  // the end of the game's current line
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_LOG_REDACTION_H_
