// The TLS engine of the Windows program: Schannel through SSPI, on memory
// buffers.
#ifndef DIDEDUDU_WIN32_SCHANNEL_ENGINE_H_
#define DIDEDUDU_WIN32_SCHANNEL_ENGINE_H_

#include <memory>
#include <string>

#include "tls/tls_engine.h"

namespace didedudu {

// A client engine for a game named `host`: the name goes to Schannel as
// the target (SNI for a name), and the certificate is checked afterwards
// against the Windows certificate store for that name
// (CertVerifyCertificateChainPolicy, SSL policy). TLS 1.3 and 1.2 where
// Windows offers both (SCH_CREDENTIALS, Windows 11), else TLS 1.2. Fails,
// with the reason, when Schannel gives no credentials. UI thread.
Expected<std::unique_ptr<TlsEngine>> makeSchannelEngine(
    const std::string& host);

}  // namespace didedudu

#endif  // DIDEDUDU_WIN32_SCHANNEL_ENGINE_H_
