#include "relay/telnet_scanner.h"

namespace didedudu {

TelnetScanner::Kind TelnetScanner::feed(unsigned char byte) {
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
      // IAC SE ends the subnegotiation; IAC IAC is a 255 inside it; any
      // other byte after IAC is malformed and taken as more of it.
      state_ = byte == telnet::kSe ? State::kData : State::kSub;
      return Kind::kCommand;
  }
  return Kind::kData;
}

}  // namespace didedudu
