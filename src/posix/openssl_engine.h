// The TLS engine of the console front end: OpenSSL 3 over memory BIOs.
#ifndef DIDEDUDU_POSIX_OPENSSL_ENGINE_H_
#define DIDEDUDU_POSIX_OPENSSL_ENGINE_H_

#include <memory>
#include <string>

#include "tls/tls_engine.h"
#include "util/status.h"

namespace didedudu {

// Makes the client engines for game connections from one shared context:
// TLS 1.2 and 1.3, the system's authorities (OpenSSL's default verify
// paths, which honour SSL_CERT_FILE and SSL_CERT_DIR), an end of stream
// without close_notify taken as an ordinary close. The context is made at
// the first engine. UI thread.
class OpenSslEngines {
 public:
  OpenSslEngines();
  ~OpenSslEngines();
  OpenSslEngines(const OpenSslEngines&) = delete;
  OpenSslEngines& operator=(const OpenSslEngines&) = delete;

  // An engine for a game named `host`: SNI when `host` is a name, and the
  // certificate checked for that name or address; fails, with the reason,
  // when OpenSSL cannot make one.
  Expected<std::unique_ptr<TlsEngine>> make(const std::string& host);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_POSIX_OPENSSL_ENGINE_H_
