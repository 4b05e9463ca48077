// Feeds a byte stream, cut into chunks at fuzzer-chosen places, to the
// relay's telnet tracking: the game's side (ServerTelnetFilter with the
// link's MxpNegotiation) and the client's side (LineAssembler, whose MXP
// option commands go to a negotiation of their own). Checks that each side
// gives the same result however the stream is cut; that the game's side
// passes every byte but compression offers and MXP offers and withdrawals,
// and sends the game only refusals and MXP answers; and that the client's
// side loses (but for the rest of a query's line end that comes in a later
// chunk), duplicates and reorders nothing and reports exactly the MXP
// option commands in the stream. And that a strict telnet parser on the
// client's side, which ends a subnegotiation only at IAC SE, is never left
// inside one when the proxy's own scanner is not.
//
// Input: one byte (bits 0-4: n; bit 6: the proxy offers MXP), then n bytes
// of chunk sizes (used in turn; bit 7 also turns line collection off for
// that chunk), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/proxy_settings.h"
#include "telnet/line_assembler.h"
#include "telnet/mxp_negotiation.h"
#include "telnet/server_telnet_filter.h"
#include "telnet/telnet_scanner.h"

namespace didedudu {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Cut {
  size_t size;
  bool collect;
};

// True when `part` can be had from `whole` by leaving bytes out.
bool isSubsequence(std::string_view part, std::string_view whole) {
  size_t i = 0;
  for (char c : whole)
    if (i < part.size() && part[i] == c) ++i;
  return i == part.size();
}

// Whether a strict client parser is inside a subnegotiation at the end of
// `stream`: only IAC SE ends one; IAC and anything else inside it stays.
bool strictParserInSubnegotiation(std::string_view stream) {
  enum { kData, kIac, kOption, kSub, kSubIac } state = kData;
  for (char c : stream) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state) {
      case kData:
        if (byte == telnet::kIac) state = kIac;
        break;
      case kIac:
        if (byte == telnet::kSb)
          state = kSub;
        else if (byte >= telnet::kWill && byte <= telnet::kDont)
          state = kOption;
        else
          state = kData;
        break;
      case kOption:
        state = kData;
        break;
      case kSub:
        if (byte == telnet::kIac) state = kSubIac;
        break;
      case kSubIac:
        state = byte == telnet::kSe ? kData : kSub;
        break;
    }
  }
  return state == kSub || state == kSubIac;
}

struct ServerResult {
  std::string client;
  std::string server;
  bool echoes;
  bool mxp_replies;
};

ServerResult runServerSide(std::string_view stream,
                           const std::vector<Cut>& cuts, bool offer) {
  MxpNegotiation mxp;
  ServerResult r;
  r.client = mxp.start(offer);
  ServerTelnetFilter filter(&mxp);
  size_t pos = 0;
  for (size_t i = 0; pos < stream.size(); ++i) {
    size_t size = cuts.empty() ? stream.size() : cuts[i % cuts.size()].size;
    filter.feed(stream.substr(pos, size), &r.client, &r.server);
    pos += size;
  }
  r.echoes = filter.gameEchoes();
  r.mxp_replies = mxp.mxpReplies(true);
  return r;
}

void checkServerSide(std::string_view stream, const std::vector<Cut>& cuts,
                     bool offer) {
  const ServerResult whole = runServerSide(stream, {}, offer);
  const ServerResult split = runServerSide(stream, cuts, offer);
  check(split.client == whole.client);
  check(split.server == whole.server);
  check(split.echoes == whole.echoes);
  check(split.mxp_replies == whole.mxp_replies);

  // Only refusals of compression and answers to MXP go to the game, three
  // bytes each; each stands for an offer of three bytes kept from the
  // client, and more MXP offers may be kept unanswered. At most an IAC and
  // a verb wait at the end for their option.
  std::string client = split.client;
  if (offer) {
    check(client.substr(0, 3) == "\xff\xfb\x5b");
    client.erase(0, 3);
  }
  const std::string& server = split.server;
  check(server.size() % 3 == 0);
  for (size_t i = 0; i < server.size(); i += 3) {
    check(static_cast<unsigned char>(server[i]) == telnet::kIac);
    const auto verb = static_cast<unsigned char>(server[i + 1]);
    const auto option = static_cast<unsigned char>(server[i + 2]);
    if (option == telnet::kMxp) {
      check(offer && (verb == telnet::kDo || verb == telnet::kDont));
    } else {
      check(verb == telnet::kDont);
      check(option == telnet::kCompress1 || option == telnet::kCompress2 ||
            option == telnet::kCompress3);
    }
  }
  // Each subnegotiation the game left open is closed for the client with
  // IAC SE before the IAC that broke it: with those, the client gets what
  // the stream holds, in order.
  std::string expanded;
  {
    TelnetScanner scanner;
    for (char c : stream) {
      scanner.feed(static_cast<unsigned char>(c));
      if (scanner.brokeSubnegotiation())
        expanded.insert(expanded.size() - 1, "\xff\xf0");
      expanded += c;
    }
  }
  check(client.size() + server.size() <= expanded.size());
  if (!offer) check(client.size() + server.size() + 2 >= expanded.size());
  check(isSubsequence(client, expanded));

  TelnetScanner reference;
  for (char c : stream) reference.feed(static_cast<unsigned char>(c));
  if (!reference.inSubnegotiation())
    check(!strictParserInSubnegotiation(split.client));
}

struct ClientResult {
  std::string relayed;  // every piece but key lines and key queries, in order
  // Offsets in `relayed` just after a query line that ended in CR: the LF
  // or NUL that follows it in a later chunk is the query's too, and is
  // dropped (a query never reaches the game).
  std::vector<size_t> after_query_cr;
  std::string mxp_options;  // the kMxpOption pieces
  std::string key_lines;
  std::string to_client;  // what the negotiation answers
  std::string to_game;
};

ClientResult runClientSide(std::string_view stream,
                           const std::vector<Cut>& cuts, bool offer) {
  LineAssembler assembler;
  MxpNegotiation mxp;
  ClientResult r;
  r.to_client = mxp.start(offer);
  const ProxySettings settings;
  std::vector<ClientPiece> pieces;
  auto take = [&] {
    for (const ClientPiece& piece : pieces) {
      switch (piece.kind) {
        case ClientPiece::Kind::kKeyLine:
        case ClientPiece::Kind::kKeyQuery:  // its keys went to the game
          r.key_lines += piece.bytes;
          break;
        case ClientPiece::Kind::kMxpOption:
          check(piece.bytes.size() == 3);
          r.mxp_options += piece.bytes;
          mxp.fromClient(static_cast<unsigned char>(piece.bytes[1]),
                         &r.to_client, &r.to_game);
          r.relayed += piece.bytes;
          break;
        default:
          r.relayed += piece.bytes;
          if (piece.kind == ClientPiece::Kind::kQuery && !piece.bytes.empty() &&
              piece.bytes.back() == '\r')
            r.after_query_cr.push_back(r.relayed.size());
          break;
      }
    }
    pieces.clear();
  };
  size_t pos = 0;
  for (size_t i = 0; pos < stream.size(); ++i) {
    Cut cut = cuts.empty() ? Cut{stream.size(), true} : cuts[i % cuts.size()];
    std::string_view chunk = stream.substr(pos, cut.size);
    pos += chunk.size();
    assembler.feed(chunk, cut.collect, settings, &pieces);
    take();
  }
  assembler.finish(&pieces);
  take();
  return r;
}

// Whether `r.relayed` is `stream` but for the rest of a query's line end
// where it came in a later chunk (see after_query_cr): nothing else lost,
// duplicated or reordered.
bool relayedWhole(const ClientResult& r, std::string_view stream) {
  size_t i = 0;
  size_t next = 0;
  for (size_t j = 0; j <= r.relayed.size(); ++j) {
    while (next < r.after_query_cr.size() && r.after_query_cr[next] < j) ++next;
    if (next < r.after_query_cr.size() && r.after_query_cr[next] == j &&
        i < stream.size() && (stream[i] == '\n' || stream[i] == '\0'))
      ++i;  // dropped with its query
    if (j == r.relayed.size()) break;
    if (i >= stream.size() || stream[i] != r.relayed[j]) return false;
    ++i;
  }
  return i == stream.size();
}

void checkClientSide(std::string_view stream, const std::vector<Cut>& cuts,
                     bool offer) {
  const ClientResult split = runClientSide(stream, cuts, offer);
  check(relayedWhole(split, stream));
  // The MXP option commands, as a scanner that reads the stream byte by
  // byte finds them.
  TelnetScanner reference;
  std::string options;
  for (size_t i = 0; i < stream.size(); ++i) {
    const auto byte = static_cast<unsigned char>(stream[i]);
    if (reference.feed(byte) == TelnetScanner::Kind::kOptionVerb &&
        byte == telnet::kMxp)
      options += stream.substr(i - 2, 3);
  }
  check(split.mxp_options == options);
  const ClientResult whole = runClientSide(stream, {}, offer);
  check(split.to_client == whole.to_client);
  check(split.to_game == whole.to_game);
  if (!offer) check(split.to_game == options && split.to_client.empty());
}
}  // namespace
}  // namespace didedudu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace didedudu;
  if (size == 0) return 0;
  size_t n = data[0] % 32;
  const bool offer = (data[0] & 0x40) != 0;
  if (1 + n > size) return 0;
  std::vector<Cut> cuts;
  for (size_t i = 0; i < n; ++i)
    cuts.push_back(Cut{1 + static_cast<size_t>(data[1 + i] & 0x0f),
                       (data[1 + i] & 0x80) == 0});
  std::string_view stream(reinterpret_cast<const char*>(data + 1 + n),
                          size - 1 - n);
  checkServerSide(stream, cuts, offer);
  checkClientSide(stream, cuts, offer);
  return 0;
}
