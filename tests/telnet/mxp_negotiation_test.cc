// The MXP negotiation of a link, through the relay: what the client and
// the game see of option 91, which form the replies take, and the note
// that tells it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/byte_text.h"
#include "support/relay_test_harness.h"

namespace didedudu {
namespace {

using testing::RelayHarness;

using testing::bytes;

// The four verbs for option 91, each as IAC, verb, option. WILL and WONT come from the game's side
// or from the proxy in its place, DO and DONT from the client or from the proxy answering for it.
const std::string kWill = bytes({255, 251, 91});
const std::string kWont = bytes({255, 252, 91});
const std::string kDo = bytes({255, 253, 91});
const std::string kDont = bytes({255, 254, 91});
// An empty subnegotiation of option 91, which switches MXP on. The proxy sends it itself when the
// client agrees and no offer of the game is waiting.
const std::string kStart = bytes({255, 250, 91, 255, 240});
const std::string kBanner = "Welcome\r\n";

// When the game offers, measured against the client's answer and not against the proxy's offer,
// which comes first in the cases with mxp on.
enum class GameOffers { kNever, kFirst, kAfter };
enum class ClientSays { kDo, kDont, kNothing };

struct NegotiationCase {
  const char* name;
  bool mxp;
  GameOffers game;
  ClientSays client;
  std::string client_sees;  // before the reply to "item yeti"
  // Negotiation bytes alone. The test compares it before and after the query, as the query line
  // must not reach the game.
  std::string game_sees;
  // With mxp on, a client that stays silent still counts as accepting: only its DONT makes the
  // replies plain.
  bool mxp_reply;
};

void PrintTo(const NegotiationCase& c, std::ostream* os) { *os << c.name; }

// Silence falls out of the switch to the empty string. With no default label, a compiler can warn
// when a new enumerator is left out.
std::string answer(ClientSays says) {
  switch (says) {
    case ClientSays::kDo:
      return kDo;
    case ClientSays::kDont:
      return kDont;
    case ClientSays::kNothing:
      break;
  }
  return "";
}

class MxpNegotiationTest : public ::testing::TestWithParam<NegotiationCase> {};

// The game sends its banner with an offer before or after the client's
// answer (or its banner alone), then the player asks a query.
TEST_P(MxpNegotiationTest, BytesOnBothSidesAndReplyForm) {
  const NegotiationCase& c = GetParam();
  RelayHarness h;
  // Must be set before the link is made, because the offer goes out when the link starts.
  h.settings.mxp = c.mxp;
  ASSERT_TRUE(h.start());
  RelayHarness::Link link = h.connect();
  ASSERT_TRUE(link.client && link.game);
  // For kNever the offer is empty, so the banner goes alone.
  const std::string offer = c.game == GameOffers::kNever ? "" : kWill;
  if (c.game == GameOffers::kFirst) h.gameSends(link, kBanner + offer);
  if (c.client != ClientSays::kNothing) h.clientSends(link, answer(c.client));
  // Either this line or the one for kFirst sends the banner, not both. For kNever it follows the
  // client's answer, which is why the table has kStart before kBanner in OnGameNeverClientDo.
  if (c.game != GameOffers::kFirst) h.gameSends(link, kBanner + offer);
  EXPECT_EQ(link.client->sent, c.client_sees);
  EXPECT_EQ(link.game->sent, c.game_sees);

  h.clientSends(link, "item yeti\r\n");
  // One query, so one entry. The harness's answer text is the same in both forms, so the form has
  // to be checked here and not in the client's bytes.
  EXPECT_EQ(h.reply_forms, std::vector<bool>{c.mxp_reply});
  EXPECT_EQ(link.client->sent, c.client_sees + "answer(yeti)\n");
  EXPECT_EQ(link.game->sent, c.game_sees);
  std::vector<std::string> notes;
  // Other kinds of notes are passed over. A plain link is noted as well, so one entry is expected
  // for "off" too.
  for (const auto& [kind, detail] : h.ui.notes())
    if (kind == RelayNote::kMxpReplies) notes.push_back(detail);
  EXPECT_EQ(notes, std::vector<std::string>{c.mxp_reply ? "on" : "off"});
}

// Two settings, three times of offering and three client answers make the 18 rows. Take
// OnGameFirstClientDo: the client sees one WILL, the proxy's, as the game's is held back; its DO
// then goes to the game, and no kStart appears because starting is left to the game. In
// OnGameNeverClientDo the same DO stays with the proxy, which sends kStart.
INSTANTIATE_TEST_SUITE_P(
    Table, MxpNegotiationTest,
    ::testing::Values(
        // The proxy offers; the client's answer is the proxy's alone.
        NegotiationCase{"OnGameNeverClientDo", true, GameOffers::kNever,
                        ClientSays::kDo, kWill + kStart + kBanner, "", true},
        NegotiationCase{"OnGameNeverClientDont", true, GameOffers::kNever,
                        ClientSays::kDont, kWill + kBanner, "", false},
        NegotiationCase{"OnGameNeverClientSilent", true, GameOffers::kNever,
                        ClientSays::kNothing, kWill + kBanner, "", true},
        // The game's offer waits for the client's answer to the proxy's,
        // and gets it; the game starts MXP itself.
        NegotiationCase{"OnGameFirstClientDo", true, GameOffers::kFirst,
                        ClientSays::kDo, kWill + kBanner, kDo, true},
        NegotiationCase{"OnGameFirstClientDont", true, GameOffers::kFirst,
                        ClientSays::kDont, kWill + kBanner, kDont, false},
        NegotiationCase{"OnGameFirstClientSilent", true, GameOffers::kFirst,
                        ClientSays::kNothing, kWill + kBanner, "", true},
        // The client has settled the option: the proxy answers the game.
        NegotiationCase{"OnGameAfterClientDo", true, GameOffers::kAfter,
                        ClientSays::kDo, kWill + kStart + kBanner, kDo, true},
        NegotiationCase{"OnGameAfterClientDont", true, GameOffers::kAfter,
                        ClientSays::kDont, kWill + kBanner, kDont, false},
        NegotiationCase{"OnGameAfterClientSilent", true, GameOffers::kAfter,
                        ClientSays::kNothing, kWill + kBanner, "", true},
        // With mxp off every byte passes as it came; replies are plain.
        NegotiationCase{"OffGameNeverClientDo", false, GameOffers::kNever,
                        ClientSays::kDo, kBanner, kDo, false},
        NegotiationCase{"OffGameNeverClientDont", false, GameOffers::kNever,
                        ClientSays::kDont, kBanner, kDont, false},
        NegotiationCase{"OffGameNeverClientSilent", false, GameOffers::kNever,
                        ClientSays::kNothing, kBanner, "", false},
        NegotiationCase{"OffGameFirstClientDo", false, GameOffers::kFirst,
                        ClientSays::kDo, kBanner + kWill, kDo, false},
        NegotiationCase{"OffGameFirstClientDont", false, GameOffers::kFirst,
                        ClientSays::kDont, kBanner + kWill, kDont, false},
        NegotiationCase{"OffGameFirstClientSilent", false, GameOffers::kFirst,
                        ClientSays::kNothing, kBanner + kWill, "", false},
        NegotiationCase{"OffGameAfterClientDo", false, GameOffers::kAfter,
                        ClientSays::kDo, kBanner + kWill, kDo, false},
        NegotiationCase{"OffGameAfterClientDont", false, GameOffers::kAfter,
                        ClientSays::kDont, kBanner + kWill, kDont, false},
        NegotiationCase{"OffGameAfterClientSilent", false, GameOffers::kAfter,
                        ClientSays::kNothing, kBanner + kWill, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

class MxpLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before connect, or there would be no offer and the assertion on kWill would fail.
    h.settings.mxp = true;
    ASSERT_TRUE(h.start());
    link = h.connect();
    ASSERT_TRUE(link.client && link.game);
    ASSERT_EQ(link.client->sent, kWill) << "the offer comes first";
    // The tests below compare only what the client gets after the offer. A failed assertion in
    // SetUp keeps the test body from running, so link is usable there.
    link.client->sent.clear();
  }
  // The whole list since the harness was made, not the notes since the last call; expected lists
  // therefore grow, from "on" to "on", "off".
  std::vector<std::string> mxpNotes() {
    std::vector<std::string> notes;
    for (const auto& [kind, detail] : h.ui.notes())
      if (kind == RelayNote::kMxpReplies) notes.push_back(detail);
    return notes;
  }
  RelayHarness h;
  RelayHarness::Link link;
};

TEST_F(MxpLinkTest, TheGamesStartAndMxpTextPassUnchanged) {
  h.gameSends(link, kWill);
  h.clientSends(link, kDo);
  // The trailing kWill is three bytes, so taking three off the end leaves just what should pass.
  // The kStart in front is the game's own and is not to be dropped or doubled.
  const std::string game_mxp =
      kStart + "\x1b[1z<send \"look\">a door</send>\r\n" + kWill;
  h.gameSends(link, game_mxp);
  EXPECT_EQ(link.client->sent, game_mxp.substr(0, game_mxp.size() - 3))
      << "everything but the repeated offer";
  EXPECT_EQ(link.game->sent, kDo) << "one answer for two offers";
}

TEST_F(MxpLinkTest, AnAnswerInPiecesAndBeforeALineInOneChunk) {
  // IAC and DO without the option. The proxy has to wait for the third byte, and then find the two
  // lines behind it in the same chunk.
  h.clientSends(link, kDo.substr(0, 2));
  h.clientSends(link, kDo.substr(2) + "item yeti\r\nlook\r\n");
  EXPECT_EQ(link.client->sent, kStart + "answer(yeti)\n")
      << "the start comes before the reply";
  EXPECT_EQ(link.game->sent, "look\r\n");
  EXPECT_EQ(h.reply_forms, std::vector<bool>{true});
}

TEST_F(MxpLinkTest, AClientThatTurnsMxpOffLaterGetsPlainReplies) {
  h.gameSends(link, kWill);
  h.clientSends(link, kDo);  // the game's MXP is on now
  h.clientSends(link, "item a\r\n");
  // The game had agreed to MXP, so the DONT does two things: the proxy answers the client with
  // WONT at once, and the game gets the DONT. The game's own WONT, two steps on, would be a second
  // answer and is kept back.
  h.clientSends(link, kDont);
  h.clientSends(link, "item b\r\n");
  h.gameSends(link, kWont);  // the game's acknowledgement
  EXPECT_EQ(link.client->sent, "answer(a)\n" + kWont + "answer(b)\n")
      << "the proxy answers the client; the game's WONT is not repeated";
  EXPECT_EQ(link.game->sent, kDo + kDont);
  EXPECT_EQ(h.reply_forms, (std::vector<bool>{true, false}));
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on"}))
      << "one note a second at most";
  // The "off" came within a second of "on" and was put off; moving the clock by the period lets it
  // out.
  h.threads.advance(RelayLink::kMxpNotePeriod);
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on", "off"}))
      << "the form at the second's end";
  // And back on: the proxy offers again, and starts MXP.
  h.clientSends(link, kDo);
  h.clientSends(link, "item c\r\n");
  // The game's MXP is off by now, so the proxy offers and starts it alone. There was no kStart
  // before "answer(a)", because then the game had offered and the start was its affair.
  EXPECT_EQ(link.client->sent, "answer(a)\n" + kWont + "answer(b)\n" + kWill +
                                   kStart + "answer(c)\n");
  EXPECT_EQ(h.reply_forms, (std::vector<bool>{true, false, true}));
}

TEST_F(MxpLinkTest, AGameThatTurnsMxpOffIsAnsweredAndRepliesStayMxp) {
  // The DO comes before the game has offered, so the proxy sends kStart itself. When the game then
  // offers, the proxy answers DO from what it knows, without asking the client again.
  h.clientSends(link, kDo);
  h.gameSends(link, kWill);
  // The proxy answers the WONT with DONT and takes it out of the stream, leaving "plain now". The
  // client is not told, as it still has MXP with the proxy, and the replies stay in that form.
  h.gameSends(link, kWont + "plain now\r\n");
  h.clientSends(link, "item a\r\n");
  EXPECT_EQ(link.client->sent, kStart + "plain now\r\nanswer(a)\n");
  EXPECT_EQ(link.game->sent, kDo + kDont);
  EXPECT_EQ(h.reply_forms, std::vector<bool>{true});
}

TEST_F(MxpLinkTest, TheSettingStillRulesForAClientThatHasNotRefused) {
  h.clientSends(link, kDo);
  // The setting is looked at for each reply, so "item a" is plain at once, although the client's
  // DO still stands.
  h.settings.mxp = false;  // the Settings dialog, in the middle of a link
  h.clientSends(link, "item a\r\n");
  h.settings.mxp = true;  // the offer was made when the link started
  h.clientSends(link, "item b\r\n");
  EXPECT_EQ(h.reply_forms, (std::vector<bool>{false, true}));
  h.threads.advance(RelayLink::kMxpNotePeriod);
  // The form went on, off and on within the second. At its end it equals the last one noted, so no
  // further note is due.
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on"}))
      << "on again when the second ended";
}

TEST(MxpSettingTest, TurnedOnInALinkAppliesFromTheNextLink) {
  RelayHarness h;
  ASSERT_TRUE(h.start());
  RelayHarness::Link link = h.connect();
  ASSERT_TRUE(link.client && link.game);
  // The setting alone is not enough: a client that was offered nothing has not been asked, so its
  // replies stay plain until a link that begins with the offer.
  h.settings.mxp = true;  // no offer was made to this client
  h.clientSends(link, "item a\r\n");
  EXPECT_EQ(h.reply_forms, std::vector<bool>{false});
  EXPECT_EQ(link.client->sent, "answer(a)\n");

  h.endLink(link);
  RelayHarness::Link next = h.connect();
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, kWill) << "the next link is offered MXP";
  h.clientSends(next, kDo);
  h.clientSends(next, "item b\r\n");
  // The harness keeps the forms over both links; the first entry is from the old one.
  EXPECT_EQ(h.reply_forms, (std::vector<bool>{false, true}));
}

TEST_F(MxpLinkTest, AFlappingClientGetsOneNoteASecond) {
  // The clock stands still here, so 2000 changes of form fall into one second, and the first of
  // them has used up its note.
  for (int i = 0; i < 1000; ++i) {
    h.clientSends(link, kDo);
    h.clientSends(link, kDont);
  }
  // Leaves the client on "on", the form already noted, so the end of the second has nothing to
  // tell.
  h.clientSends(link, kDo);
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on"}));
  h.threads.advance(RelayLink::kMxpNotePeriod);
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on"}))
      << "the form at the second's end is the one noted last";
  // A real change this time, and the advance after it covers the wait whether the note comes at
  // once or at the end of a period.
  h.clientSends(link, kDont);
  h.threads.advance(RelayLink::kMxpNotePeriod);
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"on", "off"}));
}

TEST_F(MxpLinkTest, ACharacterModeClientRefusesBetweenKeys) {
  h.clientSends(link, bytes({255, 253, 3}));  // DO SGA: key by key
  for (const std::string key : {"i", "t", "e", "m", " ", "x"})
    h.clientSends(link, key);
  // Falls between the last key and Enter. It must neither end nor spoil the collected keys, and it
  // is not passed on, since the game never offered MXP.
  h.clientSends(link, kDont);
  h.clientSends(link, "\r\n");
  EXPECT_EQ(link.game->sent, bytes({255, 253, 3}) + "item x\r\n");
  // The collected line ends in CR alone, though the client sent CR LF and the game got both.
  EXPECT_EQ(h.processed, std::vector<std::string>{"item x\r"});
  // The refusal came before Enter, so it already holds for the reply to this line.
  EXPECT_EQ(h.reply_forms, std::vector<bool>{false});
}

TEST_F(MxpLinkTest, EachLinkNegotiatesAfresh) {
  // Refused on the first link; if that carried over, the second client would get no offer.
  h.clientSends(link, kDont);
  h.endLink(link);
  RelayHarness::Link next = h.connect("127.0.0.1:50001");
  ASSERT_TRUE(next.client && next.game);
  EXPECT_EQ(next.client->sent, kWill);
  h.clientSends(next, kDo + "item a\r\n");
  EXPECT_EQ(next.client->sent, kWill + kStart + "answer(a)\n");
  // The test does not move the clock between the two notes, so the limit of one a second does not
  // reach over from the old link to the new one.
  EXPECT_EQ(mxpNotes(), (std::vector<std::string>{"off", "on"}));
}

}  // namespace
}  // namespace didedudu
