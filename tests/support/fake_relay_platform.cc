#include "fake_relay_platform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace didedudu::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(5);
std::atomic<SocketId> next_id{1};

}  // namespace

std::shared_ptr<FakeConnection> makeFakeConnection(std::string peer) {
  auto c = std::make_shared<FakeConnection>();
  c->id = next_id++;
  c->peer = std::move(peer);
  return c;
}

bool FakeStreamSocket::startEvents(SocketRole role, std::string* cause) {
  if (c_->register_fails) {
    *cause = "scripted";
    return false;
  }
  c_->role = role;
  return true;
}

IoResult FakeStreamSocket::receive(char* buffer, std::size_t capacity) {
  ++c_->receive_calls;
  if (c_->incoming.empty()) {
    if (c_->receive_error) return {IoStatus::kFailed, 0, *c_->receive_error};
    if (c_->end_of_stream) return {IoStatus::kEndOfStream, 0, 0};
    return {IoStatus::kWouldBlock, 0, 0};
  }
  std::string& chunk = c_->incoming.front();
  std::size_t n = std::min(capacity, chunk.size());
  std::memcpy(buffer, chunk.data(), n);
  chunk.erase(0, n);
  if (chunk.empty()) c_->incoming.pop_front();
  return {IoStatus::kDone, n, 0};
}

IoResult FakeStreamSocket::send(const char* data, std::size_t size) {
  if (c_->send_error) return {IoStatus::kFailed, 0, *c_->send_error};
  if (c_->send_window == 0) return {IoStatus::kWouldBlock, 0, 0};
  std::size_t n = std::min(size, c_->send_window);
  c_->sent.append(data, n);
  if (c_->send_window != static_cast<std::size_t>(-1)) c_->send_window -= n;
  return {IoStatus::kDone, n, 0};
}

AcceptResult FakeListener::accept() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return closed_ || !queue_.empty(); });
  --waiting_;
  changed_.notify_all();
  if (closed_) return {nullptr, "listener closed"};
  AcceptResult r = std::move(queue_.front());
  queue_.pop_front();
  return r;
}

void FakeListener::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void FakeListener::offerClient(std::shared_ptr<FakeConnection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(
      {std::make_unique<FakeStreamSocket>(std::move(connection)), ""});
  changed_.notify_all();
}

void FakeListener::offerFailure(std::string cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({nullptr, std::move(cause)});
  changed_.notify_all();
}

bool FakeListener::isClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

int FakeListener::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

bool FakeListener::waitForWaiting(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return waiting_ == count; });
}

ListenResult FakeNetwork::openListener(const std::string& address,
                                       std::uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  listen_calls_.emplace_back(address, port);
  if (!listen_failures_.empty()) {
    auto [step, cause] = listen_failures_.front();
    listen_failures_.pop_front();
    return ListenResult::failed(step, cause);
  }
  auto listener =
      std::make_shared<FakeListener>(address + ":" + std::to_string(port));
  listeners_.push_back(listener);
  return ListenResult::opened(listener);
}

LookupResult FakeNetwork::lookUp(const std::string& host,
                                 const std::string& service) {
  std::lock_guard<std::mutex> lock(mutex_);
  lookups_.push_back(host + ":" + service);
  LookupResult r;
  for (const std::string& name : addresses_) r.addresses.push_back({{}, name});
  if (r.addresses.empty()) r.cause = "no such host";
  return r;
}

ConnectResult FakeNetwork::connect(const PeerAddress& address,
                                   std::chrono::milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  connects_.push_back(address.name);
  auto refused = refusals_.find(address.name);
  if (refused != refusals_.end()) return {nullptr, refused->second, "refused"};
  auto game = makeFakeConnection(address.name);
  games_.push_back(game);
  return {std::make_unique<FakeStreamSocket>(game), 0, ""};
}

void FakeNetwork::failNextListen(ListenStep step, std::string cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  listen_failures_.emplace_back(step, std::move(cause));
}

void FakeNetwork::setAddresses(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_ = std::move(names);
}

void FakeNetwork::refuse(const std::string& name, int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusals_[name] = error;
}

std::shared_ptr<FakeListener> FakeNetwork::listener(std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < listeners_.size() ? listeners_[index] : nullptr;
}

std::shared_ptr<FakeListener> FakeNetwork::lastListener() {
  std::lock_guard<std::mutex> lock(mutex_);
  return listeners_.empty() ? nullptr : listeners_.back();
}

std::size_t FakeNetwork::listenerCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return listeners_.size();
}

std::vector<std::pair<std::string, std::uint16_t>> FakeNetwork::listenCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return listen_calls_;
}

std::vector<std::string> FakeNetwork::lookups() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookups_;
}

std::vector<std::string> FakeNetwork::connects() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connects_;
}

std::shared_ptr<FakeConnection> FakeNetwork::game(std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < games_.size() ? games_[index] : nullptr;
}

std::size_t FakeNetwork::gameCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return games_.size();
}

void FakeRelayThreads::startConnectionThread(std::function<void()> procedure) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++started_;
  threads_.emplace_back(std::move(procedure));
}

void FakeRelayThreads::postToUiThread(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_all();
}

void FakeRelayThreads::postDelayed(std::chrono::milliseconds delay,
                                   std::function<void()> task) {
  delayed_.emplace(std::make_pair(now_ + delay, delayed_serial_++),
                   std::move(task));
}

int FakeRelayThreads::advance(std::chrono::milliseconds by) {
  now_ += by;
  int ran = 0;
  while (!delayed_.empty() && delayed_.begin()->first.first <= now_) {
    std::function<void()> task = std::move(delayed_.begin()->second);
    delayed_.erase(delayed_.begin());
    task();
    ++ran;
  }
  return ran;
}

std::size_t FakeRelayThreads::delayedCount() { return delayed_.size(); }

int FakeRelayThreads::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return static_cast<int>(batch.size());
}

bool FakeRelayThreads::pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    runPosted();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Short waits: what we wait for may happen on another thread without
    // posting anything (an error report).
    std::unique_lock<std::mutex> lock(mutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(5),
                     [this] { return !tasks_.empty(); });
  }
}

bool FakeRelayThreads::waitUntilPosted() {
  std::unique_lock<std::mutex> lock(mutex_);
  return posted_.wait_for(lock, kPatience, [this] { return !tasks_.empty(); });
}

int FakeRelayThreads::started() {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

void FakeRelayThreads::joinAll() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

void FakeRelayUi::reportError(std::string_view message,
                              std::string_view cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.emplace_back(message);
}

void FakeRelayUi::reportGameUnreachable(std::string_view message,
                                        std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.emplace_back(message);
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

bool FakeRelayUi::chooseServicePortAgain() {
  ++choose_port_calls;
  return choose_port ? choose_port() : false;
}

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
