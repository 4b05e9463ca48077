#include "telnet/telnet_command_reader.h"

namespace didedudu {

TelnetCommandReader::Event TelnetCommandReader::feed(unsigned char byte) {
  last_ = byte;
  second_ = Event::kNone;
  const bool was_iac = after_iac_;
  after_iac_ = false;
  const TelnetScanner::Kind kind = scanner_.feed(byte);
  Event event = Event::kNone;
  if (scanner_.brokeSubnegotiation()) {
    // IAC and neither SE nor IAC: the body ends, and this byte is the
    // second of a command of its own.
    in_sub_ = false;
    sub_iac_ = false;
    body_.swap(collecting_);
    collecting_.clear();
    event = Event::kSub;
  }
  Event own = Event::kNone;
  if (in_sub_) {
    // The scanner is in the body, or leaves it on this byte.
    if (!scanner_.inSubnegotiation()) {
      in_sub_ = false;
      sub_iac_ = false;
      body_.swap(collecting_);
      collecting_.clear();
      return Event::kSub;
    }
    if (sub_iac_) {  // IAC IAC: a 255 of the body
      sub_iac_ = false;
      if (collecting_.size() < kMaxBody) collecting_ += static_cast<char>(byte);
    } else if (byte == telnet::kIac) {
      sub_iac_ = true;
    } else if (collecting_.size() < kMaxBody) {
      collecting_ += static_cast<char>(byte);
    }
    return Event::kNone;
  }
  switch (kind) {
    case TelnetScanner::Kind::kData:
      own = Event::kData;
      break;
    case TelnetScanner::Kind::kOptionVerb:
      own = Event::kOption;
      break;
    case TelnetScanner::Kind::kCommand:
      if (scanner_.inSubnegotiation()) {
        in_sub_ = true;  // IAC SB: the body follows
        collecting_.clear();
      } else if (!scanner_.inCommand() && (was_iac || event == Event::kSub)) {
        own = Event::kCommand;
      } else if (byte == telnet::kIac && !scanner_.awaitingOption()) {
        after_iac_ = true;
      }
      break;
  }
  if (event == Event::kSub) {
    second_ = own;
    return event;
  }
  return own;
}

}  // namespace didedudu
