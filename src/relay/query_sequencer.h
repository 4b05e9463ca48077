// The order of one link's client output while its queries are answered on
// another thread.
#ifndef DIDEDUDU_RELAY_QUERY_SEQUENCER_H_
#define DIDEDUDU_RELAY_QUERY_SEQUENCER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "relay/query_runner.h"

namespace didedudu {

// Answers reach the client in the order of their lines, and what the
// client sends the game after a query line waits until that query is
// answered; bytes that wait behind nothing go at once. Every query line it
// is given is answered in its turn: nothing is refused. What bounds it is
// the link, which stops reading the client while full() and so adds at
// most what one receive brings beyond it.
//
// A value without I/O or threads: the link feeds it in the order of the
// client's bytes and hands what may go to its sockets. UI thread.
class QuerySequencer {
 public:
  // While this many queries wait, the client is not read.
  static constexpr int kReadingPausesAt = 16;

  // A query line in its turn; returns the ticket its answer comes with.
  // `holds_game`: the client's bytes for the game after it wait for its
  // answer (not for a line typed key by key, whose keys went already).
  std::uint64_t addQuery(bool holds_game);
  // A reply known at once (a line too long to be looked at), in its turn.
  void addReply(std::string reply);
  // Whether bytes for the game must wait (toGame) rather than go now.
  bool holdsGame() const { return !held_for_game_.empty(); }
  // Bytes for the game, behind the queries before them. Only while
  // holdsGame().
  void toGame(std::string_view bytes);
  // The answer to `ticket`. One for a ticket this sequencer no longer
  // holds (cleared since) is dropped.
  void answered(std::uint64_t ticket, QueryAnswer answer);

  // Hands over what no longer waits, in order: each answer to `to_client`,
  // then the bytes for the game to `to_game`.
  void drain(const std::function<void(const QueryAnswer&)>& to_client,
             const std::function<void(std::string_view)>& to_game);

  // Queries whose answer has not come.
  int waiting() const { return waiting_; }
  // Whether the client must not be read now: kReadingPausesAt queries
  // wait, or `bound` bytes for the game wait behind them.
  bool full(std::size_t bound) const {
    return waiting_ >= kReadingPausesAt || held_bytes_ >= bound;
  }
  // The client has gone: everything is dropped, answers still to come
  // too.
  void clear();

 private:
  struct Query {
    std::uint64_t ticket;
    bool answered;
    QueryAnswer answer;
  };
  // Client output for the game: a step with a ticket waits for that
  // query's answer, one without (0) is bytes.
  struct GameStep {
    std::uint64_t ticket;
    std::string bytes;
  };

  std::deque<Query> queries_;  // in the order of their lines
  std::deque<GameStep> held_for_game_;
  std::size_t held_bytes_ = 0;  // the bytes in held_for_game_
  int waiting_ = 0;
  std::uint64_t last_ticket_ = 0;
};

}  // namespace didedudu

#endif  // DIDEDUDU_RELAY_QUERY_SEQUENCER_H_
