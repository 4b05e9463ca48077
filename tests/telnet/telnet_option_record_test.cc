// The option record of a link: how the proxy answers the game while no
// client is linked, and what a client that takes over the link is sent
// and passes on, byte for byte.
#include "telnet/telnet_option_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/byte_text.h"
#include "telnet/mxp_negotiation.h"
#include "telnet/server_telnet_filter.h"
#include "telnet/stand_in_client.h"

namespace didedudu {
namespace {

using testing::bytes;

constexpr int kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
              kSb = 250, kSe = 240, kGa = 249, kEor = 239, kNop = 241;
constexpr int kEcho = 1, kSga = 3, kTtype = 24, kEorOpt = 25, kNaws = 31,
              kMsdp = 69, kGmcp = 201, kCharset = 42;

std::string cmd(int verb, int option) { return bytes({kIac, verb, option}); }
std::string sub(const std::string& body) {
  return bytes({kIac, kSb}) + body + bytes({kIac, kSe});
}
const std::string kNaws80x24 = sub(bytes({kNaws, 0, 80, 0, 24}));
const std::string kTtypeSend = sub(bytes({kTtype, 1}));
std::string ttypeIs(const std::string& name) {
  return sub(bytes({kTtype, 0}) + name);
}

// A game and a client that agreed on echo, SGA, EOR, window size,
// terminal type and GMCP, and the client refused MSDP; the client then
// left.
class KeptTelnet {
 public:
  KeptTelnet() {
    game(cmd(kWill, kEcho) + cmd(kWill, kSga) + cmd(kWill, kEorOpt) +
         cmd(kDo, kNaws) + cmd(kDo, kTtype) + cmd(kWill, kGmcp) +
         cmd(kWill, kMsdp) + "login: ");
    client(cmd(kDo, kEcho) + cmd(kDo, kSga) + cmd(kDo, kEorOpt) +
           cmd(kWill, kNaws) + kNaws80x24 + cmd(kWill, kTtype) +
           cmd(kDo, kGmcp) + cmd(kDont, kMsdp));
    game(kTtypeSend);
    client(ttypeIs("TINTIN") + "hero\r\n");
    leave();
  }
  void leave() {
    record.clientLeft();
    filter.recordTo(nullptr);
  }
  void newClient() {
    watch.startClient(/*took_over=*/true);
    filter.recordTo(&record);
  }
  // The game's bytes while a client is linked; what the client got.
  std::string game(const std::string& chunk) {
    std::string to_client, to_game;
    filter.feed(chunk, &to_client, &to_game);
    return to_client;
  }
  std::string client(const std::string& chunk) {
    std::string to_game;
    watch.feed(chunk, &to_game);
    return to_game;
  }
  // The game's bytes while no client is linked.
  void gameAlone(const std::string& chunk, std::string* kept,
                 std::string* answers) {
    std::string to_client, to_game;
    filter.feed(chunk, &to_client, &to_game);
    stand_in.feed(to_client, kept, answers);
    *answers = to_game + *answers;
  }

  TelnetOptionRecord record;
  MxpNegotiation mxp;
  ServerTelnetFilter filter{&mxp, &record};
  StandInClient stand_in{&record};
  ClientTelnetWatch watch{&record};
};

struct AloneCase {
  const char* name;
  std::string game_sends;
  std::string game_gets;
  std::string kept;
};
void PrintTo(const AloneCase& c, std::ostream* os) { *os << c.name; }

class StandInTest : public ::testing::TestWithParam<AloneCase> {};

TEST_P(StandInTest, AnswersTheGameAndKeepsItsText) {
  const AloneCase& c = GetParam();
  KeptTelnet t;
  std::string kept, answers;
  // Byte by byte too: nothing depends on how the stream is cut.
  t.gameAlone(c.game_sends, &kept, &answers);
  EXPECT_EQ(answers, c.game_gets);
  EXPECT_EQ(kept, c.kept);

  KeptTelnet split;
  std::string kept2, answers2;
  for (char ch : c.game_sends) {
    std::string k, a;
    split.gameAlone(std::string(1, ch), &k, &a);
    kept2 += k;
    answers2 += a;
  }
  EXPECT_EQ(answers2, c.game_gets);
  EXPECT_EQ(kept2, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandInTest,
    ::testing::Values(
        AloneCase{"repeats_of_agreed_options_get_silence",
                  cmd(kWill, kEcho) + cmd(kWill, kGmcp) + cmd(kDo, kNaws) +
                      cmd(kDo, kTtype),
                  "", ""},
        AloneCase{"options_never_agreed_are_refused",
                  cmd(kWill, 70) + cmd(kDo, kCharset) + cmd(kWill, kMsdp),
                  cmd(kDont, 70) + cmd(kWont, kCharset) + cmd(kDont, kMsdp),
                  ""},
        AloneCase{"refused_twice_is_refused_twice",
                  cmd(kWill, 70) + cmd(kWill, 70),
                  cmd(kDont, 70) + cmd(kDont, 70), ""},
        AloneCase{"echo_off_acknowledged_and_on_again",
                  cmd(kWont, kEcho) + "ok\r\n" + cmd(kWill, kEcho),
                  cmd(kDont, kEcho) + cmd(kDo, kEcho), "ok\r\n"},
        AloneCase{"window_size_off_and_on_again_with_the_last_size",
                  cmd(kDont, kNaws) + cmd(kDont, kNaws) + cmd(kDo, kNaws),
                  cmd(kWont, kNaws) + cmd(kWill, kNaws) + kNaws80x24, ""},
        AloneCase{"off_for_an_option_never_on_needs_no_answer",
                  cmd(kWont, 70) + cmd(kDont, kCharset), "", ""},
        AloneCase{"terminal_type_request_gets_the_last_answer",
                  kTtypeSend + kTtypeSend,
                  ttypeIs("TINTIN") + ttypeIs("TINTIN"), ""},
        AloneCase{"compression_refused_as_always", cmd(kWill, 86) + "x",
                  cmd(kDont, 86), "x"},
        AloneCase{"text_and_marks_kept_other_commands_dropped",
                  "hp 10>" + bytes({kIac, kGa}) + "a" + bytes({kIac, kIac}) +
                      "b\r\n" + bytes({kIac, kEor, kIac, kNop}) +
                      sub(bytes({kGmcp}) + "Char.Vitals {}") + "c",
                  "",
                  "hp 10>" + bytes({kIac, kGa}) + "a" + bytes({kIac, kIac}) +
                      "b\r\n" + bytes({kIac, kEor}) + "c"}),
    [](const ::testing::TestParamInfo<AloneCase>& info) {
      return info.param.name;
    });

// A client that names several terminal types in turn is stood in for in
// the same turn, its last type repeated.
TEST(StandInTest, TerminalTypesInTurn) {
  KeptTelnet t;
  t.client(ttypeIs("ANSI-256COLOR"));  // the game asked twice more
  t.client(ttypeIs("MTTS 2825"));
  t.leave();
  std::string kept, answers;
  t.gameAlone(kTtypeSend + kTtypeSend + kTtypeSend + kTtypeSend, &kept,
              &answers);
  EXPECT_EQ(answers, ttypeIs("TINTIN") + ttypeIs("ANSI-256COLOR") +
                         ttypeIs("MTTS 2825") + ttypeIs("MTTS 2825"));
}

struct TakeOverCase {
  const char* name;
  std::string while_away;  // the game's bytes while no client is linked
  std::string new_client_gets;
  std::string new_client_sends;
  std::string game_gets;
};
void PrintTo(const TakeOverCase& c, std::ostream* os) { *os << c.name; }

class TakeOverTest : public ::testing::TestWithParam<TakeOverCase> {};

const std::string kAllOn = cmd(kWill, kEcho) + cmd(kWill, kSga) +
                           cmd(kWill, kEorOpt) + cmd(kWill, kGmcp) +
                           cmd(kDo, kNaws) + cmd(kDo, kTtype);
const std::string kAnswersToAllOn = cmd(kDo, kEcho) + cmd(kDo, kSga) +
                                    cmd(kDo, kEorOpt) + cmd(kDo, kGmcp) +
                                    cmd(kWill, kNaws) + cmd(kWill, kTtype);
const std::string kSupportsSet =
    sub(bytes({kGmcp}) + "Core.Supports.Set [ \"Char 1\" ]");

TEST_P(TakeOverTest, NewClientIsBroughtUpToDate) {
  const TakeOverCase& c = GetParam();
  KeptTelnet t;
  std::string kept, answers;
  t.gameAlone(c.while_away, &kept, &answers);
  EXPECT_EQ(t.record.stateForNewClient(-1), c.new_client_gets);
  t.newClient();
  EXPECT_EQ(t.client(c.new_client_sends), c.game_gets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeOverTest,
    ::testing::Values(
        TakeOverCase{"agreed_answers_not_passed_again", "", kAllOn,
                     kAnswersToAllOn, ""},
        TakeOverCase{
            "text_between_the_answers", "", kAllOn,
            "look" + kAnswersToAllOn + "x" + kNaws80x24 + "y" +
                bytes({kIac, kIac}) + "z\r\n",
            "lookx" + kNaws80x24 + "y" + bytes({kIac, kIac}) + "z\r\n"},
        TakeOverCase{"new_information_passed_on", "", kAllOn,
                     kAnswersToAllOn + kNaws80x24 + kSupportsSet + "look\r\n",
                     kNaws80x24 + kSupportsSet + "look\r\n"},
        TakeOverCase{"refusal_of_an_option_on_passed_on", "", kAllOn,
                     cmd(kDo, kEcho) + cmd(kDont, kGmcp) + cmd(kWont, kNaws),
                     cmd(kDont, kGmcp) + cmd(kWont, kNaws)},
        TakeOverCase{"echo_off_while_away_not_offered", cmd(kWont, kEcho),
                     cmd(kWill, kSga) + cmd(kWill, kEorOpt) +
                         cmd(kWill, kGmcp) + cmd(kDo, kNaws) + cmd(kDo, kTtype),
                     cmd(kDo, kSga), ""},
        TakeOverCase{"requests_refused_while_away_never_offered",
                     cmd(kWill, 70) + cmd(kDo, kCharset) + cmd(kDont, kNaws),
                     cmd(kWill, kEcho) + cmd(kWill, kSga) +
                         cmd(kWill, kEorOpt) + cmd(kWill, kGmcp) +
                         cmd(kDo, kTtype),
                     // Its own offer of the window size is new to the game.
                     cmd(kWill, kNaws), cmd(kWill, kNaws)}),
    [](const ::testing::TestParamInfo<TakeOverCase>& info) {
      return info.param.name;
    });

// Options beyond the usual ones, agreed while a client was linked, reach
// the next client too: CHARSET the client performs, GMCP the game does.
TEST(TakeOverTest, EveryAgreedOptionReachesTheNextClient) {
  KeptTelnet t;
  t.newClient();
  EXPECT_EQ(t.client(kAnswersToAllOn), "");
  EXPECT_EQ(t.client(cmd(kWill, kCharset)), cmd(kWill, kCharset));
  EXPECT_EQ(t.game(cmd(kDo, kCharset)), cmd(kDo, kCharset));
  t.leave();
  EXPECT_EQ(t.record.stateForNewClient(-1), kAllOn + cmd(kDo, kCharset));
  // The stand-in agrees to it again, as that client would have.
  std::string kept, answers;
  t.gameAlone(cmd(kDont, kCharset) + cmd(kDo, kCharset), &kept, &answers);
  EXPECT_EQ(answers, cmd(kWont, kCharset) + cmd(kWill, kCharset));
}

// Later changes are the game's and the client's own business again.
TEST(TakeOverTest, LaterChangesPassBothWays) {
  KeptTelnet t;
  t.newClient();
  EXPECT_EQ(t.client(kAnswersToAllOn), "");
  EXPECT_EQ(t.game(cmd(kWont, kEcho)), cmd(kWont, kEcho));
  EXPECT_EQ(t.client(cmd(kDont, kEcho)), cmd(kDont, kEcho));
  EXPECT_EQ(t.game(cmd(kWill, kEcho)), cmd(kWill, kEcho));
  EXPECT_EQ(t.client(cmd(kDo, kEcho)), cmd(kDo, kEcho));
  // And once agreed again, a repeat stays with the proxy.
  EXPECT_EQ(t.client(cmd(kDo, kEcho)), "");
}

// The first client of a link is followed, never filtered: every byte it
// sends reaches the game as it came.
TEST(TakeOverTest, FirstClientPassesEverything) {
  TelnetOptionRecord record;
  ClientTelnetWatch watch(&record);
  watch.startClient(/*took_over=*/false);
  std::string to_game;
  const std::string all = kAnswersToAllOn + kAnswersToAllOn + kNaws80x24 + "a" +
                          bytes({kIac, kIac}) + "b\r\n";
  for (char ch : all) watch.feed(std::string(1, ch), &to_game);
  EXPECT_EQ(to_game, all);
}

}  // namespace
}  // namespace didedudu
