// What a player is told when TLS and the game's port do not agree, and the
// first bytes by which that is seen, the same words on every build. Pure
// functions and constants: any thread.
#ifndef DIDEDUDU_TLS_TLS_PLAIN_WORDS_H_
#define DIDEDUDU_TLS_TLS_PLAIN_WORDS_H_

#include <string>
#include <string_view>

namespace didedudu {

// Whether `head`, the first bytes a peer sent, can begin a TLS record: a
// content type of 20 to 23, then version 3.0 to 3.4. With fewer than three
// bytes, whether they can still become such a start. Empty: false.
bool looksLikeTlsRecord(std::string_view head);

// The start of a TLS handshake that failed on the game's first bytes when
// they were no TLS record (a banner, a login prompt): the reason for the
// client's "cannot reach" line, before the engine's own words.
inline constexpr char kGameAnsweredPlain[] =
    "the game answered without TLS; is \"host tls\" right for this port?";

// The line (without its line end) for a client linked without TLS whose
// game answered with a TLS record.
inline constexpr char kGameAnsweredTls[] =
    "DideduDU: the game answered with TLS: this port speaks TLS; set "
    "\"host tls = 1\" to play on it";

// The line (without its line end) for a client linked without TLS whose
// game closed, having sent nothing at all, once it was sent something: as
// a TLS port does that gets plain text.
inline constexpr char kGameClosedSilently[] =
    "DideduDU: the game closed the connection without a word; if this port "
    "speaks TLS, set \"host tls = 1\"";

// Added to the refusal of a certificate unlike the one trusted before.
inline constexpr char kChangedCertificateWarning[] =
    "this may be someone intercepting the connection, so trust the new "
    "certificate only if the game announced a change";

}  // namespace didedudu

#endif  // DIDEDUDU_TLS_TLS_PLAIN_WORDS_H_
