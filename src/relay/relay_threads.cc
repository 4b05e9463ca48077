/*
 * Timers and revocable posts on top of a RelayThreads loop. startTimer wraps the id from setTimer
 * in a move-only handle, whose loop pointer doubles as its "set" flag. PostScope wraps each task
 * with a shared token: the loop runs the task only if that token is still live, and the destructor
 * or revokeAll ends it.
 */
#include "relay/relay_threads.h"

#include <atomic>
#include <utility>

namespace didedudu {

TimerHandle::TimerHandle(TimerHandle&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr)), id_(other.id_) {}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    loop_ = std::exchange(other.loop_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void TimerHandle::cancel() {
  // Emptied first: the task destroyed by cancelTimer may own this handle.
  if (RelayThreads* loop = std::exchange(loop_, nullptr))
    loop->cancelTimer(id_);
}

TimerHandle RelayThreads::startTimer(std::chrono::milliseconds delay,
                                     std::function<void()> task) {
  return TimerHandle(this, setTimer(delay, std::move(task)));
}

struct PostScope::Token {
  std::atomic<bool> live{true};
};

PostScope::PostScope(RelayThreads& loop)
    : loop_(loop), token_(std::make_shared<Token>()) {}

PostScope::~PostScope() {
  MutexLock lock(mutex_);
  token_->live.store(false);
}

std::shared_ptr<PostScope::Token> PostScope::current() const {
  MutexLock lock(mutex_);
  return token_;
}

void PostScope::post(std::function<void()> task) const {
  poster()(std::move(task));
}

// The token is taken when the poster is made, not at each call, so a poster made before revokeAll
// stays dead afterwards. It holds no pointer to the scope.
PostScope::Poster PostScope::poster() const {
  return [loop = &loop_, token = current()](std::function<void()> task) {
    loop->postToUiThread([token, task = std::move(task)] {
      if (token->live.load()) task();
    });
  };
}

void PostScope::revokeAll() {
  auto fresh = std::make_shared<Token>();
  MutexLock lock(mutex_);
  token_->live.store(false);
  token_ = std::move(fresh);
}

}  // namespace didedudu
