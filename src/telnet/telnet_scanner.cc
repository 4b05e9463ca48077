#include "telnet/telnet_scanner.h"

namespace didedudu {

void TelnetScanner::noteBodyByte(unsigned char byte) {
  if (settled_) return;
  if (sub_bytes_ == 0) {
    sub_option_ = byte;
    sub_bytes_ = 1;
    settled_ = byte != telnet::kCompress1;
  } else if (sub_bytes_ == 1) {
    sub_bytes_ = 2;
    settled_ = byte != telnet::kWill;
  } else {
    // IAC SB 85 WILL SE: the old protocol's start, without IAC before SE.
    settled_ = true;
    if (byte == telnet::kSe) {
      state_ = State::kData;
      ended_sub_ = true;
    }
  }
}

TelnetScanner::Kind TelnetScanner::feed(unsigned char byte) {
  broke_sub_ = false;
  ended_sub_ = false;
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
        sub_option_ = -1;
        sub_bytes_ = 0;
        settled_ = false;
      } else {  // a two-byte command (GA, NOP, ...)
        state_ = State::kData;
      }
      return Kind::kCommand;
    case State::kOption:
      state_ = State::kData;
      return Kind::kOptionVerb;
    case State::kSub:
      if (byte == telnet::kIac)
        state_ = State::kSubIac;
      else
        noteBodyByte(byte);
      return Kind::kCommand;
    case State::kSubIac:
      // IAC SE ends the subnegotiation; IAC IAC is a 255 inside it. IAC and
      // anything else means the subnegotiation was never ended: this IAC
      // begins a command of its own, which must be seen as one (a
      // compression offer hidden in a broken subnegotiation included).
      if (byte == telnet::kSe) {
        state_ = State::kData;
        ended_sub_ = true;
        return Kind::kCommand;
      }
      if (byte == telnet::kIac) {
        state_ = State::kSub;
        noteBodyByte(byte);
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
