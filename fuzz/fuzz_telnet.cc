// Feeds a byte stream, cut into chunks at fuzzer-chosen places, to the
// relay's telnet tracking: the game's side (ServerTelnetFilter) and the
// client's side (LineAssembler). Checks that the game's side gives the same
// result however the stream is cut, passes every byte but compression
// offers, and answers each offer with a refusal; and that the client's side
// collects exactly the first data byte of each short chunk.
//
// Input: one byte n, then n bytes of chunk sizes (used in turn; bit 7 also
// turns key collection off for that chunk), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/line_assembler.h"
#include "relay/server_telnet_filter.h"
#include "relay/telnet_scanner.h"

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

void checkServerSide(std::string_view stream, const std::vector<Cut>& cuts) {
  ServerTelnetFilter whole;
  std::string whole_client, whole_server;
  whole.feed(stream, &whole_client, &whole_server);

  ServerTelnetFilter split;
  std::string client, server;
  size_t pos = 0;
  for (size_t i = 0; pos < stream.size(); ++i) {
    size_t size = cuts.empty() ? stream.size() : cuts[i % cuts.size()].size;
    split.feed(stream.substr(pos, size), &client, &server);
    pos += size;
  }
  check(client == whole_client);
  check(server == whole_server);
  check(split.gameEchoes() == whole.gameEchoes());

  // Only refusals of compression go to the game, three bytes each, and
  // each stands for three bytes kept from the client. At most an IAC and a
  // verb wait at the end for their option.
  check(server.size() % 3 == 0);
  for (size_t i = 0; i < server.size(); i += 3) {
    check(static_cast<unsigned char>(server[i]) == telnet::kIac);
    check(static_cast<unsigned char>(server[i + 1]) == telnet::kDont);
    unsigned char option = static_cast<unsigned char>(server[i + 2]);
    check(option == telnet::kCompress1 || option == telnet::kCompress2 ||
          option == telnet::kCompress3);
  }
  check(client.size() + server.size() <= stream.size());
  check(client.size() + server.size() + 2 >= stream.size());
  check(isSubsequence(client, stream));
}

void checkClientSide(std::string_view stream, const std::vector<Cut>& cuts) {
  LineAssembler assembler;
  TelnetScanner reference;  // classifies the same bytes one at a time
  std::string expected;     // what the assembler's buffer should hold
  size_t pos = 0;
  for (size_t i = 0; pos < stream.size(); ++i) {
    Cut cut = cuts.empty() ? Cut{stream.size(), true} : cuts[i % cuts.size()];
    std::string_view chunk = stream.substr(pos, cut.size);
    pos += chunk.size();
    std::optional<char> key;
    for (char c : chunk) {
      if (reference.feed(static_cast<unsigned char>(c)) ==
              TelnetScanner::Kind::kData &&
          !key)
        key = c;
    }
    std::optional<std::string> line = assembler.feed(chunk, cut.collect);
    if (cut.collect && chunk.size() < 4 && key) {
      expected += *key;
      if (*key == '\r' || *key == '\n') {
        check(line.has_value() && *line == expected);
        expected.clear();
        continue;
      }
    }
    check(!line.has_value());
    check(assembler.buffer() == expected);
  }
}

}  // namespace
}  // namespace didedudu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace didedudu;
  if (size == 0) return 0;
  size_t n = data[0] % 32;
  if (1 + n > size) return 0;
  std::vector<Cut> cuts;
  for (size_t i = 0; i < n; ++i)
    cuts.push_back(Cut{1 + static_cast<size_t>(data[1 + i] & 0x0f),
                       (data[1 + i] & 0x80) == 0});
  std::string_view stream(reinterpret_cast<const char*>(data + 1 + n),
                          size - 1 - n);
  checkServerSide(stream, cuts);
  checkClientSide(stream, cuts);
  return 0;
}
