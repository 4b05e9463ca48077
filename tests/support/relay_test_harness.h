// A ConnectionRelay on fake platform objects, with helpers to connect a
// client and to play both sides' traffic into it.
#ifndef DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_
#define DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_

#include <memory>
#include <string>
#include <vector>

#include "fake_relay_platform.h"
#include "relay/connection_relay.h"
#include "settings/proxy_settings.h"

namespace didedudu::testing {

// The relay's line processor is a stand-in for the query processor: text
// that begins with "item " is answered with "answer(" + the rest without
// CR, LF or NUL + ")\n" and nothing is forwarded; everything else is.
// Each call is recorded in `processed`, its reply form in `reply_forms`.
class RelayHarness {
 public:
  struct Link {
    std::shared_ptr<FakeConnection> client;
    std::shared_ptr<FakeConnection> game;
  };

  RelayHarness();
  ~RelayHarness();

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
  std::vector<bool> reply_forms;  // the `mxp` of each call
  std::unique_ptr<ConnectionRelay> relay;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_RELAY_TEST_HARNESS_H_
