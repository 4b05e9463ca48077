// The five command words and how a client line is recognised as a query,
// shared by the query processor (which answers a whole line) and the relay
// (which holds back an unfinished line only while it could still become a
// query). Header only, so the relay needs nothing else of this floor.
#ifndef DIDEDUDU_QUERY_COMMAND_WORDS_H_
#define DIDEDUDU_QUERY_COMMAND_WORDS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/proxy_settings.h"

namespace didedudu {

enum class Command { kQeq, kItem, kDetails, kPops, kLoads };

struct CommandWord {
  Command command;
  const std::string ProxySettings::*setting;
};

// In the order in which a line is matched, which decides when two words are
// set to the same text.
inline constexpr CommandWord kCommandWords[] = {
    {Command::kQeq, &ProxySettings::qeq_command},
    {Command::kItem, &ProxySettings::item_command},
    {Command::kDetails, &ProxySettings::detail_command},
    {Command::kPops, &ProxySettings::pops_command},
    {Command::kLoads, &ProxySettings::loads_command},
};

// A line is a query when it begins with a command word and a blank,
// letter case as set.
inline bool beginsWithWord(std::string_view line, std::string_view word) {
  return line.size() > word.size() && line.compare(0, word.size(), word) == 0 &&
         line[word.size()] == ' ';
}

// The command a whole line asks for, and where its argument starts (after
// the word and its blank); nullopt when the line is no query.
struct MatchedQuery {
  Command command;
  std::size_t argument_at;
};
inline std::optional<MatchedQuery> matchQuery(const ProxySettings& settings,
                                              std::string_view line) {
  for (const CommandWord& word : kCommandWords) {
    const std::string& text = settings.*word.setting;
    if (beginsWithWord(line, text))
      return MatchedQuery{word.command, text.size() + 1};
  }
  return std::nullopt;
}

// True while `start`, the beginning of a line, could still become a query
// as more of the line arrives: it is a beginning of some word and its blank,
// or already begins with one.
inline bool mayBecomeQuery(const ProxySettings& settings,
                           std::string_view start) {
  for (const CommandWord& word : kCommandWords) {
    const std::string& text = settings.*word.setting;
    if (start.size() <= text.size()) {
      if (std::string_view(text).substr(0, start.size()) == start) return true;
    } else if (beginsWithWord(start, text)) {
      return true;
    }
  }
  return false;
}

}  // namespace didedudu

#endif  // DIDEDUDU_QUERY_COMMAND_WORDS_H_
