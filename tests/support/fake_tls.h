// Stand-ins for TLS: an engine whose "ciphertext" is plain framed records,
// so a test can play the game's side by hand, and a fingerprint store in a
// map.
#ifndef DIDEDUDU_TESTS_SUPPORT_FAKE_TLS_H_
#define DIDEDUDU_TESTS_SUPPORT_FAKE_TLS_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tls/fingerprint_store.h"
#include "tls/tls_engine.h"

namespace didedudu::testing {

// A record is its kind, its length in two bytes (big-endian) and its
// payload. Kinds: 'H' hello (the game's carries its certificate), 'D'
// data, 'C' close_notify, 'X' a handshake the game refuses.
std::string fakeTlsRecord(char kind, std::string_view payload);
// The payloads of the 'D' records in `wire`, joined; *closed tells whether
// a 'C' record came. Stops at an incomplete record.
std::string fakeTlsPlaintext(std::string_view wire, bool* closed = nullptr);

// The digest the fake engine reports for a certificate named `name`: the
// name padded with '.' or cut to a digest's 32 bytes, so a test can tell
// certificates apart by name.
std::string fakeCertificateDigest(std::string_view name);

// What a test decides of each engine made, and sees of it.
struct FakeTlsScript {
  bool verified = false;
  std::string why_not = "self-signed certificate";
  std::string host;  // the host the last engine was made for
  int engines = 0;
};

class FakeTlsEngine : public TlsEngine {
 public:
  explicit FakeTlsEngine(std::shared_ptr<FakeTlsScript> script)
      : script_(std::move(script)) {}

  TlsProgress handshake() override;
  void putInput(std::string_view ciphertext) override {
    input_.append(ciphertext);
  }
  void inputEnded() override { ended_ = true; }
  void takeOutput(std::string* out) override {
    out->append(output_);
    output_.clear();
  }
  TlsProgress read(char* buffer, std::size_t capacity,
                   std::size_t* size) override;
  bool write(std::string_view plaintext) override;
  void close() override { output_ += fakeTlsRecord('C', ""); }
  std::string failure() const override { return failure_; }
  std::string peerCertificateDigest() const override {
    return fakeCertificateDigest(certificate_);
  }
  Status peerVerified() const override {
    if (script_->verified) return Status();
    return Status(Status::Code::kRefused, script_->why_not);
  }

 private:
  // The next whole record of the input, if any.
  bool nextRecord(char* kind, std::string* payload);

  std::shared_ptr<FakeTlsScript> script_;
  std::string input_;
  std::string output_;
  std::string plain_;
  std::string certificate_;
  std::string failure_;
  bool hello_sent_ = false;
  bool ended_ = false;
};

class MapFingerprintStore : public FingerprintStore {
 public:
  Expected<std::optional<std::string>> saved(const std::string& game) override;
  Status save(const std::string& game, const std::string& value) override;
  std::string howToForget(const std::string& game) const override {
    return "forget " + game;
  }

  std::map<std::string, std::string> values;
  bool writable = true;
  bool readable = true;
  int saves = 0;
};

}  // namespace didedudu::testing

#endif  // DIDEDUDU_TESTS_SUPPORT_FAKE_TLS_H_
