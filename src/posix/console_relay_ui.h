// The console's RelayUi: one line on standard error per event and per
// error, in place of the tray tooltip and the error boxes.
#ifndef DIDEDUDU_POSIX_CONSOLE_RELAY_UI_H_
#define DIDEDUDU_POSIX_CONSOLE_RELAY_UI_H_

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "relay/relay_ui.h"

namespace didedudu {

// Thread-safe: each line goes out whole in one write. It never blocks a
// thread beyond that, and has no Settings dialog to offer after a failed
// bind.
class ConsoleRelayUi : public RelayUi {
 public:
  void reportError(RelayFailure failure, const Status& why) override;
  void reportGameUnreachable(RelayFailure failure, const Status& why,
                             std::string_view line) override;
  void note(RelayNote note, std::string_view detail) override;
  // Shown as they are, "DideduDU: " and all; the console asks nothing.
  void reportCertificateTrusted(std::string_view line) override;
  void reportCertificateRefused(std::string_view line,
                                std::function<void()> trust_new) override;
  bool chooseServicePortAgain() override { return false; }
  void restartAnimation() override {}

  // A line of the program's own ("didedudu: " + text).
  void say(std::string_view text);

  // What follows the listener's address in the "listening on" line: the
  // game and the options in force (runDescription). UI thread, before the
  // relay starts.
  void setRunDescription(std::string text) { run_ = std::move(text); }

 private:
  void writeLine(std::string line);

  std::mutex mutex_;
  std::string run_;
  // A game link is kept: the next client takes it over. UI thread.
  bool keeping_ = false;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_CONSOLE_RELAY_UI_H_
