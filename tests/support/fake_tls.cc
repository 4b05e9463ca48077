/*
 * Runs a mock TLS session over unencrypted records with a three-byte header. Bytes from the peer
 * collect in input_, from which handshake() and read() take whole records; bytes for the peer
 * collect in output_ until the caller takes them. The handshake has to finish before read() is
 * used, because read() drops records that are neither data nor close.
 */
#include "fake_tls.h"

#include <algorithm>
#include <cstring>

namespace didedudu::testing {

std::string fakeTlsRecord(char kind, std::string_view payload) {
  std::string out(1, kind);
  out += static_cast<char>((payload.size() >> 8) & 0xff);
  out += static_cast<char>(payload.size() & 0xff);
  out.append(payload);
  return out;
}

namespace {

bool splitRecord(std::string_view* wire, char* kind, std::string* payload) {
  if (wire->size() < 3) return false;
  // Without the unsigned casts a length byte of 0x80 or more could be sign-extended and spoil the
  // size. A payload of 1000 bytes has 0x03 and 0xE8 here, giving 768 + 232.
  const std::size_t size = (static_cast<unsigned char>((*wire)[1]) << 8) |
                           static_cast<unsigned char>((*wire)[2]);
  if (wire->size() < 3 + size) return false;
  *kind = (*wire)[0];
  payload->assign(wire->substr(3, size));
  wire->remove_prefix(3 + size);
  return true;
}

}  // namespace

std::string fakeTlsPlaintext(std::string_view wire, bool* closed) {
  std::string out;
  char kind;
  std::string payload;
  if (closed != nullptr) *closed = false;
  while (splitRecord(&wire, &kind, &payload)) {
    if (kind == 'D') out += payload;
    if (kind == 'C' && closed != nullptr) *closed = true;
  }
  return out;
}

std::string fakeCertificateDigest(std::string_view name) {
  std::string digest(name.substr(0, 32));
  digest.resize(32, '.');
  return digest;
}

bool FakeTlsEngine::nextRecord(char* kind, std::string* payload) {
  std::string_view wire = input_;
  if (!splitRecord(&wire, kind, payload)) return false;
  // `wire` has shrunk by the record just read, so the difference in size is what to drop; an
  // incomplete record stays in input_ until more arrives.
  input_.erase(0, input_.size() - wire.size());
  return true;
}

TlsProgress FakeTlsEngine::handshake() {
  if (!hello_sent_) {
    hello_sent_ = true;
    output_ += fakeTlsRecord('H', "client hello");
  }
  char kind;
  std::string payload;
  if (!nextRecord(&kind, &payload))
    return ended_ ? TlsProgress::kClosed : TlsProgress::kWantInput;
  if (kind == 'H') {
    certificate_ = payload;
    return TlsProgress::kDone;
  }
  failure_ = "handshake refused";
  return TlsProgress::kFailed;
}

TlsProgress FakeTlsEngine::read(char* buffer, std::size_t capacity,
                                std::size_t* size) {
  // Loops past empty data records, so with a non-zero capacity kDone brings at least one byte.
  // What does not fit waits in plain_: 1000 bytes read with room for 600 come as 600, then 400.
  while (plain_.empty()) {
    char kind;
    std::string payload;
    if (!nextRecord(&kind, &payload))
      return ended_ ? TlsProgress::kClosed : TlsProgress::kWantInput;
    if (kind == 'C') return TlsProgress::kClosed;
    if (kind == 'D') plain_ += payload;
  }
  *size = std::min(capacity, plain_.size());
  std::memcpy(buffer, plain_.data(), *size);
  plain_.erase(0, *size);
  return TlsProgress::kDone;
}

bool FakeTlsEngine::write(std::string_view plaintext) {
  // Records of at most 1000 bytes, so a test sees several.
  while (!plaintext.empty()) {
    const std::size_t n = std::min<std::size_t>(plaintext.size(), 1000);
    output_ += fakeTlsRecord('D', plaintext.substr(0, n));
    plaintext.remove_prefix(n);
  }
  return true;
}

Expected<std::optional<std::string>> MapFingerprintStore::saved(
    const std::string& game) {
  // An unreadable store is an error, whereas a game with no saved value is a success holding an
  // empty optional.
  if (!readable) return Status(Status::Code::kIoError, "permission denied");
  auto it = values.find(game);
  if (it == values.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status MapFingerprintStore::save(const std::string& game,
                                 const std::string& value) {
  // Counts attempts, refused ones included.
  ++saves;
  if (!writable) return Status(Status::Code::kIoError, "read-only file system");
  values[game] = value;
  return Status();
}

}  // namespace didedudu::testing
