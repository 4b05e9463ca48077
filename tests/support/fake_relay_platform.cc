/*
 * Plays the relay's sockets, listener, network, timers and user interface, with scripted behaviour
 * and no real network. A FakeConnection holds the script and the record of one connection, and the
 * FakeStreamSocket on it reads and writes those fields. FakeNetwork hands out listeners and
 * connections and reports them through tasks posted to FakeRelayThreads. Those tasks run when a
 * test calls runPosted or pumpUntil, timers when it calls advance, and both then run what was
 * queued for the end of the round. The posted tasks, the look-up script and the records of
 * FakeRelayUi are guarded by mutexes.
 */
#include "fake_relay_platform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "session/failure_text.h"

namespace didedudu::testing {
namespace {

// Real time, by the steady clock, after which a wait gives up; the fake clock that drives the
// timers plays no part in it.
constexpr auto kPatience = std::chrono::seconds(5);
// Shared by the whole process, so the ids a test sees depend on the connections made before it.
std::atomic<SocketId> next_id{1};

}  // namespace

std::shared_ptr<FakeConnection> makeFakeConnection(std::string peer) {
  auto c = std::make_shared<FakeConnection>();
  c->id = next_id++;
  c->peer = std::move(peer);
  return c;
}

// The two point at each other: the socket shares ownership of the connection, and the connection
// has a plain pointer back. A test that keeps the connection can thus still read what was sent
// after the socket is gone.
FakeStreamSocket::FakeStreamSocket(std::shared_ptr<FakeConnection> connection,
                                   FakeRelayThreads* loop)
    : c_(std::move(connection)), loop_(loop) {
  c_->socket = this;
}

FakeStreamSocket::~FakeStreamSocket() {
  close();
  *alive_ = false;
}

// Clearing the pointer back is also what stops queued wakes and the read loop, which compare it
// with `this`.
void FakeStreamSocket::closeSocket() {
  c_->closed = true;
  c_->socket = nullptr;
}

Status FakeStreamSocket::registerEvents() {
  if (c_->register_fails) return Status(Status::Code::kIoError, "scripted");
  c_->started = true;
  return Status();
}

void FakeStreamSocket::wakeSoon() {
  // The flag is captured beside `this` because the socket may be destroyed before the round ends.
  // It has to be tested first, since c_ is a member of the socket.
  loop_->atRoundEnd([this, alive = alive_] {
    if (!*alive || c_->socket != this) return;
    onWake();
    // onWake may have closed or destroyed the socket, so both are tested again.
    if (*alive && c_->socket == this) readWhileReady();
  });
}

// Calls onReadable while the socket wants to read and there is data, an end or an error to fetch.
// The local copy of the flag outlives the socket if onReadable destroys it, so it is tested before
// any member. The bound keeps a reader that never takes its input from hanging the test.
void FakeStreamSocket::readWhileReady() {
  std::shared_ptr<bool> alive = alive_;
  for (int i = 0;
       i < 100000 && *alive && c_->socket == this && reading() &&
       (!c_->incoming.empty() || c_->end_of_stream || c_->receive_error);
       ++i)
    onReadable();
}

void FakeStreamSocket::deliver(SocketEvent event) {
  switch (event) {
    case SocketEvent::kWritable:
      onWritable();
      return;
    case SocketEvent::kClosed:
      onHangup();
      break;
    case SocketEvent::kReadable:
      break;
  }
  std::shared_ptr<bool> alive = alive_;
  if (*alive && c_->socket == this) readWhileReady();
}

// Queued data goes first; an error, and after it the end of the stream, is told only once
// `incoming` is empty. One call takes from one chunk only, so a test decides how the bytes are
// split: chunks of 5 and 3 bytes, read with room for 4, arrive as 4, 1 and 3.
SocketStream::Io FakeStreamSocket::receiveSome(char* buffer,
                                               std::size_t capacity) {
  ++c_->receive_calls;
  if (c_->incoming.empty()) {
    if (c_->receive_error)
      return Io::broken(
          Status(Status::Code::kIoError, "scripted", *c_->receive_error));
    if (c_->end_of_stream) return Io::end();
    return Io::again();
  }
  std::string& chunk = c_->incoming.front();
  std::size_t n = std::min(capacity, chunk.size());
  std::memcpy(buffer, chunk.data(), n);
  chunk.erase(0, n);
  if (chunk.empty()) c_->incoming.pop_front();
  return Io::moved(n);
}

// send_window is how many bytes may still be sent, and the largest size_t means no limit. With a
// window of 10, sending 8 bytes twice moves 8 and then 2, and the next call is told to try again.
SocketStream::Io FakeStreamSocket::sendSome(const char* data,
                                            std::size_t size) {
  if (c_->send_error)
    return Io::broken(
        Status(Status::Code::kIoError, "scripted", *c_->send_error));
  if (c_->send_window == 0) return Io::again();
  std::size_t n = std::min(size, c_->send_window);
  c_->sent.append(data, n);
  if (c_->send_window != static_cast<std::size_t>(-1)) c_->send_window -= n;
  return Io::moved(n);
}

void FakeListener::startAccepting(std::function<void()> ready) {
  ready_ = std::move(ready);
  // Clients offered before accepting began have had no effect so far; without this post nobody
  // would fetch them.
  if (!queue_.empty()) postReady();
}

// A null stream that is not an error means that nobody is waiting. Scripted failures stand in the
// same queue, so they come out in the order offered.
Expected<std::unique_ptr<ByteStream>> FakeListener::accept() {
  if (closed_ || queue_.empty()) return std::unique_ptr<ByteStream>();
  Expected<std::unique_ptr<ByteStream>> r = std::move(queue_.front());
  queue_.pop_front();
  return r;
}

void FakeListener::close() {
  closed_ = true;
  ready_ = nullptr;
  queue_.clear();
}

// Each offer posts its own call, and one that finds the queue already emptied does nothing. The
// weak pointer lets a listener be released while a call is still queued. `ready` is a copy because
// the callback may close the listener, which clears ready_ while it is running.
void FakeListener::postReady() {
  std::weak_ptr<FakeListener> self = weak_from_this();
  loop_->postToUiThread([self] {
    std::shared_ptr<FakeListener> listener = self.lock();
    if (!listener || !listener->accepting() || listener->queue_.empty()) return;
    std::function<void()> ready = listener->ready_;
    ready();
  });
}

void FakeListener::offerClient(std::shared_ptr<FakeConnection> connection) {
  queue_.push_back(std::unique_ptr<ByteStream>(
      std::make_unique<FakeStreamSocket>(std::move(connection), loop_)));
  postReady();
}

void FakeListener::offerFailure(std::string cause) {
  queue_.push_back(Status(Status::Code::kIoError, std::move(cause)));
  postReady();
}

namespace {

// Completes through the fake loop unless destroyed first.
class FakePendingConnect : public PendingConnect {
 public:
  // The count is shared with the network. It goes up here and down exactly once, in done or in the
  // destructor, whichever comes first; the flag tells the destructor whether done has run.
  explicit FakePendingConnect(std::shared_ptr<int> pending)
      : alive_(std::make_shared<bool>(true)), pending_(std::move(pending)) {
    ++*pending_;
  }
  ~FakePendingConnect() override {
    if (*alive_) --*pending_;
    *alive_ = false;
  }
  std::shared_ptr<bool> alive() const { return alive_; }
  void done() {
    *alive_ = false;
    --*pending_;
  }

 private:
  std::shared_ptr<bool> alive_;
  std::shared_ptr<int> pending_;
};

}  // namespace

FakeNetwork::FakeNetwork() = default;

// Each call is recorded, then uses up one scripted failure if there is any, the oldest first.
Expected<std::shared_ptr<Listener>> FakeNetwork::openListener(
    const std::string& address, std::uint16_t port) {
  listen_calls_.emplace_back(address, port);
  if (!listen_failures_.empty()) {
    Status failure = listen_failures_.front();
    listen_failures_.pop_front();
    return failure;
  }
  auto listener = std::make_shared<FakeListener>(
      address + ":" + std::to_string(port), loop_);
  listeners_.push_back(listener);
  return std::shared_ptr<Listener>(listener);
}

// The function holds its own copy of script_ and not the network. A look-up is recorded before it
// waits, so a test can see that a held one has begun. Waiting gives up the mutex, and the
// addresses are read afterwards, so setAddresses still counts for a look-up that is being held.
Resolver FakeNetwork::resolver() {
  return [script = script_](const std::string& host,
                            const std::string& service) {
    std::unique_lock<std::mutex> lock(script->mutex);
    script->lookups.push_back(host + ":" + service);
    script->released.wait(lock, [&] { return !script->held; });
    PeerAddresses found;
    for (const std::string& name : script->addresses)
      found.push_back({{}, name});
    if (found.empty())
      return Expected<PeerAddresses>(Status::Code::kNotFound, "no such host");
    return Expected<PeerAddresses>(std::move(found));
  };
}

void FakeNetwork::holdLookups(bool held) {
  {
    std::lock_guard<std::mutex> lock(script_->mutex);
    script_->held = held;
  }
  script_->released.notify_all();
}

// The address name picks the outcome. A failure at once is returned, and `done` is never called.
// With connects held, the result stays pending until it is destroyed. Otherwise `done` gets a
// refusal or a new game connection, from a posted task, so the caller already has the
// PendingConnect by then.
Expected<std::unique_ptr<PendingConnect>> FakeNetwork::startConnect(
    const PeerAddress& address,
    std::function<void(Expected<std::unique_ptr<ByteStream>>)> done) {
  using Connected = Expected<std::unique_ptr<ByteStream>>;
  connects_.push_back(address.name);
  auto at_once = failures_at_once_.find(address.name);
  if (at_once != failures_at_once_.end())
    return Status(Status::Code::kRefused, "failed at once", at_once->second);
  auto pending = std::make_unique<FakePendingConnect>(pending_);
  if (hold_connects_)
    return std::unique_ptr<PendingConnect>(std::move(pending));
  Connected result = std::unique_ptr<ByteStream>();
  auto refused = refusals_.find(address.name);
  if (refused != refusals_.end()) {
    result = Status(Status::Code::kRefused, "refused", refused->second);
  } else {
    auto game = makeFakeConnection(address.name);
    games_.push_back(game);
    result = std::unique_ptr<ByteStream>(
        std::make_unique<FakeStreamSocket>(game, loop_));
  }
  // std::function needs a callable that can be copied, and a stream can only be moved, so the
  // result travels in a shared holder.
  auto holder = std::make_shared<Connected>(std::move(result));
  FakePendingConnect* raw = pending.get();
  loop_->postToUiThread([alive = raw->alive(), raw, holder, done] {
    if (!*alive) return;  // abandoned: the socket closes with `holder`
    // Comes before the callback, which may destroy the pending connect; `raw` is not used after
    // it.
    raw->done();
    done(std::move(*holder));
  });
  return std::unique_ptr<PendingConnect>(std::move(pending));
}

void FakeNetwork::failNextListen(Status::Code code, std::string cause) {
  listen_failures_.emplace_back(code, std::move(cause));
}

void FakeNetwork::setAddresses(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(script_->mutex);
  script_->addresses = std::move(names);
}

void FakeNetwork::refuse(const std::string& name, int error) {
  refusals_[name] = error;
}

void FakeNetwork::failAtOnce(const std::string& name, int error) {
  failures_at_once_[name] = error;
}

std::shared_ptr<FakeListener> FakeNetwork::listener(std::size_t index) {
  return index < listeners_.size() ? listeners_[index] : nullptr;
}

std::shared_ptr<FakeListener> FakeNetwork::lastListener() {
  return listeners_.empty() ? nullptr : listeners_.back();
}

std::size_t FakeNetwork::listenerCount() { return listeners_.size(); }

std::vector<std::pair<std::string, std::uint16_t>> FakeNetwork::listenCalls() {
  return listen_calls_;
}

std::vector<std::string> FakeNetwork::lookups() {
  std::lock_guard<std::mutex> lock(script_->mutex);
  return script_->lookups;
}

std::vector<std::string> FakeNetwork::connects() { return connects_; }

std::shared_ptr<FakeConnection> FakeNetwork::game(std::size_t index) {
  return index < games_.size() ? games_[index] : nullptr;
}

std::size_t FakeNetwork::gameCount() { return games_.size(); }

// May be called from another thread; the notice wakes a test that waits in pumpUntil or
// waitUntilPosted.
void FakeRelayThreads::postToUiThread(std::function<void()> task) {
  MutexLock lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_all();
}

// The due time is on the fake clock, so even a delay of 0 waits for the next look at the timers in
// advance.
std::uint64_t FakeRelayThreads::setTimer(std::chrono::milliseconds delay,
                                         std::function<void()> task) {
  const std::uint64_t id = ++last_delayed_id_;
  delayed_.emplace(id, Delayed{now_ + delay, std::move(task)});
  return id;
}

void FakeRelayThreads::cancelTimer(std::uint64_t id) {
  auto it = delayed_.find(id);
  if (it == delayed_.end()) return;
  // Moved out so that what the task captured is destroyed after its entry has left the map; a
  // destructor that sets or cancels a timer then meets a map that is not in the middle of an
  // erase.
  std::function<void()> task = std::move(it->second.task);
  delayed_.erase(it);
}

// Moves the clock by the whole step at once, then runs the due timers one by one, searching again
// each time because a task may set or cancel others. A timer set by a task counts from the new
// time: with a delay of 0 it runs in this same call, with 1 ms it waits for a later one. Returns
// how many ran.
int FakeRelayThreads::advance(std::chrono::milliseconds by) {
  now_ += by;
  int ran = 0;
  for (;;) {
    // The earliest due, the first set among those due at once.
    auto next = delayed_.end();
    for (auto it = delayed_.begin(); it != delayed_.end(); ++it)
      if (it->second.due <= now_ &&
          (next == delayed_.end() || it->second.due < next->second.due))
        next = it;
    if (next == delayed_.end()) return ran;
    std::function<void()> task = std::move(next->second.task);
    delayed_.erase(next);
    task();
    runRoundEnd();
    ++ran;
  }
}

std::size_t FakeRelayThreads::delayedCount() { return delayed_.size(); }

int FakeRelayThreads::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    MutexLock lock(mutex_);
    // The tasks run without the lock, since postToUiThread takes the same mutex. What they post
    // waits for the next round and is not counted in the result.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  runRoundEnd();
  return static_cast<int>(batch.size());
}

void FakeRelayThreads::runRoundEnd() {
  // A wake may ask for another; a bound keeps a fault from hanging a test.
  for (int i = 0; i < 100000 && !round_end_.empty(); ++i) {
    std::function<void()> task = std::move(round_end_.front());
    round_end_.pop_front();
    task();
  }
}

// Runs a round before each question, so `done` sees the effect of what was already posted, and
// asks it before looking at the deadline.
bool FakeRelayThreads::pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    runPosted();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Short waits: what we wait for may come from the look-up worker.
    MutexLock lock(mutex_);
    lock.waitFor(posted_, std::chrono::milliseconds(5),
                 [this]() REQUIRES(mutex_) { return !tasks_.empty(); });
  }
}

// Runs nothing: it only tells whether a task is queued, or false once the patience is over.
bool FakeRelayThreads::waitUntilPosted() {
  MutexLock lock(mutex_);
  return lock.waitFor(posted_, kPatience,
                      [this]() REQUIRES(mutex_) { return !tasks_.empty(); });
}

void FakeRelayUi::reportError(RelayFailure failure, const Status& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(relayFailureText(failure, why));
}

// Fills both lists, so errors() includes these failures as well.
void FakeRelayUi::reportGameUnreachable(RelayFailure failure, const Status& why,
                                        std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(relayFailureText(failure, why));
  unreachable_lines_.emplace_back(line);
}

std::vector<std::string> FakeRelayUi::unreachableLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return unreachable_lines_;
}

void FakeRelayUi::note(RelayNote note, std::string_view detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  notes_.emplace_back(note, std::string(detail));
}

// Without a scripted answer the user declines; the call is counted either way.
bool FakeRelayUi::chooseServicePortAgain() {
  ++choose_port_calls;
  return choose_port ? choose_port() : false;
}

// Returns a copy made under the lock, so a test can look at it while other threads go on
// reporting.
std::vector<std::string> FakeRelayUi::errors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

std::vector<std::pair<RelayNote, std::string>> FakeRelayUi::notes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_;
}

int FakeRelayUi::count(RelayNote note) {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(
      std::count_if(notes_.begin(), notes_.end(),
                    [note](const auto& n) { return n.first == note; }));
}

}  // namespace didedudu::testing
