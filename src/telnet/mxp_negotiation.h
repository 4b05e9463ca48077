// The MXP negotiation (telnet option 91) of one link, which the proxy
// joins so that its MXP replies reach only a client that renders them.
#ifndef DIDEDUDU_TELNET_MXP_NEGOTIATION_H_
#define DIDEDUDU_TELNET_MXP_NEGOTIATION_H_

#include <string>

namespace didedudu {

namespace telnet {
inline constexpr unsigned char kMxp = 91;
}  // namespace telnet

// Fed the option commands IAC verb MXP that either side sends, it says
// which bytes go to each side instead, and whether replies are MXP now.
//
// With the `mxp` setting on when the link starts, the proxy offers MXP
// itself (IAC WILL MXP to the client) and presents the client with one
// consistent negotiation, whoever it is with:
// - The client's answer to the proxy's offer is the proxy's. DO gets the
//   start, IAC SB MXP IAC SE; neither answer goes to the game.
// - A game that offers while the client has not yet answered gets the
//   client's answer when it comes (and then starts MXP itself).
// - A game that offers after the client answered is answered by the proxy
//   on the client's behalf, with the same answer; the client, which has
//   settled the option, never sees a second offer.
// - A game that withdraws MXP is acknowledged by the proxy (IAC DONT); the
//   client keeps MXP for the proxy's replies.
// - A client that turns MXP off (DONT) or on (DO) later is answered by the
//   proxy (WONT, or WILL and the start), and the game, if it had MXP on,
//   is told DONT.
// With the setting off at the start, every byte passes as it came and only
// the client's answers are followed. Option commands with the other verbs
// (the client's WILL and WONT, the game's DO and DONT) pass unchanged.
//
// A value type without I/O; one per link, UI thread.
class MxpNegotiation {
 public:
  // The link starts; `offer` is the `mxp` setting. Returns what the client
  // is sent first: the offer, or nothing.
  std::string start(bool offer);

  // A new client takes over the link (the game's side stays as it is).
  // Returns what it is sent first: the proxy's offer again when the proxy
  // takes part, or nothing. Its answer is the proxy's, as at the start;
  // a refusal turns the game's MXP off.
  std::string newClient();

  // IAC `verb` MXP from the client, or from the game: appends what it
  // gives each side (possibly nothing) to *to_client and *to_game.
  void fromClient(unsigned char verb, std::string* to_client,
                  std::string* to_game);
  void fromGame(unsigned char verb, std::string* to_client,
                std::string* to_game);

  // Whether a reply is MXP, with the `mxp` setting as it is now: yes
  // unless the client has refused (or turned off) MXP on this link. A
  // client that has not answered is taken at the setting's word, since
  // some clients force MXP on without negotiating.
  bool mxpReplies(bool mxp_setting) const {
    return mxp_setting && client_ != Client::kOff;
  }
  // Whether the proxy offers MXP itself on this link.
  bool proxyTakesPart() const { return proxy_offered_; }
  // Whether the client has said DO or DONT MXP on this link.
  bool clientAnswered() const { return client_ != Client::kUnknown; }

 private:
  enum class Client { kUnknown, kOn, kOff };
  // The game's side: kOffered while its offer waits for the client.
  enum class Game { kOff, kOffered, kOn };

  bool proxy_offered_ = false;  // the proxy takes part (setting on at start)
  bool offer_pending_ = false;  // the proxy's offer awaits the client
  Client client_ = Client::kUnknown;
  Game game_ = Game::kOff;
};

}  // namespace didedudu

#endif  // DIDEDUDU_TELNET_MXP_NEGOTIATION_H_
