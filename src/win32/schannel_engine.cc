/*
 * Runs the client side of a TLS connection through Schannel without touching a socket: the caller
 * hands in ciphertext with putInput(), drives handshake(), read() and write(), and sends whatever
 * takeOutput() yields. handshake() loops over step() until Windows reports success;
 * finishHandshake() then keeps the record sizes, the certificate's digest and the verdict on its
 * chain and name. That verdict does not stop the handshake, so a caller has to ask peerVerified()
 * before it relies on the peer. read() and write() need the finished handshake, since they use its
 * context and sizes.
 */
#include "win32/schannel_engine.h"

#include <winsock2.h>
// winsock2.h first, as Winsock wants.
#include <windows.h>
#define SECURITY_WIN32
// SCH_CREDENTIALS, which Windows 11 needs for TLS 1.3; its strings are
// subauth.h's UNICODE_STRING, so that comes first.
#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
// After subauth.h.
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>
// CNG's hashes, for the certificate's fingerprint.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace didedudu {
namespace {

// ALLOCATE_MEMORY makes Schannel allocate the tokens it returns, which is why step() and close()
// free them with FreeContextBuffer. MANUAL_CRED_VALIDATION leaves the server's certificate to
// verify(), and USE_SUPPLIED_CREDS keeps Schannel from picking a client certificate by itself.
constexpr DWORD kContextFlags =
    ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
    ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION |
    ISC_REQ_USE_SUPPLIED_CREDS;

// The SHA-256 of the certificate's DER, by CNG; empty if it fails.
std::string sha256Of(PCCERT_CONTEXT cert) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(
          &algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
    return {};
  // SHA-256 gives 32 raw bytes; the result is binary, not hex text, and may hold zero bytes.
  std::string digest(32, '\0');
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0,
                                              nullptr, 0, 0)) &&
              BCRYPT_SUCCESS(BCryptHashData(hash, cert->pbCertEncoded,
                                            cert->cbCertEncoded, 0)) &&
              BCRYPT_SUCCESS(BCryptFinishHash(
                  hash, reinterpret_cast<PUCHAR>(digest.data()),
                  static_cast<ULONG>(digest.size()), 0));
  // The hash goes before the provider it was made from; it is still null when BCryptCreateHash
  // failed.
  if (hash != nullptr) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  // A failure part of the way must not pass for a digest of zeros, so the caller gets an empty
  // string.
  if (!done) digest.clear();
  return digest;
}

// Gives "what: system text (0x...)", or "what (0x...)" when Windows has no text for the code.
std::string statusText(const char* what, SECURITY_STATUS status) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lx",
                static_cast<unsigned long>(status));
  std::string text = std::string(what) + " (" + number + ")";
  char* message = nullptr;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                         FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(status), 0,
                     reinterpret_cast<char*>(&message), 0, nullptr) > 0 &&
      message != nullptr) {
    std::string m = message;
    // System messages end in a full stop and a line break, which would sit badly before the
    // number: "Access is denied.\r\n" becomes "Access is denied".
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r' ||
                          m.back() == ' ' || m.back() == '.'))
      m.pop_back();
    if (!m.empty()) text = std::string(what) + ": " + m + " (" + number + ")";
    LocalFree(message);
  }
  return text;
}

// Why the chain policy refused a certificate, in words a player can act
// on; a code not named here falls back to the system's text and number.
std::string notVerifiedText(DWORD error, bool self_signed) {
  struct Reason {
    DWORD error;
    const char* words;
  };
  static constexpr Reason kReasons[] = {
      {static_cast<DWORD>(CERT_E_UNTRUSTEDROOT),
       "its authority is not one this computer trusts"},
      {static_cast<DWORD>(CERT_E_UNTRUSTEDTESTROOT),
       "it is signed by a test authority"},
      {static_cast<DWORD>(CERT_E_CHAINING),
       "no chain leads from it to an authority this computer trusts"},
      {static_cast<DWORD>(CERT_E_EXPIRED),
       "it has expired or is not valid yet"},
      {static_cast<DWORD>(CERT_E_VALIDITYPERIODNESTING),
       "its dates do not fit within its authority's"},
      {static_cast<DWORD>(CERT_E_CN_NO_MATCH),
       "it is made out to another name than the game server's"},
      {static_cast<DWORD>(CERT_E_INVALID_NAME),
       "the names it is made out to are not valid"},
      {static_cast<DWORD>(CERT_E_WRONG_USAGE),
       "it is not made out for a server"},
      {static_cast<DWORD>(CERT_E_PURPOSE), "it is not made out for a server"},
      {static_cast<DWORD>(CERT_E_REVOKED), "its authority has revoked it"},
      {static_cast<DWORD>(CRYPT_E_REVOKED), "its authority has revoked it"},
      {static_cast<DWORD>(TRUST_E_CERT_SIGNATURE),
       "its signature does not check out"},
      {static_cast<DWORD>(CERT_E_MALFORMED), "it is malformed"},
      {static_cast<DWORD>(CERT_E_CRITICAL),
       "it holds a critical part this computer does not know"},
      {static_cast<DWORD>(CERT_E_ROLE),
       "a certificate that may not sign others signed it"},
      {static_cast<DWORD>(CERT_E_PATHLENCONST),
       "its chain is longer than its authority allows"},
      {static_cast<DWORD>(CERT_E_INVALID_POLICY),
       "its chain breaks a policy of its authority"},
  };
  // Being self-signed explains only these two errors. A self-signed certificate refused as
  // expired, say, still gets the text for expiry from the table.
  if (self_signed && (error == static_cast<DWORD>(CERT_E_UNTRUSTEDROOT) ||
                      error == static_cast<DWORD>(CERT_E_CHAINING)))
    return "it is self-signed";
  for (const Reason& r : kReasons)
    if (r.error == error) return r.words;
  return statusText("not verified", static_cast<SECURITY_STATUS>(error));
}

// UTF-8 to UTF-16. The text never needs more UTF-16 units than it has bytes, so one unit per byte
// and one for the terminator is enough. With -1 as the length the count includes the terminator:
// "abc" gives n = 4 and a string of 3. A failed conversion gives an empty string.
std::wstring wide(const std::string& text) {
  std::wstring out(text.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return out;
}

// Credentials for TLS 1.3 and 1.2 (SCH_CREDENTIALS, Windows 11), else for
// TLS 1.2 alone (SCHANNEL_CRED). The certificate is checked by hand.
SECURITY_STATUS acquireCredentials(CredHandle* cred) {
  TimeStamp expiry;
  TLS_PARAMETERS parameters{};
  // This field names what to switch off, so the complement of the two wanted bits disables every
  // other protocol.
  parameters.grbitDisabledProtocols =
      ~static_cast<DWORD>(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT);
  SCH_CREDENTIALS modern{};
  modern.dwVersion = SCH_CREDENTIALS_VERSION;
  modern.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS |
                   SCH_USE_STRONG_CRYPTO;
  modern.cTlsParameters = 1;
  modern.pTlsParameters = &parameters;
  SECURITY_STATUS status = AcquireCredentialsHandleA(
      nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr,
      &modern, nullptr, nullptr, cred, &expiry);
  // Any failure leads to the older structure, not just a version mismatch; the caller sees the
  // status of the second attempt only.
  if (status == SEC_E_OK) return status;
  SCHANNEL_CRED legacy{};
  legacy.dwVersion = SCHANNEL_CRED_VERSION;
  // Unlike the field above, this one lists the protocols to allow.
  legacy.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  legacy.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  return AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A),
                                   SECPKG_CRED_OUTBOUND, nullptr, &legacy,
                                   nullptr, nullptr, cred, &expiry);
}

// Bytes wait in three buffers: input_ holds ciphertext not yet consumed, output_ ciphertext to be
// sent, and plain_ decrypted text that read() has not handed out yet.
class SchannelEngine : public TlsEngine {
 public:
  // Takes over the credentials handle, which the destructor frees, so no other object may free it.
  SchannelEngine(CredHandle cred, std::string host)
      : cred_(cred), host_(std::move(host)) {}
  ~SchannelEngine() override {
    // The context was made from the credentials, so it goes first; without a successful first
    // step() there is none to delete.
    if (have_context_) DeleteSecurityContext(&context_);
    FreeCredentialsHandle(&cred_);
  }

  // Call again after each putInput() until it returns kDone. The first call needs no input, as it
  // produces the client's opening message. Output can be waiting after any result, so takeOutput()
  // belongs after every call.
  TlsProgress handshake() override {
    if (done_) return TlsProgress::kDone;
    for (;;) {
      // The end of the connection counts only once the buffered bytes are used up, so a last
      // flight that arrived together with the end is still processed.
      if (have_context_ && input_.empty())
        return ended_ ? closedInHandshake() : TlsProgress::kWantInput;
      const SECURITY_STATUS status = step();
      // Part of a TLS record is here; step() has kept it, and the next putInput() adds to it.
      if (status == SEC_E_INCOMPLETE_MESSAGE)
        return ended_ ? closedInHandshake() : TlsProgress::kWantInput;
      if (status == SEC_E_OK) {
        // Bytes beyond the handshake may remain in input_; they are application records, and
        // read() starts with them.
        finishHandshake();
        return TlsProgress::kDone;
      }
      if (status == SEC_I_CONTINUE_NEEDED ||
          status == SEC_I_INCOMPLETE_CREDENTIALS) {
        continue;
      }
      failure_ = statusText("the TLS handshake failed", status);
      return TlsProgress::kFailed;
    }
  }

  void putInput(std::string_view ciphertext) override {
    input_.append(ciphertext);
  }
  void inputEnded() override { ended_ = true; }

  void takeOutput(std::string* out) override {
    out->append(output_);
    output_.clear();
  }

  // Hands out up to `capacity` bytes and sets *size only with kDone. A record larger than the
  // buffer is spread over several calls: 10000 bytes read into a buffer of 4096 come as 4096, 4096
  // and 1808, and only the first call decrypts.
  TlsProgress read(char* buffer, std::size_t capacity,
                   std::size_t* size) override {
    while (plain_.empty()) {
      if (closed_) return TlsProgress::kClosed;
      if (input_.empty())
        return ended_ ? TlsProgress::kClosed : TlsProgress::kWantInput;
      // DecryptMessage works in place and wants four buffers: the first holds the ciphertext, and
      // the empty ones are relabelled as header, data, trailer or extra. The data it reports lies
      // inside input_.
      SecBuffer buffers[4] = {};
      buffers[0].BufferType = SECBUFFER_DATA;
      buffers[0].pvBuffer = input_.data();
      buffers[0].cbBuffer = static_cast<unsigned long>(input_.size());
      for (int i = 1; i < 4; ++i) buffers[i].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status =
          DecryptMessage(&context_, &desc, 0, nullptr);
      if (status == SEC_E_INCOMPLETE_MESSAGE)
        return ended_ ? TlsProgress::kClosed : TlsProgress::kWantInput;
      if (status == SEC_I_CONTEXT_EXPIRED) {
        closed_ = true;  // close_notify
        return TlsProgress::kClosed;
      }
      if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) {
        failure_ = statusText("the TLS session failed", status);
        return TlsProgress::kFailed;
      }
      bool data = false;
      std::string extra;
      for (const SecBuffer& b : buffers) {
        if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0) {
          plain_.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
          data = true;
        } else if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer > 0) {
          // Extra bytes are the start of the next record and lie at the end of the input: with 300
          // bytes in and 80 extra, the copy starts at offset 220.
          extra.assign(input_.data() + input_.size() - b.cbBuffer, b.cbBuffer);
        }
      }
      // Only now may input_ change, since the buffers read in the loop above point into it.
      input_ = std::move(extra);
      if (status == SEC_I_RENEGOTIATE) {
        // A post-handshake message (a TLS 1.3 ticket or key update): the
        // context takes it through the handshake call.
        SECURITY_STATUS again = step();
        if (again != SEC_E_OK && again != SEC_I_CONTINUE_NEEDED &&
            again != SEC_E_INCOMPLETE_MESSAGE) {
          failure_ = statusText("the TLS session failed", again);
          return TlsProgress::kFailed;
        }
        // Back to the loop's condition: plaintext already gathered is returned, otherwise the
        // remaining input is tried.
        continue;
      }
      // A close_notify decrypts to nothing at all (so Wine reports it).
      if (!data && input_.empty()) {
        closed_ = true;
        return TlsProgress::kClosed;
      }
    }
    *size = std::min(capacity, plain_.size());
    std::memcpy(buffer, plain_.data(), *size);
    plain_.erase(0, *size);
    return TlsProgress::kDone;
  }

  // Encrypts into output_ and sends nothing itself. Text longer than one record is split: with a
  // maximum of 16384, 20000 bytes become records of 16384 and 3616. After a failure, records
  // finished earlier stay in output_.
  bool write(std::string_view plaintext) override {
    while (!plaintext.empty()) {
      const std::size_t n =
          std::min<std::size_t>(plaintext.size(), sizes_.cbMaximumMessage);
      // Header, text and trailer lie next to each other, because EncryptMessage encrypts in place
      // and the record is then sent as one piece.
      std::string record(sizes_.cbHeader + n + sizes_.cbTrailer, '\0');
      std::memcpy(record.data() + sizes_.cbHeader, plaintext.data(), n);
      SecBuffer buffers[4] = {};
      buffers[0] = {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
      buffers[1] = {static_cast<unsigned long>(n), SECBUFFER_DATA,
                    record.data() + sizes_.cbHeader};
      buffers[2] = {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER,
                    record.data() + sizes_.cbHeader + n};
      buffers[3].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status = EncryptMessage(&context_, 0, &desc, 0);
      if (status != SEC_E_OK) {
        failure_ = statusText("the TLS session failed", status);
        return false;
      }
      // EncryptMessage sets the sizes it really used, and the trailer may come out shorter than
      // cbTrailer, so the sum is taken from the buffers and not from record.size().
      output_.append(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer +
                                        buffers[2].cbBuffer);
      plaintext.remove_prefix(n);
    }
    return true;
  }

  // Queues a close_notify in output_; the caller still has to take and send it. Does nothing
  // before the handshake is done, and a failure is silent.
  void close() override {
    if (!have_context_ || !done_) return;
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer token{sizeof type, SECBUFFER_TOKEN, &type};
    SecBufferDesc desc{SECBUFFER_VERSION, 1, &token};
    if (ApplyControlToken(&context_, &desc) != SEC_E_OK) return;
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc{SECBUFFER_VERSION, 1, &out};
    DWORD attributes = 0;
    // ApplyControlToken only marks the context as shutting down; this call produces the bytes of
    // the close_notify.
    InitializeSecurityContextA(&cred_, &context_, target(), kContextFlags, 0, 0,
                               nullptr, 0, nullptr, &out_desc, &attributes,
                               nullptr);
    if (out.pvBuffer != nullptr) {
      output_.append(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
      FreeContextBuffer(out.pvBuffer);
    }
  }

  std::string failure() const override { return failure_; }
  std::string peerCertificateDigest() const override { return digest_; }
  // Refused until finishHandshake() has run, then with an empty message, as why_not_ is not set
  // yet.
  Status peerVerified() const override {
    if (verified_) return Status();
    return Status(Status::Code::kRefused, why_not_);
  }

 private:
  // The API takes a non-const pointer for the name.
  char* target() { return const_cast<char*>(host_.c_str()); }

  TlsProgress closedInHandshake() {
    failure_ = "the game closed the connection during the TLS handshake";
    return TlsProgress::kClosed;
  }

  // One InitializeSecurityContext call on the input at hand; its token
  // goes to the output, unused input stays.
  SECURITY_STATUS step() {
    // The second buffer is empty on the way in; Schannel turns it into SECBUFFER_EXTRA when it did
    // not use all of the input.
    SecBuffer in[2] = {};
    in[0].BufferType = SECBUFFER_TOKEN;
    in[0].pvBuffer = input_.data();
    in[0].cbBuffer = static_cast<unsigned long>(input_.size());
    in[1].BufferType = SECBUFFER_EMPTY;
    SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in};
    SecBuffer out[2] = {};
    out[0].BufferType = SECBUFFER_TOKEN;
    out[1].BufferType = SECBUFFER_ALERT;
    SecBufferDesc out_desc{SECBUFFER_VERSION, 2, out};
    DWORD attributes = 0;
    // The first call passes no context and no input and has the new context written to context_;
    // later calls pass that context in and feed it the input.
    const SECURITY_STATUS status = InitializeSecurityContextA(
        &cred_, have_context_ ? &context_ : nullptr, target(), kContextFlags, 0,
        0, have_context_ ? &in_desc : nullptr, 0,
        have_context_ ? nullptr : &context_, &out_desc, &attributes, nullptr);
    const bool first = !have_context_;
    if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
      have_context_ = true;
    // Runs whatever the status is, so that an alert describing a failure still reaches the peer
    // and each allocated buffer is freed.
    for (SecBuffer& b : out) {
      if (b.pvBuffer == nullptr) continue;
      if (b.cbBuffer > 0)
        output_.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
      FreeContextBuffer(b.pvBuffer);
    }
    // Nothing was consumed in these cases: a partial record must stay whole for the next try, and
    // the first call was given no input.
    if (status == SEC_E_INCOMPLETE_MESSAGE || first) return status;
    // cbBuffer counts the unused bytes at the end: of 500 bytes with 120 extra, the first 380 are
    // dropped.
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
      input_.erase(0, input_.size() - in[1].cbBuffer);
    else
      input_.clear();
    return status;
  }

  void finishHandshake() {
    done_ = true;
    QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
    // With a maximum of zero, write() would cut pieces of no length and never finish; 16384 is the
    // most plaintext a TLS record carries.
    if (sizes_.cbMaximumMessage == 0) sizes_.cbMaximumMessage = 16384;
    PCCERT_CONTEXT cert = nullptr;
    if (QueryContextAttributesA(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &cert) != SEC_E_OK ||
        cert == nullptr) {
      why_not_ = "no certificate";
      return;
    }
    // Taken whether or not verify() succeeds, so a certificate that Windows does not accept can
    // still be recognised by its digest.
    digest_ = sha256Of(cert);
    verify(cert);
    CertFreeCertificateContext(cert);
  }

  // The chain against the Windows store, and the name, by the SSL policy.
  void verify(PCCERT_CONTEXT cert) {
    char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {server_auth};
    CERT_CHAIN_PARA chain_para{};
    chain_para.cbSize = sizeof chain_para;
    chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
    chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The certificate's own store is searched as well, since it holds the intermediate
    // certificates the server sent.
    if (!CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore,
                                 &chain_para, 0, nullptr, &chain)) {
      why_not_ = "the certificate chain cannot be built";
      return;
    }
    std::wstring name = wide(host_);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS result{};
    result.cbSize = sizeof result;
    const BOOL ran = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL,
                                                      chain, &policy, &result);
    CertFreeCertificateChain(chain);
    // The return value says only that the check could run; the verdict is in dwError, so both are
    // needed.
    if (ran && result.dwError == 0) {
      verified_ = true;
      return;
    }
    // Issued by itself and checked against itself: no authority at all.
    const bool self_signed =
        CertCompareCertificateName(X509_ASN_ENCODING, &cert->pCertInfo->Subject,
                                   &cert->pCertInfo->Issuer) &&
        CryptVerifyCertificateSignature(
            0, X509_ASN_ENCODING, cert->pbCertEncoded, cert->cbCertEncoded,
            &cert->pCertInfo->SubjectPublicKeyInfo);
    // The chain is already freed here, but the certificate belongs to finishHandshake(), which
    // releases it after this returns.
    why_not_ = notVerifiedText(result.dwError, self_signed);
  }

  CredHandle cred_;
  CtxtHandle context_{};
  bool have_context_ = false;
  std::string host_;
  std::string input_;
  std::string output_;
  std::string plain_;
  SecPkgContext_StreamSizes sizes_{};
  bool done_ = false;
  bool ended_ = false;
  // Set by the peer's close_notify, whereas ended_ says that the caller has no more input to give.
  bool closed_ = false;
  std::string failure_;
  std::string digest_;  // SHA-256 of the certificate, empty without one
  bool verified_ = false;
  std::string why_not_;
};

}  // namespace

Expected<std::unique_ptr<TlsEngine>> makeSchannelEngine(
    const std::string& host) {
  CredHandle cred;
  const SECURITY_STATUS status = acquireCredentials(&cred);
  if (status != SEC_E_OK) {
    return Status(Status::Code::kUnavailable,
                  statusText("cannot set up TLS", status));
  }
  // The engine owns the credentials from here on; on the failure path above there is no handle to
  // free.
  return std::unique_ptr<TlsEngine>(
      std::make_unique<SchannelEngine>(cred, host));
}

}  // namespace didedudu
