/*
 * Exercises the decision whether to go on with a game, given the digest of its certificate, the
 * outcome of verification and the line a store keeps for that game. The tests make digests from
 * labels, turn them into text with certificateFingerprint where a pin is needed, and pass the raw
 * digest to decideCertificateTrust with a map-backed store. They then check the verdict's kind and
 * message and what the store holds or how often it was saved to. The first two tests cover the
 * text forms this rests on: fingerprints as pasted and the key that names a game.
 */
#include "tls/certificate_trust.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/fake_tls.h"

namespace didedudu {
namespace {

using testing::fakeCertificateDigest;

TEST(FingerprintTest, ReadsTheFormsPlayersPaste) {
  const std::string canonical =
      certificateFingerprint(fakeCertificateDigest("certificate"));
  // A seven-character prefix and 64 hex digits, two for each of 32 bytes. This is an ASSERT
  // because the cuts at 7 and 70 below depend on that length.
  ASSERT_EQ(canonical.size(), 7u + 64u);
  const std::string digits = canonical.substr(7);
  std::string upper_colons;
  // Puts a colon before each pair but the first and raises a to f, so "ab12" would become "AB:12".
  // Digits sort below 'a' and are copied unchanged.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) upper_colons += ':';
    for (char c : digits.substr(i, 2))
      upper_colons += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  }
  // Prefix, letter case, colons and outer blanks may vary, but each form parses to the same
  // canonical text, so pins can be compared as strings.
  for (const std::string& form :
       {canonical, digits, "sha256:" + digits, "SHA256:" + upper_colons,
        upper_colons, "  " + canonical + " "})
    EXPECT_EQ(parseFingerprint(form), canonical) << form;

  // The lengths here are 62 and 66 digits, one pair short and one over. Cutting canonical at 70
  // and adding "g" keeps the full 71 characters, so the non-hex letter is the sole reason to
  // reject it. The word "authority" is a valid store line but must not parse as a pin.
  for (const std::string& bad :
       {std::string(), std::string("authority"), digits.substr(2),
        digits + "00", "SHA1:" + digits, canonical.substr(0, 70) + "g",
        // colons between some pairs only
        digits.substr(0, 2) + ":" + digits.substr(2)})
    EXPECT_EQ(parseFingerprint(bad), std::nullopt) << bad;
}

TEST(GameTrustKeyTest, NamesTheGameAsSet) {
  EXPECT_EQ(gameTrustKey("game.example.org", 4000), "game.example.org:4000");
  EXPECT_EQ(gameTrustKey("127.0.0.1", 23), "127.0.0.1:23");
  // An IPv6 address gets brackets; without them "::1:4000" would not show where the address ends
  // and the port begins.
  EXPECT_EQ(gameTrustKey("::1", 4000), "[::1]:4000");
}

using testing::MapFingerprintStore;

constexpr char kGame[] = "game.example.org:4000";
constexpr char kOther[] = "other.example.org:4000";

// An engine's answer for a certificate that does not verify.
Status notVerified(const std::string& why) {
  // This code belongs to Status and is separate from TrustVerdict::Kind::kRefused: a first use or
  // a matching pin is accepted despite it. A default Status() stands for a certificate that
  // verified.
  return Status(Status::Code::kRefused, why);
}

TEST(CertificateTrustTest, AGameWithoutACertificateIsNeverTrusted) {
  MapFingerprintStore store;
  // The empty digest means the game presented no certificate. There is nothing to pin, so first
  // use must not apply even though the store is empty.
  const TrustVerdict v =
      decideCertificateTrust(store, kGame, "", notVerified("no certificate"));
  EXPECT_EQ(v.kind, TrustVerdict::Kind::kRefused);
  EXPECT_EQ(store.saves, 0);
}

// A pin that cannot be read is never taken for no pin: the game is
// refused and nothing is written; an authority's word needs no pin.
TEST(CertificateTrustTest, AStoreThatCannotBeReadRefusesUnlessVerified) {
  MapFingerprintStore store;
  store.readable = false;
  const std::string cert = fakeCertificateDigest("self-signed");
  TrustVerdict v =
      decideCertificateTrust(store, kGame, cert, notVerified("self-signed"));
  EXPECT_EQ(v.kind, TrustVerdict::Kind::kRefused);
  // The message has to carry both the store's read error and the fingerprint that was presented.
  EXPECT_NE(v.message.find("permission denied"), std::string::npos);
  EXPECT_NE(v.message.find(certificateFingerprint(cert)), std::string::npos);
  EXPECT_EQ(store.saves, 0);
  v = decideCertificateTrust(store, kGame, cert, Status());
  EXPECT_EQ(v.kind, TrustVerdict::Kind::kAuthority);
}

TEST(CertificateTrustTest, DecidesAndRecords) {
  using Kind = TrustVerdict::Kind;
  const std::string cert = fakeCertificateDigest("self-signed");
  const std::string fp = certificateFingerprint(cert);
  const std::string old_fp =
      certificateFingerprint(fakeCertificateDigest("the one before"));
  // In saved, nullopt leaves the game without a line; saved_after is the exact text expected once
  // the verdict is given.
  struct Case {
    const char* name;
    std::optional<std::string> saved;
    bool verified;
    Kind kind;
    std::optional<std::string> saved_after;
  };
  // A verified certificate wins over a differing pin and replaces it with "authority". Unverified
  // ones depend on the line: none gives first use and saves the fingerprint, a match is pinned,
  // and anything else is refused with the line left as it was. The pasted pin matches by its
  // parsed value and keeps its own spelling.
  const Case cases[] = {
      {"authority, nothing saved", std::nullopt, true, Kind::kAuthority,
       "authority"},
      {"authority replaces a pin", old_fp, true, Kind::kAuthority, "authority"},
      {"first use", std::nullopt, false, Kind::kFirstUse, fp},
      {"pinned", fp, false, Kind::kPinned, fp},
      {"pinned, pasted from openssl", "SHA256:" + fp.substr(7), false,
       Kind::kPinned, "SHA256:" + fp.substr(7)},
      {"changed", old_fp, false, Kind::kRefused, old_fp},
      {"authority seen before", std::string("authority"), false, Kind::kRefused,
       "authority"},
      {"unreadable line", std::string("garbage"), false, Kind::kRefused,
       "garbage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so a line saved by one cannot decide the next.
    MapFingerprintStore store;
    store.values[kOther] = "SHA256:" + std::string(64, '0');
    if (c.saved) store.values[kGame] = *c.saved;
    const TrustVerdict v = decideCertificateTrust(
        store, kGame, cert, c.verified ? Status() : notVerified("self-signed"));
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(*store.saved(kGame), c.saved_after);
    // Another game's line is never touched.
    EXPECT_EQ(store.values[kOther], "SHA256:" + std::string(64, '0'));
  }
}

TEST(CertificateTrustTest, MessagesNameTheFingerprints) {
  const std::string fp = certificateFingerprint(fakeCertificateDigest("new"));
  const std::string old_fp =
      certificateFingerprint(fakeCertificateDigest("old"));
  MapFingerprintStore store;

  TrustVerdict first = decideCertificateTrust(
      store, kGame, fakeCertificateDigest("new"), notVerified(""));
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(first.message.rfind("DideduDU: ", 0), 0u);
  EXPECT_NE(first.message.find(fp), std::string::npos);
  EXPECT_NE(first.message.find("trusted from now on"), std::string::npos);

  // Replaces the pin that the first call saved; the same certificate now counts as changed.
  store.values[kGame] = old_fp;
  TrustVerdict changed = decideCertificateTrust(
      store, kGame, fakeCertificateDigest("new"), notVerified("self-signed"));
  EXPECT_NE(changed.message.find(old_fp), std::string::npos);
  EXPECT_NE(changed.message.find(fp), std::string::npos);
  EXPECT_NE(changed.message.find("forget " + std::string(kGame)),
            std::string::npos);
  EXPECT_EQ(changed.fingerprint, fp);

  // With this record, an unverified certificate is a step down, and the message must also pass on
  // why verification failed.
  store.values[kGame] = "authority";
  TrustVerdict downgraded =
      decideCertificateTrust(store, kGame, fakeCertificateDigest("new"),
                             notVerified("hostname mismatch"));
  EXPECT_NE(downgraded.message.find(fp), std::string::npos);
  EXPECT_NE(downgraded.message.find("authority-signed certificate was seen"),
            std::string::npos);
  EXPECT_NE(downgraded.message.find("hostname mismatch"), std::string::npos);
}

// A record that cannot be saved lets the game be played and says so,
// for a first use and for an authority alike; one that is saved, or an
// authority already recorded, needs no word.
TEST(CertificateTrustTest, AFailedSaveGoesAheadAndIsTold) {
  using Kind = TrustVerdict::Kind;
  const struct {
    const char* name;
    bool writable;
    std::optional<std::string> saved;
    bool verified;
    Kind kind;
    const char* told;  // nullptr: no message
  } cases[] = {
      {"first use, not saved", false, std::nullopt, false, Kind::kFirstUse,
       "trusted for this connection only: it was not saved (read-only file "
       "system)"},
      {"authority, not saved", false, std::nullopt, true, Kind::kAuthority,
       "signed by a known authority, but this was not saved (read-only file "
       "system)"},
      {"authority, saved", true, std::nullopt, true, Kind::kAuthority, nullptr},
      {"authority, recorded before", false, std::string("authority"), true,
       Kind::kAuthority, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFingerprintStore store;
    // The line goes straight into the map, so it is present even when the store is then made
    // unwritable.
    if (c.saved) store.values[kGame] = *c.saved;
    store.writable = c.writable;
    const TrustVerdict v =
        decideCertificateTrust(store, kGame, fakeCertificateDigest("cert"),
                               c.verified ? Status() : notVerified(""));
    EXPECT_EQ(v.kind, c.kind);
    // In the "recorded before" case the store cannot be written, so an empty message also shows
    // that no failed save was reported.
    if (c.told == nullptr) {
      EXPECT_EQ(v.message, "");
      continue;
    }
    EXPECT_EQ(v.message.rfind("DideduDU: ", 0), 0u) << v.message;
    EXPECT_NE(v.message.find(kGame), std::string::npos) << v.message;
    EXPECT_NE(v.message.find(c.told), std::string::npos) << v.message;
  }
}

TEST(CertificateTrustTest, AnAuthorityRecordIsNotRewrittenEachTime) {
  MapFingerprintStore store;
  store.values[kGame] = "authority";
  EXPECT_EQ(decideCertificateTrust(store, kGame, fakeCertificateDigest("cert"),
                                   Status())
                .kind,
            TrustVerdict::Kind::kAuthority);
  // Rewriting the same word would leave the stored text unchanged, so the save count is what
  // reveals it.
  EXPECT_EQ(store.saves, 0);
}

}  // namespace
}  // namespace didedudu
