// A ConnectionRelay on fake platform objects, with helpers to connect a
// client and to play both sides' traffic into it.
#ifndef DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_
#define DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_

#include <memory>
#include <string>
#include <vector>

#include "fake_relay_platform.h"
#include "recording_clipboard.h"
#include "relay/connection_relay.h"
#include "relay/query_runner.h"
#include "settings/proxy_settings.h"

namespace didedudu::testing {

// The harness is the relay's query runner, a stand-in for the query worker:
// an item query is answered with "answer(" + its argument without CR, LF
// or NUL + ")\n", another with "answer(WORD ARGUMENT)\n". Each query is
// recorded in `processed` as its line with the default command words, its
// reply form in `reply_forms`. Answers come at once (posted to the UI
// thread, which the harness runs after each step) unless `hold_answers`
// is set; then releaseAnswers() gives them.
//
// The relay works from a copy of the settings: each step first hands it
// `settings` as they are, as the Settings dialog's OK would.
class RelayHarness : public QueryRunner {
 public:
  struct Link {
    std::shared_ptr<FakeConnection> client;
    std::shared_ptr<FakeConnection> game;
  };

  RelayHarness();
  ~RelayHarness() override;

  void submit(std::uint64_t owner, QueryRequest request,
              std::function<void(QueryAnswer)> done) override;
  void cancel(std::uint64_t owner) override;
  // Answers the held queries, in order, and runs the UI thread's tasks.
  void releaseAnswers();

  // Opens the listener (restartListener) and returns its result.
  bool start();
  // Offers a client on the current listener and runs the UI thread until
  // the link is up. On failure `client` or `game` is null.
  Link connect(const std::string& peer = "127.0.0.1:50000");
  // Queues `chunk` as one receive and delivers kReadable.
  void clientSends(const Link& link, std::string chunk);
  void gameSends(const Link& link, std::string chunk);
  void clientEvent(const Link& link, SocketEvent event);
  void gameEvent(const Link& link, SocketEvent event);
  // The client leaves in order, and the game, told so, closes too.
  void endLink(const Link& link);

  FakeNetwork network;
  FakeRelayUi ui;
  FakeRelayThreads threads;
  RecordingTrafficLog log;
  ProxySettings settings;
  std::vector<std::string> processed;
  std::vector<bool> reply_forms;         // the `mxp` of each call
  std::vector<std::uint64_t> cancelled;  // the owners of cancel() calls
  bool hold_answers = false;
  RecordingClipboard clipboard;
  std::unique_ptr<ConnectionRelay> relay;

 private:
  std::vector<std::pair<QueryRequest, std::function<void(QueryAnswer)>>> held_;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_
