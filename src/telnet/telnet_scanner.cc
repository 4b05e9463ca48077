#include "telnet/telnet_scanner.h"

namespace didedudu {

TelnetScanner::Kind TelnetScanner::feed(unsigned char byte) {
  broke_sub_ = false;
  switch (state_) {
    case State::kData:
      if (byte == telnet::kIac) {
        state_ = State::kIac;
        return Kind::kCommand;
      }
      return Kind::kData;
    case State::kIac:
      if (byte == telnet::kIac) {  // an escaped data byte 255
        state_ = State::kData;
        return Kind::kData;
      }
      if (byte >= telnet::kWill) {  // WILL, WONT, DO, DONT
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == telnet::kSb) {
        state_ = State::kSub;
      } else {  // a two-byte command (GA, NOP, ...)
        state_ = State::kData;
      }
      return Kind::kCommand;
    case State::kOption:
      state_ = State::kData;
      return Kind::kOptionVerb;
    case State::kSub:
      if (byte == telnet::kIac) state_ = State::kSubIac;
      return Kind::kCommand;
    case State::kSubIac:
      // IAC SE ends the subnegotiation; IAC IAC is a 255 inside it. IAC and
      // anything else means the subnegotiation was never ended: this IAC
      // begins a command of its own, which must be seen as one (a
      // compression offer hidden in a broken subnegotiation included).
      if (byte == telnet::kSe) {
        state_ = State::kData;
        return Kind::kCommand;
      }
      if (byte == telnet::kIac) {
        state_ = State::kSub;
        return Kind::kCommand;
      }
      state_ = State::kIac;
      {
        const Kind kind = feed(byte);
        broke_sub_ = true;
        return kind;
      }
  }
  return Kind::kData;
}

}  // namespace didedudu
