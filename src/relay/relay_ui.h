// What the relay tells the user, and the user-interface hooks it uses:
// error boxes (Windows) or lines on standard error (console), the tray
// tooltip, the Settings dialog and the tray animation. The relay says what
// happened; each front end puts it in its own words.
#ifndef DIDEDUDU_RELAY_RELAY_UI_H_
#define DIDEDUDU_RELAY_RELAY_UI_H_

#include <functional>
#include <string_view>

#include "util/status.h"

namespace didedudu {

enum class RelayNote {
  kListening,          // detail: the listener's address ("127.0.0.1:4000")
  kWaitingForClient,   // detail empty; the tray tooltip reads "not connected"
  kClientConnected,    // detail: the client's address; its game is connected
  kClientWaiting,      // detail: the address of a client told to wait
  kClientTurnedAway,   // detail: the address of a client let go because
                       // too many wait already
  kGameConnected,      // detail: the game server's address
  kLinkClosed,         // detail: why ("client closed", "game closed", ...)
  kMxpReplies,         // detail: "on" or "off", the form of this link's
                       // replies, when first known and when it changes
                       // (at most once a second per link)
  kGameLinkKept,       // detail: the seconds ("60") the game link is kept
                       // now that the client has left
  kKeptLinkClosed,     // detail: why the kept game link closed ("no client
                       // for 60 s")
  kClientNotOwner,     // detail: the address of a client let go because
                       // the kept game link belongs to another user
  kCompressedUnasked,  // detail empty: the game compresses its text though
                       // the proxy did not agree to it (inflated all the
                       // same); at most once per game link
  kGameTextSoFar,      // detail: the game's text and what it took on the
                       // wire so far ("12.3 MB of text in 1.9 MB"), now
                       // and then while a compressing game is linked
  kGameTextTotal,      // detail: the same at the end of a game link that
                       // carried compressed text
};

// What the relay failed to do; the Status with it says why.
enum class RelayFailure {
  kCreateServiceSocket,  // no socket for the service port
  kBindServicePort,      // the listen address or port cannot be used
  kListenServicePort,    // bound, but listen() failed
  kNegotiateClient,      // accepting a MUD client failed
  kResolveGameHost,      // the game's host name did not resolve
  kConnectGame,          // no address of the game took the connect (the
                         // Status's systemError() is the socket error; 0
                         // when the look-up used up the time)
  kTlsGame,              // a game connected, but TLS to it could not be set
                         // up (no engine, the handshake failed or did not
                         // finish in time); the message says why
  kRegisterSockets,      // the link's sockets could not join the loop
  kNoGameServer,         // no game server is set (`host name` empty)
  kGameIsServicePort,    // the game server set is the service port on
                         // this machine: the client would meet itself
};

// Which failure a failed Network::openListener is, by the code of its
// Status: the address (another port would not help) or the bind are
// kBindServicePort.
inline RelayFailure listenFailure(const Status& status) {
  switch (status.code()) {
    case Status::Code::kUnavailable:
      return RelayFailure::kCreateServiceSocket;
    case Status::Code::kIoError:
      return RelayFailure::kListenServicePort;
    default:
      return RelayFailure::kBindServicePort;
  }
}

// Whether choosing another port may mend a failed openListener: every
// failure of the bind (a taken port most often; a port below 1024 or one
// the system keeps).
inline bool isBindFailure(const Status& status) {
  return status.is(Status::Code::kInUse) || status.is(Status::Code::kRefused);
}

// Lives as long as the ConnectionRelay. Called on the UI thread only.
class RelayUi {
 public:
  virtual ~RelayUi() = default;

  // Reports a failure; `why` is never ok, and its message is the system's
  // reason, possibly empty, which a front end may add (the console does,
  // the error box does not). Must not wait for the user: the loop goes on
  // while a box is up (the Windows box has a thread of its own).
  virtual void reportError(RelayFailure failure, const Status& why) = 0;

  // The game could not be reached for a client (`failure` is
  // kResolveGameHost, kConnectGame, kTlsGame, kNoGameServer or
  // kGameIsServicePort), which has been told `line`
  // ("DideduDU: cannot reach game.example.org:4000: connection refused").
  // Must not wait for the user, as reportError.
  virtual void reportGameUnreachable(RelayFailure failure, const Status& why,
                                     std::string_view line) = 0;

  // The game's certificate is trusted on first use, or by an authority
  // whose record could not be saved: `line` ("DideduDU: ...", naming the
  // game) has gone to the client, and the console shows it as it is, the
  // tray as a notification.
  virtual void reportCertificateTrusted(std::string_view line) = 0;

  // The game's certificate is not the one trusted before, and the game
  // was dropped: `line` ("DideduDU: cannot reach ...", with both
  // fingerprints and how to accept the new one) has gone to the client.
  // A front end that can ask the player may run `trust_new` (on the UI
  // thread, at most once, while the relay lives) to save the new
  // certificate for the next connection. Must not wait for the user.
  virtual void reportCertificateRefused(std::string_view line,
                                        std::function<void()> trust_new) = 0;

  // A change of state, for the tray tooltip or a status line.
  virtual void note(RelayNote note, std::string_view detail) = 0;

  // The service port could not be bound: lets the user choose another and
  // returns true once that is done (Windows: the Settings dialog, run
  // modally; its OK may itself call ConnectionRelay::restartListener).
  // Returns false at once when the front end has no such dialog; the bind
  // failure is then final. UI thread.
  virtual bool chooseServicePortAgain() = 0;

  // A link has ended and the wait for the next client begins: the front
  // end shows that again (the tray animation turns). UI thread.
  virtual void restartAnimation() = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_RELAY_UI_H_
