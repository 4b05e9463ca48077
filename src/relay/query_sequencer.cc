/*
 * Two queues keep line order: replies for the client, and bytes for the game with a ticket step
 * wherever a query holds them back. An answer fills its reply and removes that step. Draining then
 * sends from each front until something still waits.
 */
#include "relay/query_sequencer.h"

#include <iterator>
#include <utility>

namespace didedudu {

std::uint64_t QuerySequencer::addQuery(bool holds_game) {
  // Tickets start at 1, since 0 marks a step of bytes.
  const std::uint64_t ticket = ++last_ticket_;
  ++waiting_;
  queries_.push_back(Query{ticket, false, QueryAnswer{}});
  if (holds_game) held_for_game_.push_back(GameStep{ticket, std::string()});
  return ticket;
}

void QuerySequencer::addReply(std::string reply) {
  QueryAnswer answer;
  answer.reply = std::move(reply);
  // Queued as answered, so waiting_ does not count it.
  queries_.push_back(Query{++last_ticket_, true, std::move(answer)});
}

void QuerySequencer::toGame(std::string_view bytes) {
  if (bytes.empty()) return;
  held_bytes_ += bytes.size();
  if (held_for_game_.back().ticket == 0)
    held_for_game_.back().bytes.append(bytes);
  else
    held_for_game_.push_back(GameStep{0, std::string(bytes)});
}

void QuerySequencer::answered(std::uint64_t ticket, QueryAnswer answer) {
  for (Query& q : queries_) {
    if (q.ticket != ticket || q.answered) continue;
    q.answered = true;
    q.answer = std::move(answer);
    --waiting_;
    break;
  }
  // The query's place among the bytes for the game is free now.
  for (auto it = held_for_game_.begin(); it != held_for_game_.end(); ++it) {
    if (it->ticket != ticket) continue;
    it = held_for_game_.erase(it);
    // Bytes on both sides of it become one step again.
    if (it != held_for_game_.end() && it != held_for_game_.begin() &&
        it->ticket == 0 && std::prev(it)->ticket == 0) {
      // With steps 1, "a", 2, "b", the answer to 2 leaves 1, "ab", still behind 1.
      std::prev(it)->bytes.append(it->bytes);
      held_for_game_.erase(it);
    }
    break;
  }
}

void QuerySequencer::drain(
    const std::function<void(const QueryAnswer&)>& to_client,
    const std::function<void(std::string_view)>& to_game) {
  // An answer to query 2 stays queued until query 1 has its own.
  while (!queries_.empty() && queries_.front().answered) {
    to_client(queries_.front().answer);
    queries_.pop_front();
  }
  while (!held_for_game_.empty() && held_for_game_.front().ticket == 0) {
    held_bytes_ -= held_for_game_.front().bytes.size();
    to_game(held_for_game_.front().bytes);
    held_for_game_.pop_front();
  }
}

// last_ticket_ runs on: after ticket 5 the next is 6, so a late answer to 5 matches nothing.
void QuerySequencer::clear() {
  queries_.clear();
  held_for_game_.clear();
  held_bytes_ = 0;
  waiting_ = 0;
}

}  // namespace didedudu
