// Client input as lines: several lines in one packet, a line over several
// packets, telnet commands within a line, the line bound, and the key
// strokes of a client in character mode.
#include "telnet/line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/command_words.h"
#include "support/byte_text.h"

namespace didedudu {
namespace {

using testing::bytes;

const std::string kDoSga = bytes({255, 253, 3});  // character mode

// What the relay makes of the pieces: every query line answered (recorded),
// every other line forwarded.
struct Outcome {
  // Query texts without their line ends, and "<too long>" for a dropped line, in the order they
  // came.
  std::vector<std::string> answered;
  // Lines gathered from key strokes. Their bytes reach the game in other pieces, so they are not
  // added to to_game.
  std::vector<std::string> key_lines;
  // Includes marks such as <mxp 253> and <asked 86> at the place where those pieces came.
  std::string to_game;
  bool operator==(const Outcome& o) const {
    return answered == o.answered && key_lines == o.key_lines &&
           to_game == o.to_game;
  }
};

// PrintToString escapes CR, NUL and telnet bytes, so a failed comparison can be read.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "answered {";
  for (const std::string& a : o.answered) os << ::testing::PrintToString(a);
  os << "} key lines {";
  for (const std::string& k : o.key_lines) os << ::testing::PrintToString(k);
  return os << "} to game " << ::testing::PrintToString(o.to_game);
}

// Plays the relay: feeds each chunk, handles the resulting pieces at once, and calls finish only
// with `end`. Without `end`, text still held after the last chunk is missing from the outcome, so
// "ite" alone would give nothing.
Outcome run(const std::vector<std::string>& chunks, bool end = false,
            const ProxySettings& settings = ProxySettings()) {
  LineAssembler lines;
  Outcome outcome;
  std::vector<ClientPiece> pieces;
  // Decided here again, by the words alone, to check the assembler's kinds.
  auto isQuery = [&](const std::string& line) {
    // `setting` is a pointer to a member of ProxySettings, so the words compared are those of the
    // given settings.
    for (const CommandWord& w : kCommandWords)
      if (beginsWithWord(line, settings.*w.setting)) return true;
    return false;
  };
  // Gives an empty string for a command not in the table; the prefix expected below is then a lone
  // blank, which does not match a real word.
  auto wordOf = [&](const ClientPiece& p) {
    for (const CommandWord& w : kCommandWords)
      if (w.command == p.command) return settings.*w.setting;
    return std::string();
  };
  // Empties the vector after handling it, so that no piece is counted again after the next feed.
  auto relay = [&] {
    for (const ClientPiece& p : pieces) {
      switch (p.kind) {
        case ClientPiece::Kind::kForward:
          outcome.to_game += p.bytes;
          break;
        case ClientPiece::Kind::kLine:
          EXPECT_FALSE(isQuery(p.bytes)) << p.bytes;
          outcome.to_game += p.bytes;
          break;
        case ClientPiece::Kind::kQuery: {
          EXPECT_TRUE(isQuery(p.bytes)) << p.bytes;
          // argument_at is the offset just after the word and its blank: 5 for "item yeti", whose
          // first 5 bytes must be "item ".
          EXPECT_EQ(p.bytes.substr(0, p.argument_at), wordOf(p) + " ");
          // Answers depend on the text, not on how its line ended.
          std::string text = p.bytes;
          // Takes off CR, LF and NUL in any mix, so "item yeti" is recorded the same after CR LF,
          // CR NUL or a lone LF.
          while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                                   text.back() == '\0'))
            text.pop_back();
          outcome.answered.push_back(text);
          break;
        }
        case ClientPiece::Kind::kKeyLine:
        case ClientPiece::Kind::kKeyQuery:
          // Tested both ways: a query marked as a plain key line fails, and so does the reverse.
          EXPECT_EQ(p.kind == ClientPiece::Kind::kKeyQuery, isQuery(p.bytes))
              << p.bytes;
          outcome.key_lines.push_back(p.bytes);
          break;
        case ClientPiece::Kind::kMxpOption:
          // Marked, to show where it stands among the other bytes; a piece
          // that is not IAC verb MXP shows as such.
          outcome.to_game +=
              p.bytes.size() == 3
                  ? "<mxp " + std::to_string(p.bytes[1] & 0xff) + ">"
                  : "<mxp piece of " + std::to_string(p.bytes.size()) + ">";
          break;
        // IAC DO 86 shows as <asked 86>; a piece longer than three bytes ends in " ?>" and so
        // fails the comparison. The mask with 0xff keeps a byte above 127 from printing as
        // negative where char is signed.
        case ClientPiece::Kind::kCompressionAsked:
          outcome.to_game += "<asked " + std::to_string(p.bytes[2] & 0xff) +
                             (p.bytes.size() == 3 ? ">" : " ?>");
          break;
        case ClientPiece::Kind::kTooLong:
          outcome.answered.push_back("<too long>");
          break;
      }
    }
    pieces.clear();
  };
  for (const std::string& chunk : chunks) {
    // `true` lets the assembler hold and collect; the password test below passes false here.
    lines.feed(chunk, true, settings, &pieces);
    relay();
  }
  // finish gives up what is still held: "item ye" then goes to the game as it stands, because no
  // line end made it a query.
  if (end) {
    lines.finish(&pieces);
    relay();
  }
  return outcome;
}

struct LineCase {
  const char* name;
  std::vector<std::string> chunks;
  Outcome want;
  bool end = false;  // the client's input ends after the chunks
};

// Without this gtest would print the raw bytes of the struct as the parameter.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineCaseTest : public ::testing::TestWithParam<LineCase> {};

// The chunks are fed exactly as listed, each standing for one packet, because in character mode
// the packet borders matter: "n" with its CR LF in one packet is a line, but "a" followed by a
// separate CR is a key line.
TEST_P(LineCaseTest, AnswersAndForwards) {
  EXPECT_EQ(run(GetParam().chunks, GetParam().end), GetParam().want);
}

// Each `want` reads as answers, key lines, then bytes for the game. Text is held only while it can
// still become a query: "loo" goes on at once because its third letter rules out "loads ", and
// "items" fails at its fifth letter, where a blank is needed. A command inside a held word, as in
// "ite" IAC WILL 24 "m x", ends its chance to be a query, and the parts go on in their order. In
// character mode single keys go to the game at once, and the finished line comes again as a key
// line ended by CR alone.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineCaseTest,
    ::testing::Values(
        LineCase{"QueryThenLineInOnePacket",
                 {"item yeti\r\nlook\r\n"},
                 {{"item yeti"}, {}, "look\r\n"}},
        LineCase{"LineThenQueryInOnePacket",
                 {"look\r\nitem yeti\r\n"},
                 {{"item yeti"}, {}, "look\r\n"}},
        LineCase{
            "QueriesBetweenGameLines",
            {"say a\nqeq where ac>1\nsay b\ndetails x\npops y\n"},
            {{"qeq where ac>1", "details x", "pops y"}, {}, "say a\nsay b\n"}},
        LineCase{"QuerySplitOverPackets",
                 {"it", "em ye", "ti\r", "\n", "look\r\n"},
                 {{"item yeti"}, {}, "look\r\n"}},
        LineCase{"LineEndsKeptAsSent",
                 {"a\rb\nc\r\nd" + std::string("\r\0", 2) + "e\n"},
                 {{}, {}, "a\rb\nc\r\nd" + std::string("\r\0", 2) + "e\n"}},
        LineCase{"CrNulEndsAQuery",
                 {"loads troll" + std::string("\r\0", 2) + "x\n"},
                 {{"loads troll"}, {}, "x\n"}},
        LineCase{"TextThatCannotBeAQueryIsNotHeld", {"loo"}, {{}, {}, "loo"}},
        LineCase{"TheWordWithoutItsBlankIsNoQuery",
                 {"items\r\n", "Item x\r\n"},
                 {{}, {}, "items\r\nItem x\r\n"}},
        LineCase{"NegotiationBetweenLinesGoesAtOnce",
                 {"item x\n" + bytes({255, 250, 31, 0, 80, 0, 24, 255, 240}),
                  "item y\n"},
                 {{"item x", "item y"},
                  {},
                  bytes({255, 250, 31, 0, 80, 0, 24, 255, 240})}},
        LineCase{"NegotiationInsideAHeldLineKeepsTheOrder",
                 {"ite" + bytes({255, 251, 24}) + "m x\n"},
                 {{}, {}, "ite" + bytes({255, 251, 24}) + "m x\n"}},
        LineCase{"EscapedByte255IsText",
                 {"item a" + bytes({255}), bytes({255}) + "b\n"},
                 {{"item a" + bytes({255, 255}) + "b"}, {}, ""}},
        LineCase{"HeldTextGoesOnWhenInputEnds",
                 {"item ye"},
                 {{}, {}, "item ye"},
                 true},
        LineCase{"KeyStrokesOfACharacterModeClient",
                 {kDoSga, "i", "t", "e", "m", " ", "x", std::string("\r\0", 2),
                  "l", "\r\n"},
                 {{},
                  {"item x\r", "l\r"},
                  kDoSga + "item x" + std::string("\r\0", 2) + "l\r\n"}},
        LineCase{"ShortLineOfACharacterModeClientIsALine",
                 {kDoSga, "n\r\n", "item y\r\n"},
                 {{"item y"}, {}, kDoSga + "n\r\n"}},
        LineCase{"EnterAloneThenItsNul",
                 {kDoSga, "a", "\r", std::string("\0", 1), "b", "\r"},
                 {{},
                  {"a\r", "b\r"},
                  kDoSga + "a\r" + std::string("\0", 1) + "b\r"}},
        LineCase{"DontSgaEndsCharacterMode",
                 {kDoSga, bytes({255, 254, 3}), "i", "tem z\n"},
                 {{"item z"}, {}, kDoSga + bytes({255, 254, 3})}},
        LineCase{"MxpAnswerIsAPieceOfItsOwn",
                 {bytes({255, 253, 91}) + "look\n" + bytes({255, 254, 91})},
                 {{}, {}, "<mxp 253>look\n<mxp 254>"}},
        LineCase{"MxpAnswerSplitOverPackets",
                 {bytes({255}), bytes({254}), bytes({91}) + "item a\n"},
                 {{"item a"}, {}, "<mxp 254>"}},
        LineCase{"MxpAnswerInsideAHeldLineKeepsTheOrder",
                 {"ite" + bytes({255, 253, 91}) + "m x\n"},
                 {{}, {}, "ite<mxp 253>m x\n"}},
        LineCase{"MxpAnswerOfACharacterModeClient",
                 {kDoSga, "a", bytes({255, 254, 91}), "\r\n"},
                 {{}, {"a\r"}, kDoSga + "a<mxp 254>\r\n"}},
        LineCase{
            "MxpSubnegotiationAndOtherOptionsAreForwarded",
            {bytes({255, 251, 91, 255, 250, 91, 1, 255, 240, 255, 253, 90})},
            {{},
             {},
             "<mxp 251>" + bytes({255, 250, 91, 1, 255, 240, 255, 253, 90})}},
        // A client's DO for compression is the relay's to answer; its
        // other verbs of those options go on.
        LineCase{"CompressionAskedIsAPieceOfItsOwn",
                 {bytes({255, 253, 85, 255, 253}), bytes({86}) + "lo",
                  "ok\n" + bytes({255, 253, 87, 255, 254, 86, 255, 251, 86})},
                 {{},
                  {},
                  "<asked 85><asked 86>look\n<asked 87>" +
                      bytes({255, 254, 86, 255, 251, 86})}},
        LineCase{"AnIacAndVerbLeftAtTheEndGoOn",
                 {"item a\n", bytes({255, 253})},
                 {{"item a"}, {}, bytes({255, 253})},
                 true},
        LineCase{"AnIacLeftAfterHeldTextGoesOnAfterIt",
                 {"item b" + bytes({255})},
                 {{}, {}, "item b" + bytes({255})},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts the sequences sent by function and arrow keys, such as ESC [15~ and ESC O A. In the rows
// below they reach the game whole but leave nothing in the key line; a CR inside an unfinished one
// still ends the line.
const std::string kEsc = "\x1b";

// Key strokes are collected as the game's line editor takes them, and
// still reach the game at once, as typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineCaseTest,
    ::testing::Values(
        LineCase{"DeleteErasesTheLastKey",
                 {kDoSga, "i", "t", "e", "n", "\x7f", "m", " ", "y", "\r"},
                 {{}, {"item y\r"}, kDoSga + "iten\x7fm y\r"}},
        LineCase{"BackspaceErasesTheLastKey",
                 {kDoSga, "i", "x", "\b", "tem y", "\r\n"},
                 {{}, {"item y\r"}, kDoSga + "ix\btem y\r\n"}},
        LineCase{"ErasingMoreThanWasTypedStopsAtNothing",
                 {kDoSga, "a", "\x7f", "\x7f", "b", "\r"},
                 {{}, {"b\r"}, kDoSga + "a\x7f\x7f" + "b\r"}},
        LineCase{"CtrlUErasesTheLine",
                 {kDoSga, "l", "o", "o", "k", "\x15", "i", "tem a", "\r"},
                 {{}, {"item a\r"}, kDoSga + "look\x15item a\r"}},
        LineCase{"AFunctionKeyAmongKeysIsSkipped",
                 {kDoSga, "i", "t", kEsc + "[15~", "e", "m", " ", "x", "\r"},
                 {{}, {"item x\r"}, kDoSga + "it" + kEsc + "[15~em x\r"}},
        LineCase{"AFunctionKeyBeforeTheKeysIsSkipped",
                 {kDoSga, kEsc + "[15~", "i", "t", "em x", "\r"},
                 {{}, {"item x\r"}, kDoSga + kEsc + "[15~item x\r"}},
        LineCase{
            "AnArrowKeySplitOverPacketsIsSkipped",
            {kDoSga, "a", kEsc, "O", "A", "b", kEsc + "[", "1;5", "D", "\r"},
            {{}, {"ab\r"}, kDoSga + "a" + kEsc + "OAb" + kEsc + "[1;5D\r"}},
        LineCase{"APasteAmongKeysIsPartOfTheLine",
                 {kDoSga, "i", "t", "em yeti", "\r"},
                 {{}, {"item yeti\r"}, kDoSga + "item yeti\r"}},
        LineCase{"APasteOfLinesAmongKeysGivesEachLine",
                 {kDoSga, "i", "tem a\r\nlook\r\nx"},
                 {{}, {"item a\r", "look\r"}, kDoSga + "item a\r\nlook\r\nx"}},
        LineCase{"KeysTypedTogetherAreAllCollected",
                 {kDoSga, "it", "em", " z", "\r"},
                 {{}, {"item z\r"}, kDoSga + "item z\r"}},
        LineCase{"AnEscapeCutShortByEnterEndsTheLine",
                 {kDoSga, "a", kEsc + "[", "\r", "b", "\r"},
                 {{}, {"a\r", "b\r"}, kDoSga + "a" + kEsc + "[\rb\r"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line client's stream gives the same answers and the same bytes for the
// game however it is cut into packets.
TEST(LineAssemblerSplits, EveryCutGivesTheSameResult) {
  // The cuts fall within command words, between CR and LF or NUL, between the two 255 bytes of an
  // escaped one, and inside three-byte commands. None of the streams turns character mode on, so
  // even single bytes must be treated as a line client's input.
  const std::string streams[] = {
      "item yeti\r\nlook\r\nqeq where ac > 5\r\n",
      "look\nitem yeti\nsay " + bytes({255, 255}) + "\n",
      "it" + bytes({255, 251, 24}) + "em x" + std::string("\r\0", 2) + "n\r",
      "details a\rpops b\r\nloads c\n",
      "item " + bytes({255, 253, 91}) + "a\nlook" + bytes({255, 254, 91}) +
          "\n",
  };
  for (const std::string& stream : streams) {
    // The uncut run is the reference: this checks that the cuts agree with it, not that the result
    // itself is right.
    const Outcome whole = run({stream});
    for (std::size_t cut = 1; cut < stream.size(); ++cut)
      EXPECT_EQ(run({stream.substr(0, cut), stream.substr(cut)}), whole)
          << ::testing::PrintToString(stream) << " cut at " << cut;
    std::vector<std::string> single;
    for (char c : stream) single.emplace_back(1, c);
    EXPECT_EQ(run(single), whole) << ::testing::PrintToString(stream);
  }
}

// A line that cannot be a query is forwarded however long; a query line is
// held whole, so one too long for that is answered and never forwarded.
TEST(LineAssemblerBound, ALongQueryLineIsAnsweredAndDropped) {
  // Sized from the bound itself, so the line stays more than 100 bytes above it if the bound
  // changes.
  const std::string tail(LineAssembler::kMaxLineBytes + 100, 'x');
  // A window size report of 80 by 24, which must reach the game although the text around it is
  // dropped.
  const std::string naws = bytes({255, 250, 31, 0, 80, 0, 24, 255, 240});
  struct Case {
    const char* name;
    std::string line;
    Outcome want;
  };
  const Case kCases[] = {
      {"a query line", "item " + tail + "\r\n", {{"<too long>"}, {}, ""}},
      {"a query line ending in a lone CR",
       "pops " + tail + "\r",
       {{"<too long>"}, {}, ""}},
      {"a telnet command inside it still passes",
       "item " + tail + naws + "yy\n",
       {{"<too long>"}, {}, naws}},
      {"any other line goes to the game",
       "say " + tail + "\r\n",
       {{}, {}, "say " + tail + "\r\n"}},
  };
  for (const Case& c : kCases) {
    // Feeds of at most 4 KiB and of at most 1 MiB must give the same outcome, so the bound cannot
    // depend on how much comes at once.
    for (std::size_t size : {std::size_t{4096}, std::size_t{1} << 20}) {
      std::vector<std::string> chunks;
      for (std::size_t i = 0; i < c.line.size(); i += size)
        chunks.push_back(c.line.substr(i, size));
      // The next line is itself again, its line end's rest included.
      chunks.push_back("\nitem y\nlook\n");
      Outcome want = c.want;
      want.answered.push_back("item y");
      // The last chunk begins with LF. After a dropped line ending in a lone CR, that LF completes
      // the CR LF pair and vanishes with the line; after a line that already ended in LF it is an
      // empty line of its own and goes to the game ahead of "look".
      if (c.line.back() == '\r' && want.to_game.empty()) {
        want.to_game = "look\n";  // the LF finished the dropped line
      } else {
        want.to_game += "\nlook\n";
      }
      EXPECT_EQ(run(chunks), want) << c.name << " in chunks of " << size;
    }
  }
}

// Turning collection off also releases what is already held: "item" waits as a possible query, and
// the next feed passes it on joined with the new bytes, in the order typed.
TEST(LineAssemblerHidden, NothingIsHeldOrCollectedWhilePasswordIsTyped) {
  LineAssembler lines;
  ProxySettings settings;
  std::vector<ClientPiece> pieces;
  lines.feed("item", true, settings, &pieces);
  EXPECT_TRUE(pieces.empty());
  lines.feed(" secret\r\n", false, settings, &pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, ClientPiece::Kind::kForward);
  EXPECT_EQ(pieces[0].bytes, "item secret\r\n");
}

// Keys left over must not become the start of a later line: "xy" is gone once a whole line
// arrives, and "a" once a hidden CR does.
TEST(LineAssemblerKeys, ALineThatComesWholeStartsAFreshCollection) {
  LineAssembler lines;
  ProxySettings settings;
  std::vector<ClientPiece> pieces;
  for (const std::string& chunk : {kDoSga, std::string("x"), std::string("y")})
    lines.feed(chunk, true, settings, &pieces);
  lines.startStream();  // keys carry over, but a whole line ends them
  // startStream has ended character mode, so this counts as a line client's input and not as a
  // paste among keys.
  lines.feed("item y\r\n", true, settings, &pieces);
  EXPECT_EQ(lines.collectedKeys(), "");
  // So does the line end of a password, which is not collected.
  lines.feed(kDoSga, true, settings, &pieces);
  lines.feed("a", true, settings, &pieces);
  lines.feed("p", false, settings, &pieces);
  lines.feed("\r", false, settings, &pieces);
  EXPECT_EQ(lines.collectedKeys(), "");
}

// startStream resets character mode but not the typed keys, so a line begun on one link can be
// finished on the next. The new link enters character mode only after another DO SGA.
TEST(LineAssemblerKeys, UnfinishedKeysCarryIntoTheNextLink) {
  LineAssembler lines;
  ProxySettings settings;
  std::vector<ClientPiece> pieces;
  for (const std::string& chunk : {kDoSga, std::string("i"), std::string("t")})
    lines.feed(chunk, true, settings, &pieces);
  EXPECT_EQ(lines.collectedKeys(), "it");
  lines.startStream();
  EXPECT_FALSE(lines.characterMode());
  EXPECT_EQ(lines.collectedKeys(), "it");
}

}  // namespace
}  // namespace didedudu
