#include "win32/socket_owner_win.h"

// clang-format off: winsock2 before windows, then the helpers.
#include <iphlpapi.h>
#include <mstcpip.h>
#include <sddl.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstring>
#include <vector>

#include "netbase/socket_owner_table.h"

namespace didedudu {
namespace {

// The table of `family`'s connections with their owning processes.
std::vector<unsigned char> connectionTable(ULONG family) {
  std::vector<unsigned char> table;
  DWORD size = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD status =
        GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size,
                            FALSE, family, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    if (status == NO_ERROR) return table;
    if (status != ERROR_INSUFFICIENT_BUFFER) break;
    table.resize(size);
  }
  return {};
}

// The process owning the connection whose local end is `peer` and remote
// end is `local`; 0 when none is found.
DWORD owningProcess(const sockaddr_storage& local,
                    const sockaddr_storage& peer) {
  if (local.ss_family == AF_INET) {
    const auto& l = reinterpret_cast<const sockaddr_in&>(local);
    const auto& p = reinterpret_cast<const sockaddr_in&>(peer);
    std::vector<unsigned char> buffer = connectionTable(AF_INET);
    if (buffer.empty()) return 0;
    const auto* table =
        reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      if (row.dwLocalAddr == p.sin_addr.s_addr &&
          static_cast<u_short>(row.dwLocalPort) == p.sin_port &&
          row.dwRemoteAddr == l.sin_addr.s_addr &&
          static_cast<u_short>(row.dwRemotePort) == l.sin_port)
        return row.dwOwningPid;
    }
    return 0;
  }
  const auto& l = reinterpret_cast<const sockaddr_in6&>(local);
  const auto& p = reinterpret_cast<const sockaddr_in6&>(peer);
  std::vector<unsigned char> buffer = connectionTable(AF_INET6);
  if (buffer.empty()) return 0;
  const auto* table =
      reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCP6ROW_OWNER_PID& row = table->table[i];
    if (std::memcmp(row.ucLocalAddr, &p.sin6_addr, 16) == 0 &&
        static_cast<u_short>(row.dwLocalPort) == p.sin6_port &&
        std::memcmp(row.ucRemoteAddr, &l.sin6_addr, 16) == 0 &&
        static_cast<u_short>(row.dwRemotePort) == l.sin6_port)
      return row.dwOwningPid;
  }
  return 0;
}

std::optional<std::string> processUser(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return std::nullopt;
  HANDLE token = nullptr;
  std::optional<std::string> user;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    LPSTR text = nullptr;
    if (size > 0 &&
        GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidA(
            reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      user = text;
      LocalFree(text);
    }
    CloseHandle(token);
  }
  CloseHandle(process);
  return user;
}

bool runningOnWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version");
}

// The whole of a file that reports no size (the files of /proc).
std::optional<std::string> readWholeFile(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  char chunk[16384];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0)
    text.append(chunk, got);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return text;
}

// Wine's connection table names the owning process only now and then (PID
// 0 for a peer outside this wineserver, and for some of its own), and every
// Wine process has the same made-up SID. The boundary that counts there is
// the host's user, which the host's own table names for every connection;
// drive Z: is the host's root. "unix:UID".
std::optional<std::string> hostUserOnWine(const sockaddr_storage& local,
                                          const sockaddr_storage& peer) {
  const std::optional<std::string> table =
      readWholeFile(local.ss_family == AF_INET ? "Z:\\proc\\net\\tcp"
                                               : "Z:\\proc\\net\\tcp6");
  if (!table) return std::nullopt;
  const std::optional<unsigned long> uid = findSocketOwner(
      *table, socketTableAddress(peer), socketTableAddress(local));
  if (!uid) return std::nullopt;
  return "unix:" + std::to_string(*uid);
}

}  // namespace

std::optional<std::string> peerSocketOwner(SOCKET socket) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  int local_length = sizeof local;
  int peer_length = sizeof peer;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_length) !=
          0 ||
      getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_length) !=
          0)
    return std::nullopt;
  if (local.ss_family != AF_INET && local.ss_family != AF_INET6)
    return std::nullopt;
  // One source for every peer, so the same user always reads the same.
  if (runningOnWine()) return hostUserOnWine(local, peer);
  const DWORD pid = owningProcess(local, peer);
  if (pid == 0) return std::nullopt;
  return processUser(pid);
}

void enableSocketKeepAlive(SOCKET socket) {
  tcp_keepalive values{};
  values.onoff = 1;
  values.keepalivetime = 60 * 1000;
  values.keepaliveinterval = 15 * 1000;
  DWORD returned = 0;
  WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0,
           &returned, nullptr, nullptr);
#ifdef TCP_KEEPCNT
  // Windows 10 1703 and later; older systems send 10 probes.
  DWORD count = 4;
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT,
             reinterpret_cast<const char*>(&count), sizeof count);
#endif
}

}  // namespace didedudu
