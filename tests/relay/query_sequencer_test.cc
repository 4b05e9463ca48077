// The order of a link's client output around its queries, step by step:
// answers in the order of their lines whatever order they come in, bytes
// for the game behind the queries before them only, and nothing refused.
#include "relay/query_sequencer.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace didedudu {
namespace {

// A script of steps, blank-separated:
//   qN  query line N (its later bytes for the game wait for it)
//   kN  query line N typed key by key (nothing waits for it)
//   r:T a reply known at once, T
//   g:T bytes T for the game (sent at once when nothing holds them)
//   aN  the answer to query N comes: "aN;"
//   x   the client goes: everything is dropped
// After each step what may go is drained; the outcome is what reached
// the client and the game, in order.
struct Outcome {
  std::string client;
  std::string game;
  int waiting;
};

Outcome play(const std::string& script) {
  QuerySequencer seq;
  std::map<std::string, std::uint64_t> tickets;
  Outcome out;
  std::istringstream steps(script);
  std::string step;
  while (steps >> step) {
    const std::string arg = step.substr(step[1] == ':' ? 2 : 1);
    switch (step[0]) {
      case 'q':
      case 'k':
        tickets[arg] = seq.addQuery(/*holds_game=*/step[0] == 'q');
        break;
      case 'r':
        seq.addReply(arg + ";");
        break;
      case 'g':
        if (seq.holdsGame())
          seq.toGame(arg);
        else
          out.game += arg;
        break;
      case 'a': {
        QueryAnswer answer;
        answer.reply = "a" + arg + ";";
        seq.answered(tickets.at(arg), answer);
        break;
      }
      case 'x':
        seq.clear();
        break;
    }
    seq.drain([&](const QueryAnswer& a) { out.client += a.reply; },
              [&](std::string_view bytes) { out.game += bytes; });
  }
  out.waiting = seq.waiting();
  return out;
}

struct Case {
  const char* name;
  const char* script;
  const char* client;
  const char* game;
  int waiting;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"PlainBytesGoAtOnceWithNothingWaiting", "g:a g:b", "", "ab", 0},
    {"BytesWaitBehindTheQueryBeforeThem", "g:a q1 g:b g:c", "", "a", 1},
    {"AnswersComeInLineOrderWhateverOrderTheyArrive",
     "q1 g:b q2 g:c q3 g:d a3 a2", "", "", 1},
    {"EachBytesGoOnceTheQueriesBeforeThemAreAnswered",
     "q1 g:b q2 g:c q3 g:d a2 a1", "a1;a2;", "bc", 1},
    {"AllAnsweredAllSent", "q1 g:b q2 g:c a2 a1", "a1;a2;", "bc", 0},
    {"AKeyQueryHoldsNoBytes", "k1 g:typed a1", "a1;", "typed", 0},
    {"AKeyQueryStillWaitsItsTurnForTheClient", "q1 k2 g:b a2 a1", "a1;a2;", "b",
     0},
    {"AReplyKnownAtOnceWaitsBehindEarlierQueries", "q1 r:long a1", "a1;long;",
     "", 0},
    {"AReplyWithNothingBeforeItGoesAtOnce", "r:long", "long;", "", 0},
    {"AnAnswerAfterTheClientWentIsDropped", "q1 g:b x a1 g:c", "", "c", 0},
};

class QuerySequencerTest : public ::testing::TestWithParam<Case> {};

TEST_P(QuerySequencerTest, Plays) {
  const Case& c = GetParam();
  const Outcome out = play(c.script);
  EXPECT_EQ(out.client, c.client);
  EXPECT_EQ(out.game, c.game);
  EXPECT_EQ(out.waiting, c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuerySequencerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// Past the pause mark nothing is refused: every query gets its answer, in
// order, and the bytes between them follow in order too. full() says when
// the link must stop reading.
TEST(QuerySequencerBoundTest, ManyQueriesAreAllAnsweredAndFullSaysWhen) {
  QuerySequencer seq;
  std::vector<std::uint64_t> tickets;
  std::string want_client, want_game;
  for (int i = 0; i < 3 * QuerySequencer::kReadingPausesAt; ++i) {
    EXPECT_EQ(seq.full(1000), i >= QuerySequencer::kReadingPausesAt) << i;
    tickets.push_back(seq.addQuery(true));
    seq.toGame("g" + std::to_string(i));
    want_client += "a" + std::to_string(i);
    want_game += "g" + std::to_string(i);
  }
  EXPECT_TRUE(seq.full(1000));
  std::string client, game;
  // Answered last to first: nothing may go until the first is in.
  for (std::size_t i = tickets.size(); i-- > 0;) {
    QueryAnswer answer;
    answer.reply = "a" + std::to_string(i);
    seq.answered(tickets[i], answer);
    seq.drain([&](const QueryAnswer& a) { client += a.reply; },
              [&](std::string_view b) { game += b; });
    if (i > 0) {
      EXPECT_EQ(client, "");
    }
  }
  EXPECT_EQ(client, want_client);
  EXPECT_EQ(game, want_game);
  EXPECT_FALSE(seq.full(1000));
  EXPECT_FALSE(seq.holdsGame());
}

TEST(QuerySequencerBoundTest, HeldBytesFillItToo) {
  QuerySequencer seq;
  seq.addQuery(true);
  seq.toGame(std::string(99, 'x'));
  EXPECT_FALSE(seq.full(100));
  seq.toGame("y");
  EXPECT_TRUE(seq.full(100));
}

}  // namespace
}  // namespace didedudu
