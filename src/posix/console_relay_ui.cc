/*
 * Turns the relay's events and failures into lines on standard error. The text is worded in note
 * or a report method and goes out through writeLine, which adds the newline and holds the lock
 * while writing. Most lines pass through say for the "didedudu: " prefix; certificate lines skip
 * it. keeping_ carries one fact between events: whether the next client takes over a kept game
 * link.
 */
#include "posix/console_relay_ui.h"

#include <unistd.h>

#include "session/failure_text.h"

namespace didedudu {

void ConsoleRelayUi::say(std::string_view text) {
  std::string line = "didedudu: ";
  line += text;
  writeLine(std::move(line));
}

void ConsoleRelayUi::reportCertificateTrusted(std::string_view line) {
  writeLine(std::string(line));
}

void ConsoleRelayUi::reportCertificateRefused(
    std::string_view line, std::function<void()> /*trust_new*/) {
  // trust_new is dropped uncalled, so nothing here accepts the refused certificate.
  writeLine(std::string(line));
}

void ConsoleRelayUi::writeLine(std::string line) {
  line += '\n';
  // Held over the whole loop, so a line that needs several writes is not mixed with another
  // thread's. If 25 of 40 bytes are taken, the next pass sends the last 15.
  std::lock_guard<std::mutex> lock(mutex_);
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    // Zero ends the loop as well, since repeating without progress could spin forever.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void ConsoleRelayUi::reportError(RelayFailure failure, const Status& why) {
  std::string text = relayFailureText(failure, why);
  if (!why.message().empty()) {
    text += ": ";
    text += why.message();
  }
  say(text);
}

void ConsoleRelayUi::reportGameUnreachable(RelayFailure /*failure*/,
                                           const Status& /*why*/,
                                           std::string_view line) {
  // The line names the host and port as set; the box text does not.
  constexpr std::string_view kPrefix = "DideduDU: ";
  // say adds its own prefix, so this one is cut to avoid two. substr stops at the end of a line
  // shorter than the prefix.
  if (line.substr(0, kPrefix.size()) == kPrefix)
    line.remove_prefix(kPrefix.size());
  say(line);
}

void ConsoleRelayUi::note(RelayNote note, std::string_view detail) {
  std::string d(detail);
  switch (note) {
    case RelayNote::kListening:
      say("listening on " + d + run_);
      break;
    case RelayNote::kWaitingForClient:
      keeping_ = false;
      break;  // the tooltip's "not connected"; the console keeps quiet
    case RelayNote::kClientConnected:
      // While a link is kept, the client that comes takes it over.
      say("client connected from " + d +
          (keeping_ ? "; the kept game link was resumed" : ""));
      // Cleared after the message has read it, so a later client is not announced as resuming
      // unless kGameLinkKept comes again.
      keeping_ = false;
      break;
    case RelayNote::kClientWaiting:
      say("client from " + d + " waits: another client is connected");
      break;
    case RelayNote::kClientTurnedAway:
      say("client from " + d + " let go: too many clients waiting");
      break;
    case RelayNote::kGameConnected:
      say("game connected: " + d);
      break;
    case RelayNote::kLinkClosed:
      keeping_ = false;
      say("link closed: " + d);
      break;
    case RelayNote::kMxpReplies:
      say("MXP replies " + d);
      break;
    case RelayNote::kGameLinkKept:
      keeping_ = true;
      say("client left; game link kept for " + d + " s");
      break;
    case RelayNote::kKeptLinkClosed:
      keeping_ = false;
      say("game link closed: " + d);
      break;
    case RelayNote::kClientNotOwner:
      say("client from " + d +
          " let go: the kept game link belongs to another user");
      break;
    case RelayNote::kCompressedUnasked:
      say("the game compresses its text unasked; DideduDU inflates it");
      break;
    case RelayNote::kGameTextSoFar:
      break;  // the tooltip's; the console tells the total at the end
    case RelayNote::kGameTextTotal:
      say("game link closed: " + d);
      break;
  }
}

}  // namespace didedudu
