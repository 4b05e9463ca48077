#include "telnet/mxp_negotiation.h"

#include "telnet/telnet_scanner.h"

namespace didedudu {
namespace {

void append(std::string* to, unsigned char verb) {
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(verb);
  *to += static_cast<char>(telnet::kMxp);
}

void appendStart(std::string* to) {
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(telnet::kSb);
  *to += static_cast<char>(telnet::kMxp);
  *to += static_cast<char>(telnet::kIac);
  *to += static_cast<char>(telnet::kSe);
}

}  // namespace

std::string MxpNegotiation::start(bool offer) {
  *this = MxpNegotiation();
  std::string to_client;
  if (!offer) return to_client;
  proxy_offered_ = true;
  offer_pending_ = true;
  append(&to_client, telnet::kWill);
  return to_client;
}

std::string MxpNegotiation::newClient() {
  std::string to_client;
  client_ = Client::kUnknown;
  if (!proxy_offered_) return to_client;
  offer_pending_ = true;
  append(&to_client, telnet::kWill);
  return to_client;
}

void MxpNegotiation::fromClient(unsigned char verb, std::string* to_client,
                                std::string* to_game) {
  if (verb != telnet::kDo && verb != telnet::kDont) {
    append(to_game, verb);
    return;
  }
  const bool yes = verb == telnet::kDo;
  const Client was = client_;
  client_ = yes ? Client::kOn : Client::kOff;
  if (!proxy_offered_) {
    append(to_game, verb);
    return;
  }
  if (game_ == Game::kOffered) {
    // The answer settles the game's offer and the proxy's alike; the game
    // starts MXP itself.
    offer_pending_ = false;
    append(to_game, verb);
    game_ = yes ? Game::kOn : Game::kOff;
    return;
  }
  if (offer_pending_) {
    offer_pending_ = false;
    if (yes) {
      appendStart(to_client);
    } else if (game_ == Game::kOn) {
      // Only a client that took over finds the game's MXP on here.
      append(to_game, telnet::kDont);
      game_ = Game::kOff;
    }
    return;
  }
  if (was == client_) return;  // a repeat changes nothing
  // The client changes its mind on its own: the proxy agrees.
  if (yes) {
    append(to_client, telnet::kWill);
    appendStart(to_client);
    return;
  }
  append(to_client, telnet::kWont);
  if (game_ == Game::kOn) {
    append(to_game, telnet::kDont);
    game_ = Game::kOff;  // its WONT in reply is then dropped
  }
}

void MxpNegotiation::fromGame(unsigned char verb, std::string* to_client,
                              std::string* to_game) {
  if (!proxy_offered_ || (verb != telnet::kWill && verb != telnet::kWont)) {
    append(to_client, verb);
    return;
  }
  if (verb == telnet::kWont) {
    // A withdrawn offer needs no answer; MXP turned off is acknowledged.
    if (game_ == Game::kOn) append(to_game, telnet::kDont);
    game_ = Game::kOff;
    return;
  }
  if (game_ != Game::kOff) return;  // offered again: nothing new
  if (offer_pending_ || client_ == Client::kUnknown) {
    game_ = Game::kOffered;  // the client's coming answer is the game's too
    return;
  }
  if (client_ == Client::kOn) {
    append(to_game, telnet::kDo);
    game_ = Game::kOn;
  } else {
    append(to_game, telnet::kDont);
  }
}

}  // namespace didedudu
