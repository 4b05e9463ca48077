#include "posix/openssl_engine.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

namespace didedudu {
namespace {

// The reason of the first error OpenSSL queued on this thread ("wrong
// version number"), and the queue cleared for the next call.
std::string takeErrors(const char* fallback) {
  std::string why;
  while (unsigned long error = ERR_get_error()) {
    if (!why.empty()) continue;
    const char* reason = ERR_reason_error_string(error);
    why = reason != nullptr ? reason : "";
  }
  return why.empty() ? fallback : why;
}

bool isAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

class OpenSslEngine : public TlsEngine {
 public:
  // Takes `ssl`, whose BIOs it makes.
  explicit OpenSslEngine(SSL* ssl) : ssl_(ssl) {
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    // An empty input asks for more, until inputEnded.
    BIO_set_mem_eof_return(in_, -1);
    SSL_set_bio(ssl_, in_, out_);
    SSL_set_connect_state(ssl_);
  }
  ~OpenSslEngine() override { SSL_free(ssl_); }

  TlsProgress handshake() override {
    ERR_clear_error();
    const int r = SSL_do_handshake(ssl_);
    if (r == 1) return TlsProgress::kDone;
    return progressOf(r, "the TLS handshake failed");
  }

  void putInput(std::string_view ciphertext) override {
    while (!ciphertext.empty()) {
      const int chunk =
          static_cast<int>(std::min<std::size_t>(ciphertext.size(), INT_MAX));
      const int n = BIO_write(in_, ciphertext.data(), chunk);
      if (n <= 0) return;
      ciphertext.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void inputEnded() override {
    // What is buffered is still read; then the BIO reports end of file.
    BIO_set_mem_eof_return(in_, 0);
    ended_ = true;
  }

  void takeOutput(std::string* out) override {
    char* data = nullptr;
    const long size = BIO_get_mem_data(out_, &data);
    if (size <= 0) return;
    out->append(data, static_cast<std::size_t>(size));
    (void)BIO_reset(out_);
  }

  TlsProgress read(char* buffer, std::size_t capacity,
                   std::size_t* size) override {
    ERR_clear_error();
    const int want = static_cast<int>(std::min<std::size_t>(capacity, INT_MAX));
    const int r = SSL_read(ssl_, buffer, want);
    if (r > 0) {
      *size = static_cast<std::size_t>(r);
      return TlsProgress::kDone;
    }
    return progressOf(r, "the TLS session failed");
  }

  bool write(std::string_view plaintext) override {
    ERR_clear_error();
    while (!plaintext.empty()) {
      const int chunk =
          static_cast<int>(std::min<std::size_t>(plaintext.size(), INT_MAX));
      const int r = SSL_write(ssl_, plaintext.data(), chunk);
      if (r <= 0) {
        failure_ = takeErrors("the TLS session failed");
        return false;
      }
      plaintext.remove_prefix(static_cast<std::size_t>(r));
    }
    return true;
  }

  void close() override {
    ERR_clear_error();
    SSL_shutdown(ssl_);  // queues close_notify; the answer is not awaited
    ERR_clear_error();
  }

  std::string failure() const override { return failure_; }

  std::string peerCertificateDigest() const override {
    X509* cert = SSL_get0_peer_certificate(ssl_);
    if (cert == nullptr) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(cert, EVP_sha256(), digest, &size) != 1) {
      ERR_clear_error();
      return {};
    }
    return std::string(reinterpret_cast<const char*>(digest), size);
  }

  Status peerVerified() const override {
    if (SSL_get0_peer_certificate(ssl_) == nullptr)
      return Status(Status::Code::kRefused, "no certificate");
    const long result = SSL_get_verify_result(ssl_);
    if (result == X509_V_OK) return Status();
    return Status(Status::Code::kRefused,
                  X509_verify_cert_error_string(result));
  }

 private:
  TlsProgress progressOf(int r, const char* fallback) {
    switch (SSL_get_error(ssl_, r)) {
      case SSL_ERROR_WANT_READ:
        // A drained input that has ended is an end, not a wait.
        if (ended_) {
          failure_ = "the game closed the connection";
          return TlsProgress::kClosed;
        }
        return TlsProgress::kWantInput;
      case SSL_ERROR_WANT_WRITE:  // memory BIOs never fill
        return TlsProgress::kWantInput;
      case SSL_ERROR_ZERO_RETURN:
        ERR_clear_error();
        return TlsProgress::kClosed;
      default:
        failure_ = takeErrors(fallback);
        return TlsProgress::kFailed;
    }
  }

  SSL* ssl_;
  BIO* in_;   // owned by ssl_
  BIO* out_;  // owned by ssl_
  bool ended_ = false;
  std::string failure_;
};

}  // namespace

struct OpenSslEngines::Context {
  SSL_CTX* ctx = nullptr;
  ~Context() {
    if (ctx != nullptr) SSL_CTX_free(ctx);
  }
};

OpenSslEngines::OpenSslEngines() = default;
OpenSslEngines::~OpenSslEngines() = default;

Expected<std::unique_ptr<TlsEngine>> OpenSslEngines::make(
    const std::string& host) {
  ERR_clear_error();
  if (!context_) {
    auto context = std::make_unique<Context>();
    context->ctx = SSL_CTX_new(TLS_client_method());
    if (context->ctx == nullptr) {
      return Status(Status::Code::kUnavailable,
                    "cannot set up TLS: " + takeErrors("out of memory"));
    }
    SSL_CTX_set_min_proto_version(context->ctx, TLS1_2_VERSION);
    // Games close without close_notify; that is their ordinary close. A
    // TLS 1.2 renegotiation is declined (the session goes on as it was):
    // writing in the middle of one would fail, and a game gains nothing
    // by it.
    SSL_CTX_set_options(context->ctx,
                        SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    // The chain is checked in every handshake, and the result read after
    // it: the trust decision (authority, saved fingerprint, first use) is
    // the caller's, so the handshake itself does not stop on it.
    SSL_CTX_set_verify(context->ctx, SSL_VERIFY_NONE, nullptr);
    // A system without authorities leaves every game to the fingerprints.
    SSL_CTX_set_default_verify_paths(context->ctx);
    ERR_clear_error();
    context_ = std::move(context);
  }
  SSL* ssl = SSL_new(context_->ctx);
  if (ssl == nullptr) {
    return Status(Status::Code::kUnavailable,
                  "cannot set up TLS: " + takeErrors("out of memory"));
  }
  bool named = true;
  if (isAddress(host)) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    named = X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  } else {
    named = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 &&
            SSL_set1_host(ssl, host.c_str()) == 1;
    // Wildcards only as the whole left-most label.
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  }
  if (!named) {
    SSL_free(ssl);
    return Status(Status::Code::kInvalidArgument,
                  "cannot set up TLS for the name " + host + ": " +
                      takeErrors("a bad host name"));
  }
  return std::unique_ptr<TlsEngine>(std::make_unique<OpenSslEngine>(ssl));
}

}  // namespace didedudu
