/*
 * Keeps a success as a null rep_ and a failure as a heap record of code, message and system error,
 * which each copy duplicates rather than shares.
 */
#include "util/status.h"

namespace didedudu {
namespace {

const char* codeName(Status::Code code) {
  switch (code) {
    case Status::Code::kOk:
      return "OK";
    case Status::Code::kInvalidArgument:
      return "invalid argument";
    case Status::Code::kNotFound:
      return "not found";
    case Status::Code::kInUse:
      return "in use";
    case Status::Code::kRefused:
      return "refused";
    case Status::Code::kUnavailable:
      return "unavailable";
    case Status::Code::kTimedOut:
      return "timed out";
    case Status::Code::kCorruption:
      return "corruption";
    case Status::Code::kIoError:
      return "I/O error";
  }
  return "unknown";
}

}  // namespace

// With kOk, the message and system_error are discarded.
Status::Status(Code code, std::string message, int system_error) {
  if (code != Code::kOk)
    rep_.reset(new Rep{code, system_error, std::move(message)});
}

Status::Status(const Status& other)
    : rep_(other.rep_ ? new Rep(*other.rep_) : nullptr) {}

Status& Status::operator=(const Status& other) {
  // The copy is made before reset frees the old record, so a failed allocation leaves this status
  // unchanged.
  if (this != &other) rep_.reset(other.rep_ ? new Rep(*other.rep_) : nullptr);
  return *this;
}

const std::string& Status::message() const {
  // Static, so the reference returned for a success outlives the call.
  static const std::string kEmpty;
  return rep_ ? rep_->message : kEmpty;
}

std::string Status::toString() const {
  if (ok()) return "OK";
  // kTimedOut with "connect" gives "timed out: connect"; system_error is left out.
  std::string text = codeName(rep_->code);
  if (!rep_->message.empty()) text += ": " + rep_->message;
  return text;
}

}  // namespace didedudu
