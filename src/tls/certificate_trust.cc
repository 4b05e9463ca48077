/*
 * Decides whether a game's certificate is accepted, from the result of its verification and what
 * the store holds for that game. Digests and saved text are both brought to one spelling, the
 * prefix and lower-case hex without colons, so plain string equality settles a match. The decision
 * tries its cases in a fixed order: no usable digest, verified, store unreadable, authority seen
 * before, fingerprint saved, first use. Each case relies on the earlier ones having returned. The
 * store is written in two of them, verified and first use.
 */
#include "tls/certificate_trust.h"

#include "tls/tls_plain_words.h"

namespace didedudu {
namespace {

constexpr char kPrefix[] = "SHA256:";
// sizeof counts the terminating NUL, hence the minus one: 7 characters.
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;

// Gives -1 for anything that is not a hex digit, which parseFingerprint takes as a malformed text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the text is upper-cased, so "sha256:" matches too; kPrefix itself has to stay in capitals.
bool startsWithPrefix(std::string_view text) {
  if (text.size() < kPrefixSize) return false;
  for (std::size_t i = 0; i < kPrefixSize; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

// Strips spaces and tabs only; a trailing newline stays and makes parseFingerprint fail.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// A bare IPv6 address gets brackets so that its colons stay apart from the port's: "::1" and 4000
// give "[::1]:4000". A host already in brackets is left as it is.
std::string gameTrustKey(const std::string& host, std::int32_t port) {
  const bool ipv6 = host.find(':') != std::string::npos &&
                    (host.empty() || host.front() != '[');
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string certificateFingerprint(std::string_view digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = kPrefix;
  for (char c : digest) {
    // Where char is signed, a byte from 128 up would otherwise shift to a negative index into
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// Accepts the prefix in either case or none, and digits in either case, and returns the spelling
// certificateFingerprint writes.
std::optional<std::string> parseFingerprint(std::string_view text) {
  text = trimmed(text);
  if (startsWithPrefix(text)) text.remove_prefix(kPrefixSize);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = kPrefix;
  std::size_t i = 0;
  for (int byte = 0; byte < 32; ++byte) {
    // Either every pair is joined by a colon or none is.
    if (byte > 0 && text.size() == 32 * 3 - 1) {
      // 32 pairs and 31 colons make 95 characters; at that length a colon is required before every
      // pair but the first.
      if (i >= text.size() || text[i] != ':') return std::nullopt;
      ++i;
    }
    if (i + 2 > text.size()) return std::nullopt;
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += kHex[high];
    out += kHex[low];
    i += 2;
  }
  // Leftover characters, such as a 33rd pair, reject the whole text.
  if (i != text.size()) return std::nullopt;
  return out;
}

TrustVerdict decideCertificateTrust(FingerprintStore& store,
                                    const std::string& game,
                                    std::string_view digest,
                                    const Status& verified) {
  TrustVerdict verdict;
  if (digest.size() != kCertificateDigestSize) {
    // Nothing to pin: a game without a certificate is never trusted.
    verdict.message = "the game sent no certificate";
    return verdict;
  }
  const std::string now = certificateFingerprint(digest);
  const Expected<std::optional<std::string>> stored = store.saved(game);
  // An unreadable store looks like an empty one in `saved`, so stored.ok() has to be checked
  // before an empty `saved` may mean first use.
  const std::optional<std::string> saved = stored.ok() ? *stored : std::nullopt;
  verdict.fingerprint = now;
  // Comes before the check for an unreadable store, so a verified certificate is accepted even
  // then.
  if (verified.ok()) {
    verdict.kind = TrustVerdict::Kind::kAuthority;
    // Recorded so that a later certificate that does not verify is
    // refused instead of trusted on first use. A failed save changes
    // nothing for this connection, but the player is told, as when a
    // first-use fingerprint cannot be saved.
    if (saved == kAuthorityTrust) return verdict;
    // Also reached when a fingerprint was saved for this game: the authority mark is then saved
    // under the same key.
    const Status recorded = store.save(game, kAuthorityTrust);
    if (!recorded.ok()) {
      verdict.message = "DideduDU: the certificate of " + game +
                        " is signed by a known authority, but this was not "
                        "saved (" +
                        recorded.message() + "): a later certificate of " +
                        game +
                        " that is not may be trusted on first use instead "
                        "of refused";
    }
    return verdict;
  }
  const std::string reason = verified.message().empty()
                                 ? std::string()
                                 : " (" + verified.message() + ")";
  const std::string advice =
      "; if the change is expected, to trust the new certificate, " +
      store.howToForget(game);
  // Without this return an unreadable entry would fall through to first use, and the new
  // fingerprint would be accepted and saved.
  if (!stored.ok()) {
    verdict.kind = TrustVerdict::Kind::kRefused;
    verdict.message = "the trust saved for " + game + " cannot be read (" +
                      stored.status().message() +
                      "); the game's certificate is " + now;
    return verdict;
  }
  if (saved == kAuthorityTrust) {
    verdict.kind = TrustVerdict::Kind::kRefused;
    verdict.message = "the game's certificate " + now +
                      " is not signed by a known authority" + reason +
                      ", but an authority-signed certificate was seen "
                      "before; " +
                      kChangedCertificateWarning + ": to trust it, " +
                      store.howToForget(game);
    return verdict;
  }
  if (saved) {
    const std::optional<std::string> pinned = parseFingerprint(*saved);
    // An empty `pinned` never equals a string, so saved text that does not parse ends in the
    // refusal below.
    if (pinned == now) {
      verdict.kind = TrustVerdict::Kind::kPinned;
      return verdict;
    }
    verdict.kind = TrustVerdict::Kind::kRefused;
    verdict.message =
        pinned ? "the game's certificate has changed: saved " + *pinned +
                     ", now " + now + "; " + kChangedCertificateWarning +
                     ": to trust it, " + store.howToForget(game)
               : "the saved fingerprint \"" + *saved +
                     "\" cannot be read; the game's certificate is " + now +
                     advice;
    return verdict;
  }
  // Reached only when the store was read and holds nothing for this game. The kind is set before
  // saving, so a failed save changes the message but not the verdict.
  verdict.kind = TrustVerdict::Kind::kFirstUse;
  const std::string first = "DideduDU: the certificate of " + game +
                            " is not signed by a known authority" + reason +
                            "; ";
  const Status saved_now = store.save(game, now);
  if (saved_now.ok()) {
    verdict.message =
        first + "its fingerprint " + now + " is trusted from now on";
  } else {
    verdict.message = first + "its fingerprint " + now +
                      " is trusted for this connection only: it was not "
                      "saved (" +
                      saved_now.message() + ")";
  }
  return verdict;
}

}  // namespace didedudu
