// In-memory stand-ins for the relay's platform interfaces: sockets whose
// traffic a test scripts chunk by chunk, a listener and connects that
// report through a loop the test pumps, a network with scripted failures,
// and recorders for the user interface and the traffic log.
#ifndef DIDEDUDU_TESTS_SUPPORT_FAKE_RELAY_PLATFORM_H_
#define DIDEDUDU_TESTS_SUPPORT_FAKE_RELAY_PLATFORM_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "relay/byte_stream.h"
#include "relay/listener.h"
#include "relay/network.h"
#include "relay/relay_threads.h"
#include "relay/relay_ui.h"
#include "relay/socket_stream.h"
#include "relay/traffic_log.h"
#include "util/mutex.h"

namespace didedudu::testing {

class FakeRelayThreads;
class FakeStreamSocket;

// What a test plays into a fake socket, as a poll loop would report it.
enum class SocketEvent {
  kReadable,  // incoming bytes, end of stream or an error can be received
  kWritable,  // the send window opened again
  kClosed,    // the peer hung up: read to the end without waiting
};

// The far end of one fake connection, shared by the test and the socket;
// it outlives the socket so a test can see what happened after the relay
// closed it. Touched by the test's thread only.
struct FakeConnection {
  SocketId id = kNoSocket;
  std::string peer;
  // What the relay will receive: each entry comes out as one chunk (split
  // only when longer than the receive size).
  std::deque<std::string> incoming;
  // Once `incoming` is empty: receive reports end of stream / this error.
  bool end_of_stream = false;
  std::optional<int> receive_error;
  // What the relay sent, all of it.
  std::string sent;
  // How many more bytes send() takes before it would block.
  std::size_t send_window = static_cast<std::size_t>(-1);
  std::optional<int> send_error;
  bool send_shut = false;         // shutdownSend() was called
  std::atomic<bool> left{false};  // peerHasLeft() says so
  bool register_fails = false;
  // The local user at its far end (ByteStream::peerUser).
  std::optional<std::string> user = std::string("player");
  bool keep_alive = false;  // enableKeepAlive() was called
  // Observed.
  std::atomic<bool> closed{false};
  bool started = false;        // registered with the loop (ByteStream::start)
  bool read_interest = false;  // as the stream last watched
  bool write_interest = false;
  int receive_calls = 0;
  // The socket while it is open, for the test to play events into.
  FakeStreamSocket* socket = nullptr;
};

// The bottom stream on a FakeConnection: the SocketStream a front end's
// socket is, with the system calls played by the connection and the loop
// by FakeRelayThreads (its wakes run at the end of each round there).
class FakeStreamSocket : public SocketStream {
 public:
  FakeStreamSocket(std::shared_ptr<FakeConnection> connection,
                   FakeRelayThreads* loop);
  ~FakeStreamSocket() override;
  SocketId id() const override { return c_->id; }
  std::string peerName() const override { return c_->peer; }
  // Gone, or its end (or a reset) waits unread.
  bool peerHasLeft() override {
    return c_->left.load() ||
           (c_->incoming.empty() && (c_->end_of_stream || c_->receive_error));
  }
  // As the system's table: a connection reset is no longer listed; the
  // first answer is kept.
  std::optional<std::string> peerUser() override {
    if (!asked_user_) asked_user_ = c_->receive_error ? std::nullopt : c_->user;
    return *asked_user_;
  }
  void enableKeepAlive() override { c_->keep_alive = true; }

  // The loop's report of `event`; like a level-triggered poll it reports
  // readability again while the stream reads and something is there.
  void deliver(SocketEvent event);

 private:
  Io receiveSome(char* buffer, std::size_t capacity) override;
  Io sendSome(const char* data, std::size_t size) override;
  void shutdownSending() override { c_->send_shut = true; }
  Status registerEvents() override;
  void watch(bool read, bool write) override {
    c_->read_interest = read;
    c_->write_interest = write;
  }
  void wakeSoon() override;
  void closeSocket() override;
  // Reads while the stream wants to and the connection has something.
  void readWhileReady();

  std::shared_ptr<FakeConnection> c_;
  FakeRelayThreads* loop_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<std::optional<std::string>> asked_user_;
};

// A new connection with a fresh id (ids count up across the process).
std::shared_ptr<FakeConnection> makeFakeConnection(std::string peer);

// Offered clients wait in its backlog; each offer posts one readiness to
// the fake loop, which calls the relay's `ready` while it accepts.
class FakeListener : public Listener,
                     public std::enable_shared_from_this<FakeListener> {
 public:
  FakeListener(std::string name, FakeRelayThreads* loop)
      : name_(std::move(name)), loop_(loop) {}
  void startAccepting(std::function<void()> ready) override;
  void stopAccepting() override { ready_ = nullptr; }
  Expected<std::unique_ptr<ByteStream>> accept() override;
  void close() override;  // refuses (closes) the clients in the backlog
  std::string localName() const override { return name_; }

  void offerClient(std::shared_ptr<FakeConnection> connection);
  void offerFailure(std::string cause);
  bool isClosed() const { return closed_; }
  // The relay waits for clients on it.
  bool accepting() const { return !closed_ && ready_ != nullptr; }

 private:
  void postReady();

  std::deque<Expected<std::unique_ptr<ByteStream>>> queue_;
  bool closed_ = false;
  std::function<void()> ready_;
  std::string name_;
  FakeRelayThreads* loop_;
};

// Look-ups run on the relay's real look-up worker, through a resolver that
// shares the script; connects complete through the fake loop.
class FakeNetwork : public Network {
 public:
  FakeNetwork();
  // Where listeners and connects post their readiness; set before use.
  void setLoop(FakeRelayThreads* loop) { loop_ = loop; }

  Expected<std::shared_ptr<Listener>> openListener(const std::string& address,
                                                   std::uint16_t port) override;
  Resolver resolver() override;
  Expected<std::unique_ptr<PendingConnect>> startConnect(
      const PeerAddress& address,
      std::function<void(Expected<std::unique_ptr<ByteStream>>)> done) override;
  Status timedOut() const override {
    return Status(Status::Code::kTimedOut, "timed out", 110);
  }

  // Scripts, consumed in order by the next openListener calls (`code` as
  // Network::openListener tells the failed step).
  void failNextListen(Status::Code code, std::string cause = "scripted");
  // The addresses the look-up returns; empty: it fails.
  void setAddresses(std::vector<std::string> names);
  // Connecting to `name` fails with `error`.
  void refuse(const std::string& name, int error);
  // Connecting to `name` fails at once, inside startConnect.
  void failAtOnce(const std::string& name, int error);
  // While held, look-ups wait (on the worker) and connects stay pending.
  void holdLookups(bool held);
  void holdConnects(bool held) { hold_connects_ = held; }
  // Connects started and not yet done or abandoned.
  int pendingConnects() const { return *pending_; }

  std::shared_ptr<FakeListener> listener(std::size_t index);
  std::shared_ptr<FakeListener> lastListener();
  std::size_t listenerCount();
  std::vector<std::pair<std::string, std::uint16_t>> listenCalls();
  std::vector<std::string> lookups();
  std::vector<std::string> connects();
  // The game side of each successful connect, in order.
  std::shared_ptr<FakeConnection> game(std::size_t index);
  std::size_t gameCount();

 private:
  // What the resolver shares with the look-up worker.
  struct LookupScript {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::vector<std::string> addresses{"127.0.0.1:4000"};
    std::vector<std::string> lookups;
  };
  FakeRelayThreads* loop_ = nullptr;
  std::shared_ptr<LookupScript> script_ = std::make_shared<LookupScript>();
  bool hold_connects_ = false;
  std::shared_ptr<int> pending_ = std::make_shared<int>(0);
  std::deque<Status> listen_failures_;
  std::vector<std::shared_ptr<FakeListener>> listeners_;
  std::vector<std::pair<std::string, std::uint16_t>> listen_calls_;
  std::map<std::string, int> refusals_;
  std::map<std::string, int> failures_at_once_;
  std::vector<std::string> connects_;
  std::vector<std::shared_ptr<FakeConnection>> games_;
};

// The UI thread is the test's own, which runs posted tasks when it pumps.
class FakeRelayThreads : public RelayThreads {
 public:
  void postToUiThread(std::function<void()> task) override;

  // Moves the test's clock on by `by` and runs the delayed tasks whose
  // times have come, in the order of their times; returns how many ran.
  int advance(std::chrono::milliseconds by);
  // Delayed tasks not yet run.
  std::size_t delayedCount();
  // Runs the tasks posted so far, then the wakes of the round's end
  // (atRoundEnd); returns how many tasks ran.
  int runPosted();
  // What runs at the end of the loop's round, as PollLoop::wakeSoon: run
  // after each runPosted and each delayed task, and by runRoundEnd.
  void atRoundEnd(std::function<void()> task) {
    round_end_.push_back(std::move(task));
  }
  void runRoundEnd();
  // Runs posted tasks until `done` holds, waiting up to a few seconds for
  // more; false when it never did.
  bool pumpUntil(const std::function<bool()>& done);
  // Waits (up to a few seconds) until a task is posted, without running it.
  bool waitUntilPosted();

 protected:
  // Kept on a clock of the test's own, which only advance() moves.
  std::uint64_t setTimer(std::chrono::milliseconds delay,
                         std::function<void()> task) override;
  void cancelTimer(std::uint64_t id) override;

 private:
  Mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  std::chrono::milliseconds now_{0};
  // By id, which counts up in the order set; UI thread only.
  struct Delayed {
    std::chrono::milliseconds due;
    std::function<void()> task;
  };
  std::map<std::uint64_t, Delayed> delayed_;
  std::uint64_t last_delayed_id_ = 0;
  std::deque<std::function<void()>> round_end_;  // UI thread only
};

class FakeRelayUi : public RelayUi {
 public:
  void reportError(RelayFailure failure, const Status& why) override;
  void reportGameUnreachable(RelayFailure failure, const Status& why,
                             std::string_view line) override;
  void note(RelayNote note, std::string_view detail) override;
  bool chooseServicePortAgain() override;
  void restartAnimation() override { ++animation_restarts; }
  void reportCertificateTrusted(std::string_view line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    certificate_lines_.emplace_back(line);
  }
  void reportCertificateRefused(std::string_view line,
                                std::function<void()> trust_new) override {
    std::lock_guard<std::mutex> lock(mutex_);
    certificate_lines_.emplace_back(line);
    trust_new_ = std::move(trust_new);
  }
  // The lines of both certificate reports, in order; and the last
  // refusal's way to trust the new certificate.
  std::vector<std::string> certificateLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return certificate_lines_;
  }
  std::function<void()> trust_new_;

  // The error boxes, in order, in the words of the front ends.
  std::vector<std::string> errors();
  // The lines of reportGameUnreachable, in order.
  std::vector<std::string> unreachableLines();
  std::vector<std::pair<RelayNote, std::string>> notes();
  int count(RelayNote note);

  // What chooseServicePortAgain does; by default nothing, returning false
  // (like the console).
  std::function<bool()> choose_port;
  int choose_port_calls = 0;
  int animation_restarts = 0;

 private:
  std::mutex mutex_;
  std::vector<std::string> errors_;
  std::vector<std::string> unreachable_lines_;
  std::vector<std::string> certificate_lines_;
  std::vector<std::pair<RelayNote, std::string>> notes_;
};

class RecordingTrafficLog : public TrafficLog {
 public:
  void append(std::string_view prefix, std::string_view bytes) override {
    text += prefix;
    text += bytes;
  }
  std::string text;  // everything appended, as the file would hold it
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_FAKE_RELAY_PLATFORM_H_
