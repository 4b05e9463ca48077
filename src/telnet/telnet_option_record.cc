/*
 * Keeps two bits per option for either side, one for WILL and one for DO, and derives from both
 * sides together whether an option is on. Commands pass through note and then noteAgreed, which
 * leaves a lasting mark once an agreement is complete. While no client is linked, answerGame and
 * answerGameSub reply from those marks and from the stored subnegotiation bodies, and answerGame
 * records what it agrees to as the client's own word. stateForNewClient later turns the agreed
 * state into commands for the next client.
 */
#include "telnet/telnet_option_record.h"

#include <algorithm>

#include "telnet/telnet_command_reader.h"

namespace didedudu {
namespace {

// IAC verb option.
void appendCommand(std::string* to, unsigned char verb, unsigned char option) {
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(verb);
  *to += static_cast<char>(option);
}

// IAC SB body IAC SE, with every 255 of the body doubled.
void appendSub(std::string* to, std::string_view body) {
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(telnet::kSb);
  for (char c : body) {
    *to += c;
    // A lone 255 in the body would read as the start of a command, so the bytes 0 255 go out as 0
    // 255 255.
    if (static_cast<unsigned char>(c) == telnet::kIac) *to += c;
  }
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(telnet::kSe);
}

// Sets or clears `bit` by the verb: WILL/DO set, WONT/DONT clear.
void note(std::uint8_t* said, unsigned char verb) {
  // The literals 1 and 2 must stay equal to the record's private kWill and kDo, which gameOn and
  // clientOn test. The bits are independent: WONT takes a value of 3 to 2 and leaves DO standing.
  switch (verb) {
    case telnet::kWill:
      *said |= 1;
      break;
    case telnet::kWont:
      *said &= static_cast<std::uint8_t>(~1);
      break;
    case telnet::kDo:
      *said |= 2;
      break;
    case telnet::kDont:
      *said &= static_cast<std::uint8_t>(~2);
      break;
    default:
      break;
  }
}

// The options a new client hears of first, in this order.
constexpr unsigned char kGameFirst[] = {
    telnet::kEcho, telnet::kSuppressGoAheadOption, telnet::kEndOfRecord};
constexpr unsigned char kClientFirst[] = {telnet::kWindowSize,
                                          telnet::kTerminalType};

}  // namespace

// Runs after either side speaks, since either may give the word that completes an agreement. Marks
// are only added, so an option turned off later still counts as agreed before when answerGame
// looks.
void TelnetOptionRecord::noteAgreed(unsigned char option) {
  if (gameOn(option)) ever_on_[option] |= kGameWasOn;
  if (clientOn(option)) ever_on_[option] |= kClientWasOn;
}

void TelnetOptionRecord::gameSaid(unsigned char verb, unsigned char option) {
  note(&game_[option], verb);
  noteAgreed(option);
}

void TelnetOptionRecord::clientSaid(unsigned char verb, unsigned char option) {
  note(&client_[option], verb);
  noteAgreed(option);
}

void TelnetOptionRecord::clientSub(std::string_view body) {
  if (body.empty()) return;
  const auto option = static_cast<unsigned char>(body[0]);
  // The option byte stays in the stored body, because answerGame sends it back whole.
  if (option == telnet::kWindowSize) window_size_.assign(body);
  if (option == telnet::kTerminalType && body.size() >= 2 &&
      static_cast<unsigned char>(body[1]) == telnet::kTerminalTypeIs) {
    // The old list is dropped at the new client's first IS answer, not when it joins, so a client
    // that gives none leaves the earlier answers in use.
    if (new_client_) terminal_types_.clear();
    new_client_ = false;
    // A client that names its types in turn comes round to the first
    // again; that ends the list.
    if (std::find(terminal_types_.begin(), terminal_types_.end(), body) ==
        terminal_types_.end())
      terminal_types_.emplace_back(body);
  }
}

bool TelnetOptionRecord::gameOn(unsigned char option) const {
  return (game_[option] & kWill) && (client_[option] & kDo);
}

bool TelnetOptionRecord::clientOn(unsigned char option) const {
  return (client_[option] & kWill) && (game_[option] & kDo);
}

void TelnetOptionRecord::answerGame(unsigned char verb, unsigned char option,
                                    std::string* to_game) {
  // Both states are read before gameSaid, which clears the game's bit on WONT or DONT; read
  // afterwards, they would be false and the acknowledgement would be lost.
  const bool game_on = gameOn(option);
  const bool client_on = clientOn(option);
  gameSaid(verb, option);
  switch (verb) {
    case telnet::kWill:
      // Already on, or the answer to a DO the client sent: nothing to say.
      if (client_[option] & kDo) return;
      // An option once on and then turned off by WONT is taken up again here. Noting the DO makes
      // a second WILL return silently above. A refusal needs no note, since the client's DO bit is
      // already clear.
      if (ever_on_[option] & kGameWasOn) {
        appendCommand(to_game, telnet::kDo, option);
        clientSaid(telnet::kDo, option);
      } else {
        appendCommand(to_game, telnet::kDont, option);
      }
      return;
    case telnet::kDo:
      if (client_[option] & kWill) return;
      if (ever_on_[option] & kClientWasOn) {
        appendCommand(to_game, telnet::kWill, option);
        clientSaid(telnet::kWill, option);
        // The game learns the window size again as it would from a client.
        if (option == telnet::kWindowSize && !window_size_.empty())
          appendSub(to_game, window_size_);
      } else {
        appendCommand(to_game, telnet::kWont, option);
      }
      return;
    case telnet::kWont:
      // Only an option that was on is acknowledged, so refusals are not answered with refusals.
      // The client's bit is cleared either way, and a later WILL is then judged by ever_on_.
      if (game_on) appendCommand(to_game, telnet::kDont, option);
      clientSaid(telnet::kDont, option);
      return;
    case telnet::kDont:
      if (client_on) appendCommand(to_game, telnet::kWont, option);
      clientSaid(telnet::kWont, option);
      return;
    default:
      return;
  }
}

void TelnetOptionRecord::answerGameSub(std::string_view body,
                                       std::string* to_game) {
  if (body.size() != 2 ||
      static_cast<unsigned char>(body[0]) != telnet::kTerminalType ||
      static_cast<unsigned char>(body[1]) != telnet::kTerminalTypeSend ||
      terminal_types_.empty())
    return;
  // The check for an empty list above keeps size() - 1 from wrapping. With two stored types,
  // requests 0, 1 and 2 pick entries 0, 1 and 1.
  const std::size_t n =
      std::min(terminal_requests_++, terminal_types_.size() - 1);
  appendSub(to_game, terminal_types_[n]);
}

void TelnetOptionRecord::clientLeft() { terminal_requests_ = 0; }

void TelnetOptionRecord::clientJoined() { new_client_ = true; }

// Since skip is an int, a value outside 0 to 255, such as -1, leaves out no option.
std::string TelnetOptionRecord::stateForNewClient(int skip) const {
  std::string out;
  auto add = [&](bool on, unsigned char verb, unsigned char option) {
    if (on && option != skip) appendCommand(&out, verb, option);
  };
  auto listed = [](const auto& first, unsigned char option) {
    return std::find(std::begin(first), std::end(first), option) !=
           std::end(first);
  };
  for (unsigned char option : kGameFirst)
    add(gameOn(option), telnet::kWill, option);
  // The counter is an int because an unsigned char would wrap to 0 before reaching 256. Options
  // already sent from the list above are passed over, so none is announced twice.
  for (int o = 0; o < 256; ++o) {
    const auto option = static_cast<unsigned char>(o);
    if (!listed(kGameFirst, option)) add(gameOn(option), telnet::kWill, option);
  }
  for (unsigned char option : kClientFirst)
    add(clientOn(option), telnet::kDo, option);
  for (int o = 0; o < 256; ++o) {
    const auto option = static_cast<unsigned char>(o);
    if (!listed(kClientFirst, option))
      add(clientOn(option), telnet::kDo, option);
  }
  return out;
}

// Ask this before clientSaid notes the same command: after a game's WILL, noting the client's DO
// first would turn gameOn true and make a first answer look like a repeat. WONT and DONT do not
// count as repeats.
bool TelnetOptionRecord::repeatsAgreed(unsigned char verb,
                                       unsigned char option) const {
  if (verb == telnet::kDo) return gameOn(option);
  if (verb == telnet::kWill) return clientOn(option);
  return false;
}

}  // namespace didedudu
