/*
 * Finds the user id of a TCP socket in the text of a connection table. socketTableAddress writes
 * an address in the form that findSocketOwner compares with the address fields of each row.
 * Neither reads the table from the system: its text is passed in.
 */
#include "netbase/socket_owner_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace didedudu {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<unsigned long> findSocketOwner(std::string_view table,
                                             std::string_view peer,
                                             std::string_view local) {
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string field;
    while (f.size() < 8 && fields >> field) f.push_back(field);
    // Field 0 is the row number, 1 and 2 the addresses, 7 the uid. Short rows are skipped, and so
    // is the heading, whose words match no address.
    if (f.size() < 8 || !sameText(f[1], peer) || !sameText(f[2], local))
      continue;
    try {
      return std::stoul(f[7]);
    } catch (...) {
      // A matching row whose uid is not a number ends the search.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string socketTableAddress(const sockaddr_storage& address) {
  char text[64];
  std::string out;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    std::uint32_t word;
    std::memcpy(&word, &in->sin_addr, 4);
    std::snprintf(text, sizeof text, "%08X:%04X", word, ntohs(in->sin_port));
    return text;
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word;
    std::memcpy(&word, in6->sin6_addr.s6_addr + 4 * i, 4);
    std::snprintf(text, sizeof text, "%08X", word);
    out += text;
  }
  std::snprintf(text, sizeof text, ":%04X", ntohs(in6->sin6_port));
  return out + text;
}

}  // namespace didedudu
