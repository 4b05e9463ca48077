// Whether to trust a game's certificate once the handshake is done: the
// system's authorities first, else the fingerprint saved for that game,
// else trust on first use.
#ifndef DIDEDUDU_TLS_CERTIFICATE_TRUST_H_
#define DIDEDUDU_TLS_CERTIFICATE_TRUST_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tls/fingerprint_store.h"
#include "util/status.h"

namespace didedudu {

// The value saved for a game whose certificate verified against the
// system's authorities.
inline constexpr char kAuthorityTrust[] = "authority";

// How the game is named in the store: HOST:PORT, HOST as set, an IPv6
// address in brackets ("[::1]:4000").
std::string gameTrustKey(const std::string& host, std::int32_t port);

// The length of a SHA-256 digest.
inline constexpr std::size_t kCertificateDigestSize = 32;

// "SHA256:" and the 64 lowercase hex digits of `digest`, the 32 bytes of a
// certificate's SHA-256 (TlsEngine::peerCertificateDigest).
std::string certificateFingerprint(std::string_view digest);

// A saved value as a fingerprint in the form certificateFingerprint
// gives: "SHA256:" (any case, may be left out) and 32 bytes of hex, in
// either case, with or without a colon between the bytes (as
// `openssl x509 -fingerprint -sha256` prints them). nullopt when it is
// none.
std::optional<std::string> parseFingerprint(std::string_view text);

struct TrustVerdict {
  enum class Kind {
    kAuthority,  // verified by an authority (and recorded)
    kPinned,     // the saved fingerprint matches
    kFirstUse,   // trusted from now on (saved, if it could be)
    kRefused,    // the certificate is not the one trusted before
  };
  Kind kind = Kind::kRefused;
  // kFirstUse, and kAuthority when that could not be recorded: the line
  // for the client and the console ("DideduDU: ..."); empty for another
  // kAuthority and for kPinned.
  // kRefused: why, for "DideduDU: cannot reach HOST:PORT: " + reason.
  std::string message;
  // kRefused: the new fingerprint (the one a player may choose to trust).
  std::string fingerprint;
};

// Decides on the certificate `der` of `game` and records what was decided
// in `store`: "authority" when `verified` is ok (chain and host name
// checked; its message says what failed otherwise), the fingerprint on
// first use. A
// saved value is never replaced by a fingerprint. UI thread.
TrustVerdict decideCertificateTrust(FingerprintStore& store,
                                    const std::string& game,
                                    std::string_view digest,
                                    const Status& verified);

}  // namespace didedudu

#endif  // DIDEDUDU_TLS_CERTIFICATE_TRUST_H_
