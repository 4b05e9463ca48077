// Opening the listener and linking a client: every failure with its
// message and what follows it, the retries, the connect timeout, and the
// restarts that must leave exactly one listener accepting.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::FakeConnection;
using testing::makeFakeConnection;
using testing::RelayHarness;
using Errors = std::vector<std::string>;

// `step` is the status the fake network gives for the failed listen; the relay has to turn it into
// `message`.
struct ListenFailureCase {
  const char* name;
  Status::Code step;
  const char* message;
};

class ListenFailureTest : public ::testing::TestWithParam<ListenFailureCase> {};

TEST_P(ListenFailureTest, ReportedAndNothingAccepts) {
  RelayHarness h;
  // The failure is queued before start() because it applies to the next listen call. No port
  // chooser is set, so even a refused bind ends in the error message.
  h.network.failNextListen(GetParam().step);
  EXPECT_FALSE(h.start());
  EXPECT_EQ(h.ui.errors(), Errors{GetParam().message});
  EXPECT_FALSE(h.relay->hasListener());
}

// A bad address and a refused bind share one message; they differ in whether another port is
// offered, which the listener tests below check.
INSTANTIATE_TEST_SUITE_P(
    Steps, ListenFailureTest,
    ::testing::Values(ListenFailureCase{"Address",
                                        Status::Code::kInvalidArgument,
                                        "Failed to bind to service port"},
                      ListenFailureCase{"Create", Status::Code::kUnavailable,
                                        "Failed to create service socket"},
                      ListenFailureCase{"BindWithoutDialog",
                                        Status::Code::kRefused,
                                        "Failed to bind to service port"},
                      ListenFailureCase{"Listen", Status::Code::kIoError,
                                        "Failed to listen on service port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayListener, OpensOnTheListenAddressWithThePortsLow16Bits) {
  RelayHarness h;
  h.settings.listen_address = "0.0.0.0";
  // 65536 + 4000 is 69536, whose low 16 bits are 4000.
  h.settings.service_port = 65536 + 4000;
  ASSERT_TRUE(h.start());
  using Call = std::pair<std::string, std::uint16_t>;
  EXPECT_EQ(h.network.listenCalls(), (std::vector<Call>{{"0.0.0.0", 4000}}));
  EXPECT_TRUE(h.network.lastListener()->accepting());
}

// The queued failure covers one listen call. When the chooser returns true the relay listens
// again, and this second call goes through with the new port, leaving no error behind.
TEST(RelayListener, BindFailureLetsTheUserChooseAnotherPort) {
  RelayHarness h;
  h.network.failNextListen(Status::Code::kRefused);
  h.ui.choose_port = [&] {
    h.settings.service_port = 4001;
    // Changing the harness's settings alone would not reach a relay that is already starting, so
    // the new port is handed over here, before the retry.
    h.relay->applySettings(h.settings);  // as the dialog's OK does
    return true;
  };
  EXPECT_TRUE(h.start());
  EXPECT_EQ(h.ui.choose_port_calls, 1);
  EXPECT_TRUE(h.ui.errors().empty());
  ASSERT_EQ(h.network.listenCalls().size(), 2u);
  EXPECT_EQ(h.network.listenCalls()[1].second, 4001);
}

TEST(RelayListener, AnAddressOfAnotherMachineOffersNoOtherPort) {
  RelayHarness h;
  h.network.failNextListen(Status::Code::kInvalidArgument,
                           "192.0.2.1 is not an address of this machine");
  // The chooser would agree if it were asked, so the zero calls below show that the relay did not
  // ask: a different port cannot help when the address belongs to another machine.
  h.ui.choose_port = [] { return true; };
  EXPECT_FALSE(h.start());
  EXPECT_EQ(h.ui.choose_port_calls, 0);
  EXPECT_FALSE(h.relay->listenPortInUse());
}

// Two failures are queued, one for the first attempt and one for the attempt after the chooser.
// The chooser keeps saying yes, so without a limit of one retry a third listen would be made and
// would succeed.
TEST(RelayListener, SecondBindFailureIsFinal) {
  RelayHarness h;
  h.network.failNextListen(Status::Code::kRefused);
  h.network.failNextListen(Status::Code::kRefused);
  h.ui.choose_port = [] { return true; };
  EXPECT_FALSE(h.start());
  EXPECT_EQ(h.ui.errors(), Errors{"Failed to bind to service port"});
  EXPECT_EQ(h.network.listenCalls().size(), 2u);
  EXPECT_FALSE(h.relay->hasListener());
}

// By the time the chooser returns true a listener is already open. start() has to accept that one
// instead of opening another over it, hence the count of one and the check that it has not been
// closed.
TEST(RelayListener, ListenerOpenedByTheDialogItselfStaysInService) {
  RelayHarness h;
  h.network.failNextListen(Status::Code::kRefused);
  h.ui.choose_port = [&] {
    h.settings.service_port = 4002;
    return h.relay->restartListener();  // the dialog's OK does this
  };
  EXPECT_TRUE(h.start());
  EXPECT_TRUE(h.ui.errors().empty());
  EXPECT_EQ(h.network.listenerCount(), 1u);
  EXPECT_TRUE(h.network.lastListener()->accepting());
  EXPECT_FALSE(h.network.lastListener()->isClosed());
}

TEST(RelayListener, RestartLeavesOnlyTheNewListenerAccepting) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  // The old listener is held on to here, so that it can still be examined after the relay has
  // replaced it.
  auto first = h.network.lastListener();
  ASSERT_TRUE(first->accepting());
  ASSERT_TRUE(h.relay->restartListener());
  auto second = h.network.lastListener();
  ASSERT_NE(first, second);
  EXPECT_TRUE(first->isClosed());
  EXPECT_FALSE(first->accepting());
  EXPECT_TRUE(second->accepting());
  // Closing the first listener may leave work in the queue; running it must not report an error
  // against the new listener.
  h.threads.runPosted();
  // The message is built just when the check fails, and then the list has an entry, so front() is
  // not called on an empty list.
  EXPECT_TRUE(h.ui.errors().empty()) << h.ui.errors().front();
  // The new listener serves.
  RelayHarness::Link link = h.connect();
  EXPECT_TRUE(link.client && link.game);
}

// Closing on purpose must not look like a failed accept, so the queue is run before the errors are
// checked.
TEST(RelayListener, ShutdownClosesTheListenerSilently) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  auto listener = h.network.lastListener();
  h.relay->beginShutdown();
  EXPECT_TRUE(listener->isClosed());
  h.threads.runPosted();
  EXPECT_TRUE(h.ui.errors().empty());
  EXPECT_FALSE(h.relay->restartListener()) << "nothing reopens after shutdown";
}

// Starts each test with a relay that is already listening, and keeps that listener so that tests
// can tell whether the same one goes on accepting after a failure.
class ConnectionFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
    // `listener` being set.
    ASSERT_TRUE(h.start());
    listener = h.network.lastListener();
  }
  // Offers a client and waits until the failure has been reported, the
  // client let go, and the same listener accepts again.
  std::shared_ptr<FakeConnection> offerAndWaitForRetry() {
    auto client = makeFakeConnection("127.0.0.1:50000");
    listener->offerClient(client);
    // Both conditions are waited for, since the report and the closing of the client need not
    // happen in the same round.
    EXPECT_TRUE(h.threads.pumpUntil(
        [&] { return !h.ui.errors().empty() && client->closed.load(); }));
    EXPECT_TRUE(listener->accepting());
    return client;
  }
  RelayHarness h;
  std::shared_ptr<testing::FakeListener> listener;
};

// After a failed accept the listener stays open but pauses. It takes clients again once
// kAcceptRetryDelay has passed on the harness's clock, and no second listener is opened for that.
TEST_F(ConnectionFailureTest, AcceptFailureRestsThenRetriesOnTheSameListener) {
  listener->offerFailure("too many open files");
  ASSERT_TRUE(h.threads.pumpUntil([&] { return !h.ui.errors().empty(); }));
  EXPECT_EQ(h.ui.errors(),
            Errors{"Failed to negotiate connection with mud client"});
  // A lasting failure is not reported on every round of the loop.
  EXPECT_FALSE(listener->accepting());
  h.threads.advance(ConnectionRelay::kAcceptRetryDelay);
  EXPECT_TRUE(listener->accepting());
  EXPECT_EQ(h.network.listenerCount(), 1u);
  EXPECT_TRUE(h.connect().client);
}

TEST_F(ConnectionFailureTest, LookupFailureDropsTheClientAndRetries) {
  // An empty address list stands for a failed look-up; setting an address again further down lets
  // the next client through.
  h.network.setAddresses({});
  auto client = offerAndWaitForRetry();
  EXPECT_EQ(h.ui.errors(), Errors{"Failed to resolve Orlith hostname"});
  EXPECT_TRUE(client->closed);
  EXPECT_FALSE(h.relay->connected());
  h.network.setAddresses({"127.0.0.1:4000"});
  EXPECT_TRUE(h.connect().game);
}

TEST_F(ConnectionFailureTest, ConnectFailureNamesTheErrorNumber) {
  // The number given here must come back in the error shown to the user, while the client is told
  // the reason in words.
  h.network.refuse("127.0.0.1:4000", 111);
  auto client = offerAndWaitForRetry();
  EXPECT_EQ(h.ui.errors(), Errors{"Failed to connect to Orlith (error 111)"});
  EXPECT_TRUE(client->closed);
  EXPECT_EQ(h.network.lookups(), std::vector<std::string>{"game.example:4000"});
  // The client heard why, naming the game as set, before it was let go.
  EXPECT_EQ(client->sent,
            "DideduDU: cannot reach game.example:4000: refused\r\n");
  EXPECT_EQ(h.ui.unreachableLines(),
            std::vector<std::string>{
                "DideduDU: cannot reach game.example:4000: refused"});
}

TEST_F(ConnectionFailureTest, LookupFailureIsToldToTheClientToo) {
  h.network.setAddresses({});
  auto client = offerAndWaitForRetry();
  // Just the start of the line is compared, so the wording of the look-up's reason is left open.
  EXPECT_EQ(client->sent.rfind("DideduDU: cannot reach game.example:4000: ", 0),
            0u)
      << client->sent;
}

TEST_F(ConnectionFailureTest, EveryAddressIsTriedInOrder) {
  h.network.setAddresses({"[::1]:4000", "127.0.0.1:4000"});
  h.network.refuse("[::1]:4000", 111);
  RelayHarness::Link link = h.connect();
  ASSERT_TRUE(link.game);
  EXPECT_EQ(link.game->peer, "127.0.0.1:4000");
  EXPECT_EQ(h.network.connects(),
            (std::vector<std::string>{"[::1]:4000", "127.0.0.1:4000"}));
  EXPECT_TRUE(h.ui.errors().empty());
}

TEST_F(ConnectionFailureTest, LastAddressErrorIsReported) {
  h.network.setAddresses({"[::1]:4000", "127.0.0.1:4000"});
  // The two addresses fail with different numbers, so the expected 111 shows that the last failure
  // is the one reported, and that it is reported once for the whole attempt.
  h.network.refuse("[::1]:4000", 101);
  h.network.refuse("127.0.0.1:4000", 111);
  offerAndWaitForRetry();
  EXPECT_EQ(h.ui.errors(), Errors{"Failed to connect to Orlith (error 111)"});
}

// The client's registration fails after the game has been connected, so there are two connections
// to let go. Leaving the game's side open would leave it with no client behind it.
TEST_F(ConnectionFailureTest, RegistrationFailureClosesBothAndRetries) {
  auto client = makeFakeConnection("127.0.0.1:50000");
  client->register_fails = true;
  listener->offerClient(client);
  ASSERT_TRUE(h.threads.pumpUntil([&] { return !h.ui.errors().empty(); }));
  EXPECT_EQ(h.ui.errors(), Errors{"Failed to connect sockets to event loop"});
  EXPECT_TRUE(client->closed);
  ASSERT_EQ(h.network.gameCount(), 1u);
  EXPECT_TRUE(h.network.game(0)->closed);
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(listener->accepting());
  EXPECT_EQ(h.network.listenerCount(), 1u);
  EXPECT_TRUE(h.connect().game);
}

TEST_F(ConnectionFailureTest, LinkOfAReplacedListenerIsClosedUnused) {
  auto client = makeFakeConnection("127.0.0.1:50000");
  listener->offerClient(client);
  // This waits until the link's work is queued but does not run it, so that the restart falls
  // between the accept and its handling.
  ASSERT_TRUE(h.threads.waitUntilPosted());
  ASSERT_TRUE(h.relay->restartListener());
  // The queued work now belongs to a listener that is gone. It must drop the client quietly,
  // without linking it and without an error.
  h.threads.runPosted();
  EXPECT_FALSE(h.relay->connected());
  EXPECT_TRUE(client->closed.load()) << "refused with the old backlog";
  EXPECT_TRUE(h.network.lastListener()->accepting());
  EXPECT_TRUE(h.ui.errors().empty());
}

// The service port is cut to 16 bits, but the game's port goes into the look-up as the number that
// was set: -5 stays "-5".
TEST_F(ConnectionFailureTest, NegativeGamePortIsLookedUpAsWritten) {
  h.settings.host_port = -5;
  ASSERT_TRUE(h.start());
  // The second start() opened a new listener, so the one fetched in SetUp must be replaced before
  // a client is offered.
  listener = h.network.lastListener();
  h.network.setAddresses({});
  offerAndWaitForRetry();
  EXPECT_EQ(h.network.lookups(), std::vector<std::string>{"game.example:-5"});
}

TEST_F(ConnectionFailureTest, AnAddressFailingAtOnceGivesWayToTheNext) {
  h.network.setAddresses({"[::1]:4000", "127.0.0.1:4000"});
  // Here the connect fails at once instead of being refused later; the relay has to move on to the
  // next address in this case too.
  h.network.failAtOnce("[::1]:4000", 97);
  RelayHarness::Link link = h.connect();
  ASSERT_TRUE(link.game);
  EXPECT_EQ(link.game->peer, "127.0.0.1:4000");
  EXPECT_TRUE(h.ui.errors().empty());
}

// `connect timeout` is one budget from the client's arrival, look-up and
// every address included; whichever step it ends is given up and told.
struct TimeoutCase {
  // `hold_lookup` picks the step that hangs, the look-up when true and the connect when false.
  // `error` is what the user sees and `line` what the client is sent, without its line end.
  const char* name;
  bool hold_lookup;
  const char* error;
  const char* line;
};

class ConnectTimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(ConnectTimeoutTest, GivesUpAfterTheBudgetAndServesTheNext) {
  RelayHarness h;
  h.settings.connect_timeout = 3;
  ASSERT_TRUE(h.start());
  h.network.holdLookups(GetParam().hold_lookup);
  // Connects are held in both cases; with the look-up held as well, the connect is not reached.
  h.network.holdConnects(true);
  auto client = makeFakeConnection("127.0.0.1:50000");
  h.network.lastListener()->offerClient(client);
  // The chosen step must be under way before the clock moves, or the timeout would be tested
  // against some earlier step.
  ASSERT_TRUE(h.threads.pumpUntil([&] {
    return GetParam().hold_lookup ? !h.network.lookups().empty()
                                  : h.network.pendingConnects() == 1;
  }));
  // The budget is 3 s, or 3000 ms: at 2999 the client is still held, and one more millisecond ends
  // it.
  h.threads.advance(std::chrono::milliseconds(2999));
  EXPECT_FALSE(client->closed.load()) << "still within the budget";
  h.threads.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(client->closed.load());
  // Giving up also cancels the connect in progress, so no game connection can turn up later for a
  // client that has gone.
  EXPECT_EQ(h.network.pendingConnects(), 0);
  EXPECT_EQ(h.ui.errors(), Errors{GetParam().error});
  EXPECT_EQ(client->sent, std::string(GetParam().line) + "\r\n");

  // A look-up answer that comes late is dropped; the next client is served.
  h.network.holdLookups(false);
  h.network.holdConnects(false);
  RelayHarness::Link next = h.connect("127.0.0.1:50001");
  ASSERT_TRUE(next.client && next.game);
  // The one error is the timeout reported above; neither the late answer nor the second client
  // adds another.
  EXPECT_EQ(h.ui.errors().size(), 1u);
}

// A look-up that runs out of time has no connect error to show, so its number is 0; a connect that
// does so reports 110.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConnectTimeoutTest,
    ::testing::Values(
        TimeoutCase{"InTheLookUp", true,
                    "Failed to connect to Orlith (error 0)",
                    "DideduDU: cannot reach game.example:4000: no answer in "
                    "time"},
        TimeoutCase{"InTheConnect", false,
                    "Failed to connect to Orlith (error 110)",
                    "DideduDU: cannot reach game.example:4000: timed out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayShutdown, DoesNotWaitForALookUpUnderWay) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  h.network.holdLookups(true);
  auto client = makeFakeConnection("127.0.0.1:50000");
  h.network.lastListener()->offerClient(client);
  ASSERT_TRUE(
      h.threads.pumpUntil([&] { return !h.network.lookups().empty(); }));
  // Shutdown comes in this order: stop listening, close the connections, then destroy the relay.
  h.relay->beginShutdown();
  h.relay->closeConnections();
  EXPECT_TRUE(client->closed.load());
  h.relay.reset();  // returns while the look-up still waits
  h.network.holdLookups(false);
  // The released look-up may still have queued its answer. The relay is gone by now, so running
  // that answer must touch nothing and report nothing.
  h.threads.runPosted();
  EXPECT_TRUE(h.ui.errors().empty());
}

TEST(RelayLinkState, ConnectedWhileLinkedAndNotesInOrder) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  RelayHarness::Link link = h.connect();
  ASSERT_TRUE(link.client && link.game);
  EXPECT_TRUE(h.relay->connected());
  EXPECT_TRUE(link.client->started);
  EXPECT_TRUE(link.game->started);
  std::vector<RelayNote> kinds;
  // Just the kind of each note is kept; the order of the kinds is what is checked, not their
  // texts.
  for (const auto& note : h.ui.notes()) kinds.push_back(note.first);
  EXPECT_EQ(kinds, (std::vector<RelayNote>{
                       RelayNote::kListening, RelayNote::kWaitingForClient,
                       RelayNote::kClientConnected, RelayNote::kGameConnected,
                       RelayNote::kMxpReplies}));
  EXPECT_EQ(h.network.listenerCount(), 1u);
  EXPECT_TRUE(h.network.lastListener()->accepting())
      << "the listener stays open while a client is served";
}

TEST(RelayLinkState, ListenerServesClientAfterClientWithoutReopening) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  // Each client must be unlinked before the next is offered, otherwise the next would be told to
  // wait. Ten rounds on ports 50000 to 50009 must still leave one listener, the one opened at the
  // start.
  for (int i = 0; i < 10; ++i) {
    RelayHarness::Link link =
        h.connect("127.0.0.1:" + std::to_string(50000 + i));
    ASSERT_TRUE(link.client && link.game) << "client " << i;
    h.endLink(link);
    ASSERT_FALSE(h.relay->connected());
  }
  EXPECT_EQ(h.network.listenerCount(), 1u);
  EXPECT_FALSE(h.network.lastListener()->isClosed());
}

TEST(RelayLinkState, SecondClientIsToldToWaitAndServedWhenTheFirstLeaves) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  RelayHarness::Link first = h.connect();
  ASSERT_TRUE(first.client && first.game);
  auto second = makeFakeConnection("127.0.0.1:50001");
  auto third = makeFakeConnection("127.0.0.1:50002");
  h.network.lastListener()->offerClient(second);
  h.network.lastListener()->offerClient(third);
  // Both must have been told to wait before the first leaves; otherwise the second could be linked
  // without having queued.
  ASSERT_TRUE(h.threads.pumpUntil(
      [&] { return h.ui.count(RelayNote::kClientWaiting) == 2; }));
  const std::string wait =
      "DideduDU: another client is connected; you will be connected when it "
      "leaves.\r\n";
  EXPECT_EQ(second->sent, wait);
  EXPECT_EQ(third->sent, wait);
  EXPECT_EQ(h.network.gameCount(), 1u) << "no game for a waiting client";

  h.endLink(first);  // the first leaves: the second's turn
  // Clients are served in the order they came. The second one's id shows that it has been linked,
  // and this is when its own game connection is made, bringing the count to two.
  ASSERT_TRUE(h.threads.pumpUntil(
      [&] { return h.relay->clientSocketId() == second->id; }));
  EXPECT_EQ(h.network.gameCount(), 2u);
  EXPECT_FALSE(third->closed.load());
  EXPECT_NE(h.relay->clientSocketId(), third->id) << "the third still waits";
}

// A game that cannot be the game: none set, or the service port itself
// (the client would be linked to the proxy and told to wait for itself).
// Refused before any connect, the look-up too when the name tells.
TEST(GameServerRefusal, NoneSetOrTheServicePortIsRefusedWithWhereToSetIt) {
  // `lookups` tells how early the refusal comes: 0 when the name alone decides, 1 when the name
  // has to be resolved before it turns out to be loopback. The harness's service port is 4100,
  // which is why those two cases use it.
  struct Case {
    const char* name;
    std::string host;
    std::int32_t port;
    std::vector<std::string> addresses;
    std::string line;
    std::string error;
    std::size_t lookups;
  };
  const std::string own =
      " is DideduDU's own service port, where your MUD client connects; name "
      "the game's own address; HINT";
  const Case cases[] = {
      {"no host name",
       "",
       4000,
       {"127.0.0.1:4000"},
       "DideduDU: no game server set; HINT",
       "No game server set",
       0},
      {"localhost at the service port",
       "localhost",
       4100,
       {},
       "DideduDU: the game server localhost:4100" + own,
       "The game server is DideduDU's own service port",
       0},
      {"a name found to be loopback",
       "me.example",
       4100,
       {"[::1]:4100", "127.0.0.1:4100"},
       "DideduDU: the game server me.example:4100" + own,
       "The game server is DideduDU's own service port",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayHarness h;
    h.settings.host_name = c.host;
    h.settings.host_port = c.port;
    h.relay->applySettings(h.settings);
    // The hint is text supplied from outside that ends the refusal, so the expected lines end in
    // "HINT".
    h.relay->setGameServerHint("HINT");
    h.network.setAddresses(c.addresses);
    ASSERT_TRUE(h.start());
    auto client = makeFakeConnection("127.0.0.1:50000");
    h.network.lastListener()->offerClient(client);
    ASSERT_TRUE(h.threads.pumpUntil([&] { return client->closed.load(); }));
    // The client and the user get the same line; the client's copy has CR LF added.
    EXPECT_EQ(client->sent, c.line + "\r\n");
    EXPECT_EQ(h.ui.unreachableLines(), std::vector<std::string>{c.line});
    EXPECT_EQ(h.ui.errors(), std::vector<std::string>{c.error});
    EXPECT_EQ(h.network.lookups().size(), c.lookups);
    // No address may be tried, because a connect to the service port would come back to the relay
    // as another client.
    EXPECT_TRUE(h.network.connects().empty());
    EXPECT_TRUE(h.network.lastListener()->accepting());
  }
}

}  // namespace
}  // namespace didedudu
