// What an operation that can fail reports: success, or a code saying what
// kind of failure it was and a message with the particulars. Every floor
// returns failures this way and every caller reads them the same way:
//
//   Status registered = socket.startEvents(SocketRole::kClient);
//   if (!registered.ok()) ui.reportError(what, registered);
//
// The message is the lower layer's own account ("Connection refused",
// "service port = 70000: out of range; allowed: 0 to 65535"); the words a
// player or user sees around it are the front end's, made from the code.
//
// Status and Expected are [[nodiscard]]: a result dropped by mistake is a
// compiler warning. A caller with truly nothing to do on a failure says
// why in a comment and casts the result to void.
//
// A Status is a value: copy it, return it, keep it. An ok Status holds
// nothing on the heap, so returning one on the common path costs a null
// pointer. Not synchronised: like any value, one thread at a time.
#ifndef DIDEDUDU_UTIL_STATUS_H_
#define DIDEDUDU_UTIL_STATUS_H_

#include <memory>
#include <string>
#include <utility>

namespace didedudu {

class [[nodiscard]] Status {
 public:
  // What happened, as far as a caller decides on it. The message says the
  // rest.
  enum class Code : unsigned char {
    kOk = 0,
    kInvalidArgument,  // a value that cannot be used (a setting, an address
                       // that is none of this machine's)
    kNotFound,         // nothing there (a name that does not resolve)
    kInUse,            // taken by someone else (a port)
    kRefused,          // the system would not do it (a bind, a connect)
    kUnavailable,      // the system has none to give (a socket)
    kTimedOut,         // no answer in time
    kCorruption,       // stored data is damaged
    kIoError,          // any other failure of the system
  };

  // Success.
  Status() noexcept = default;
  // A failure; `code` is never kOk (kOk yields success and drops the rest).
  // `system_error` is the operating system's error number behind it (errno,
  // a Winsock code), 0 when there is none.
  Status(Code code, std::string message, int system_error = 0);

  Status(const Status& other);
  Status& operator=(const Status& other);
  Status(Status&& other) noexcept = default;
  Status& operator=(Status&& other) noexcept = default;
  ~Status() = default;

  static Status okStatus() { return Status(); }

  bool ok() const { return rep_ == nullptr; }
  Code code() const { return rep_ ? rep_->code : Code::kOk; }
  // Empty when ok.
  const std::string& message() const;
  int systemError() const { return rep_ ? rep_->system_error : 0; }

  bool is(Code code) const { return this->code() == code; }

  // "OK", or the code's name and the message: "in use: Address already in
  // use". For logs and test failures, never for a player.
  std::string toString() const;

 private:
  struct Rep {
    Code code;
    int system_error;
    std::string message;
  };
  std::unique_ptr<Rep> rep_;
};

// A value, or the Status of the failure that left none. Read it as a
// Status first:
//
//   Expected<PeerAddresses> found = resolve(host, service);
//   if (!found.ok()) return found.status();
//   use(*found);
//
// Dereferencing one that is not ok is a fault of the caller (the value is
// then default-constructed, never garbage).
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}          // NOLINT: implicit
  Expected(Status status) : status_(std::move(status)) {}  // NOLINT
  Expected(Status::Code code, std::string message, int system_error = 0)
      : status_(code, std::move(message), system_error) {}

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }

  T& value() { return value_; }
  const T& value() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Status status_;
};

}  // namespace didedudu

#endif  // DIDEDUDU_UTIL_STATUS_H_
